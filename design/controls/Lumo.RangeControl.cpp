/*
 * Keeps Min, Max and the position of a range consistent when a bound changes, then hands over to
 * RangeChanged for layout and drawing.
 */
#include "design/controls/Lumo.RangeControl.h"

#include "design/controls/Lumo.TrackValues.h"
#include "platform/vcl/TypInfo.h"

#include <algorithm>

namespace Lumo {

const vcl::TClassInfo& FXRangeControl::ClassInfo() const {
    using C = FXRangeControl;
    using namespace vcl::props;
    static const vcl::TClassInfo info{"FXRangeControl",
                                      &FXWindowsControl::ClassInfo(),
                                      {Integer("Max", &C::Max, &C::SetMax, 100),
                                       Integer("Min", &C::Min, &C::SetMin, 0),
                                       Integer("SmallChange", &C::SmallChange, &C::SetSmallChange, 1)}};
    return info;
}

double FXRangeControl::GetPercentage() const {
    return RangePercentage(FPosition, FMin, FMax);
}

void FXRangeControl::SetSmallChange(int Value) {
    if (Value == FSmallChange || Value <= 0)
        return;
    FSmallChange = Value;
}

void FXRangeControl::SetMin(int64_t Value) {
    if (Value == FMin)
        return;
    FMin = Value;
    // While a form is read the bounds arrive one by one, so a half-loaded range must not be
    // corrected. Otherwise, with 0..100 at 50, a Min of 200 lifts both the position and Max to
    // 200. The position moves here without any event.
    if (!IsReading()) {
        FPosition = std::max(FPosition, FMin);
        FMax = std::max(FMax, FMin);
    }
    RangeChanged();
}

void FXRangeControl::SetMax(int64_t Value) {
    if (Value == FMax)
        return;
    FMax = Value;
    if (!IsReading()) {
        FMin = std::min(FMin, FMax);
        FPosition = std::min(FPosition, FMax);
    }
    RangeChanged();
}

} // namespace Lumo
