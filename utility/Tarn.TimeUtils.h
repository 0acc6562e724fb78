#pragma once
// Durations as clock text, and the names of the time units.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tarn {

inline constexpr std::string_view TimeUnitYear = "Year", TimeUnitYears = "Years", TimeUnitYearShort = "y";
inline constexpr std::string_view TimeUnitMonth = "Month", TimeUnitMonths = "Months",
                                  TimeUnitMonthShort = "m";
inline constexpr std::string_view TimeUnitWeek = "Week", TimeUnitWeeks = "Weeks", TimeUnitWeekShort = "w";
inline constexpr std::string_view TimeUnitDay = "Day", TimeUnitDays = "Days", TimeUnitDayShort = "d";
inline constexpr std::string_view TimeUnitHour = "Hour", TimeUnitHours = "Hours", TimeUnitHourShort = "h";
inline constexpr std::string_view TimeUnitMinute = "Minute", TimeUnitMinutes = "Minutes",
                                  TimeUnitMinuteShort = "m";
inline constexpr std::string_view TimeUnitSecond = "Second", TimeUnitSeconds = "Seconds",
                                  TimeUnitSecondShort = "s";
inline constexpr std::string_view TimeUnitMillisecond = "Millisecond", TimeUnitMilliseconds = "Milliseconds",
                                  TimeUnitMillisecondShort = "ms";

// "mm:ss", or "hh:mm:ss" when there are hours or ForceHours is set; hours neither wrap nor stop
// at two digits (360000 seconds give "100:00:00").
std::string SecondsToTimeText(uint32_t Seconds, bool ForceHours);

} // namespace Tarn
