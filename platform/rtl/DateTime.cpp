/*
 * Converts between TDateTime day counts, calendar fields, whole milliseconds and Unix seconds.
 * Decoding, differences and increments pass through DateTimeToMilliseconds, which rounds to a
 * whole millisecond first, so the decoded date and time of one value agree even when rounding
 * carries it past midnight. The current moment comes from the installed clock, the local Unix
 * conversions from the system's time zone rules.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"

#include <cmath>
#include <ctime>

namespace rtl {

namespace {

constexpr double UnixEpochDays = 25569.0; // 1970-01-01 as a TDateTime
constexpr int64_t DateDelta = 693594;     // days from 0001-01-01 to 1899-12-30

bool IsLeapYear(unsigned year) {
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

TDateTime Now() {
    return CurrentClock().Now();
}
// Date and Time each read the clock afresh; a pair that must belong to one moment, say around
// midnight, needs a single Now() split by the caller.
TDateTime Date() {
    return std::floor(Now());
}
TDateTime Time() {
    return Frac(Now());
}

double Frac(double value) {
    return value - std::trunc(value);
}

bool TryEncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec, TDateTime& result) {
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000)
        return false;
    result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec) {
    TDateTime result;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

bool TryEncodeDate(unsigned year, unsigned month, unsigned day, TDateTime& result) {
    // The month is checked before DaysInMonth runs, since that indexes its table with month - 1.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    int64_t days = day;
    for (unsigned m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    const int64_t y = year - 1;
    // Adds a leap day for each leap year among the y full years before. For 1970-01-01: 718685 +
    // 492 - 19 + 4 + 1 = 719163, less DateDelta 25569, which is UnixEpochDays.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    result = static_cast<double>(days - DateDelta); // 0001-01-01 counts as day 1
    return true;
}

TDateTime EncodeDate(unsigned year, unsigned month, unsigned day) {
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

int64_t DateTimeToMilliseconds(TDateTime value) {
    // Whole days and the time of day are taken apart, as time stamps do, so that a moment
    // before 1899-12-30 still counts its time of day forward.
    const double days = std::trunc(value);
    // For -1.25 the day is -1 and the time 21600000 ms, 06:00. A fraction within half a
    // millisecond of a full day rounds to 86400000 and so carries into the next day.
    const int64_t timeMs = static_cast<int64_t>(std::nearbyint(std::fabs(value - days) * MSecsPerDay));
    return (static_cast<int64_t>(days) + DateDelta) * MSecsPerDay + timeMs;
}

void DecodeTime(TDateTime value, unsigned& hour, unsigned& min, unsigned& sec, unsigned& msec) {
    int64_t ms = DateTimeToMilliseconds(value) % MSecsPerDay;
    hour = static_cast<unsigned>(ms / 3600000);
    ms %= 3600000;
    min = static_cast<unsigned>(ms / 60000);
    ms %= 60000;
    sec = static_cast<unsigned>(ms / 1000);
    msec = static_cast<unsigned>(ms % 1000);
}

void DecodeDate(TDateTime value, unsigned& year, unsigned& month, unsigned& day) {
    int64_t days = DateTimeToMilliseconds(value) / MSecsPerDay; // days since 0001-01-01
    // Civil-from-days over the proleptic Gregorian calendar.
    int64_t z = days - 719163 + 719468; // days since 0000-03-01
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Years start on 1 March here, so a leap day falls at the end of its year; the divisions take
    // the leap days out before dividing by 365. 1970-01-01 has z = 719468, era 4, doe 135080, yoe
    // 369 and doy 306.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five of them span 153 days. For doy 306, mp is 10: day 1,
    // January, and the year is 369 + 1600 + 1 = 1970.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<unsigned>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int64_t MilliSecondsBetween(TDateTime now, TDateTime then) {
    const int64_t d = DateTimeToMilliseconds(now) - DateTimeToMilliseconds(then);
    return d < 0 ? -d : d;
}

int64_t SecondsBetween(TDateTime now, TDateTime then) {
    return MilliSecondsBetween(now, then) / 1000;
}

// Counts full 24-hour spans, not calendar dates: 23:00 to 01:00 the next day is 0.
int64_t DaysBetween(TDateTime now, TDateTime then) {
    return MilliSecondsBetween(now, then) / MSecsPerDay;
}

// Adding in whole milliseconds makes crossing day 0 plain: -1.75 (18:00) plus 12 hours is 0.25,
// 06:00 on day 0. Parts of value finer than a millisecond are rounded off.
TDateTime IncMilliSecond(TDateTime value, int64_t number) {
    const int64_t ms = DateTimeToMilliseconds(value) + number;
    const int64_t days = ms / MSecsPerDay - DateDelta;
    const double time = static_cast<double>(ms % MSecsPerDay) / MSecsPerDay;
    // Negative TDateTime values keep their time of day positive: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + time : days - time;
}

TDateTime IncSecond(TDateTime value, int64_t number) {
    return IncMilliSecond(value, number * 1000);
}

TDateTime UnixToLocalDateTime(double unixSeconds) {
    const time_t whole = static_cast<time_t>(std::floor(unixSeconds));
    std::tm local{};
    localtime_r(&whole, &local);
    return UnixToDateTime(unixSeconds, local.tm_gmtoff);
}

TDateTime UnixToDateTime(double unixSeconds, long utcOffset) {
    const double whole = std::floor(unixSeconds);
    const double localSeconds = whole + static_cast<double>(utcOffset) + (unixSeconds - whole);
    return UnixEpochDays + localSeconds / SecsPerDay;
}

double LocalDateTimeToUnix(TDateTime value) {
    unsigned y, mo, d, h, mi, s, ms;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    std::tm local{};
    local.tm_year = static_cast<int>(y) - 1900;
    local.tm_mon = static_cast<int>(mo) - 1;
    local.tm_mday = static_cast<int>(d);
    local.tm_hour = static_cast<int>(h);
    local.tm_min = static_cast<int>(mi);
    local.tm_sec = static_cast<int>(s);
    // With -1, mktime works out from the zone rules whether daylight saving applies.
    local.tm_isdst = -1;
    return static_cast<double>(mktime(&local)) + ms / 1000.0;
}

} // namespace rtl
