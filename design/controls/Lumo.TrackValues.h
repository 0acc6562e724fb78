#pragma once
// The 64-bit value range that the slider and the scroll bar share: a value's share of the range, a
// step that stays inside 64 bits, and the value under a thumb dragged along a track. Worked out in
// floating point where the difference of two 64-bit values may not fit in 64 bits.

#include <cstdint>

namespace Lumo {

// (Value - Min) / (Max - Min); 0 below Min and when Max = Min.
double RangePercentage(int64_t Value, int64_t Min, int64_t Max);
// Value + Delta, the nearest 64-bit value when the sum does not fit.
int64_t OffsetValue(int64_t Value, int64_t Delta);
// The value for a thumb whose leading edge is Offset past the track's start, when it can travel
// Travel: the share of the range rounded half to even, Min at or before the start and Max at or
// past the end. A track with nowhere to travel (Travel <= 0) gives Min.
int64_t DraggedValue(double Offset, double Travel, int64_t Min, int64_t Max);

} // namespace Lumo
