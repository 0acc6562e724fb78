#pragma once
// Date and time as the run-time library counts them: TDateTime is the number of days since
// 1899-12-30 00:00 local time; the fraction is the time of day.

#include <cstdint>

namespace rtl {

using TDateTime = double;

constexpr int64_t MSecsPerDay = 86400000;
constexpr int64_t SecsPerDay = 86400;

// The current local date and time, read from the current clock (see Clock.h).
TDateTime Now();
TDateTime Date();
TDateTime Time();

double Frac(double value);

// EConvertError ("Invalid argument to time encode") for hour >= 24, min >= 60, sec >= 60, msec >= 1000.
TDateTime EncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec);
// EConvertError ("Invalid argument to date encode") for a day that does not exist.
TDateTime EncodeDate(unsigned year, unsigned month, unsigned day);
bool TryEncodeTime(unsigned hour, unsigned min, unsigned sec, unsigned msec, TDateTime& result);
bool TryEncodeDate(unsigned year, unsigned month, unsigned day, TDateTime& result);
void DecodeTime(TDateTime value, unsigned& hour, unsigned& min, unsigned& sec, unsigned& msec);
void DecodeDate(TDateTime value, unsigned& year, unsigned& month, unsigned& day);

// Milliseconds since 0001-01-01 as the run-time library's time stamps count them.
int64_t DateTimeToMilliseconds(TDateTime value);

// Whole units between two moments, regardless of their order (truncated).
int64_t MilliSecondsBetween(TDateTime now, TDateTime then);
int64_t SecondsBetween(TDateTime now, TDateTime then);
int64_t DaysBetween(TDateTime now, TDateTime then);

TDateTime IncMilliSecond(TDateTime value, int64_t number);
TDateTime IncSecond(TDateTime value, int64_t number);

// Local date and time <-> seconds since the Unix epoch (UTC), through the time zone rules.
TDateTime UnixToLocalDateTime(double unixSeconds);
// The date and time at an offset from UTC (in seconds) of seconds since the Unix epoch.
TDateTime UnixToDateTime(double unixSeconds, long utcOffset);
double LocalDateTimeToUnix(TDateTime value);

} // namespace rtl
