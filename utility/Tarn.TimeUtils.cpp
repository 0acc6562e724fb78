/*
 * Splits a second count by division and remainder and joins the parts as zero-padded text, so 3725
 * becomes 62 minutes 5 seconds, then "01:02:05".
 */
#include "utility/Tarn.TimeUtils.h"

#include "utility/Tarn.Types.h"

namespace Tarn {

std::string SecondsToTimeText(uint32_t Seconds, bool ForceHours) {
    const uint32_t minutes = Seconds / 60, s = Seconds % 60;
    const uint32_t hours = minutes / 60, m = minutes % 60;
    std::string text = IntToStrPadded(static_cast<int>(m), 2) + ":" + IntToStrPadded(static_cast<int>(s), 2);
    if (hours > 0 || ForceHours)
        text = IntToStrPadded(static_cast<int>(hours), 2) + ":" + text;
    return text;
}

} // namespace Tarn
