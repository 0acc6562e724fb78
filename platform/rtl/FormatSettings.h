#pragma once
// The user's number, date and time formats. Taken from the user's locale once; tests inject their
// own with SetFormatSettings instead of changing the process locale.

#include <string>

namespace rtl {

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '-';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string ShortTimeFormat = "hh:nn";

    // The formats of a locale name such as "de_DE.UTF-8"; "C", "POSIX" and unknown names give the defaults.
    static TFormatSettings ForLocale(const std::string& localeName);
    // From $LC_ALL, $LC_NUMERIC or $LANG.
    static TFormatSettings FromEnvironment();
};

// The process-wide settings (from the environment on first use).
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// Date-time text: yyyy, yy, m, mm, d, dd, h, hh, n, nn, s, ss, z, zzz; "/" and ":" stand for the
// settings' separators; text in double or single quotes is copied as it is.
std::string FormatDateTime(const std::string& format, double value, const TFormatSettings& settings);
std::string FormatDateTime(const std::string& format, double value);
std::string DateToStr(double value);
std::string TimeToStr(double value);
std::string DateTimeToStr(double value);

} // namespace rtl
