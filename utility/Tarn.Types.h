#pragma once
// Small shared helpers of the utility library.

#include <string>

namespace Tarn {

// The decimal digits of |Value| with leading zeros up to Width digits, then "-" in front of a
// negative value (the sign does not count toward Width): (-5, 3) gives "-005".
std::string IntToStrPadded(int Value, int Width);

} // namespace Tarn
