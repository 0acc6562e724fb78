/*
 * Derives number and date formats from a locale name or the environment, keeps one process-wide
 * copy of them, and turns date-time values into text. The copy is made from the environment on
 * first use, unless SetFormatSettings has stored one before. FormatDateTime walks a format string
 * from left to right and takes its separators from a settings object; the shorter functions after
 * it pass in the shared copy.
 */
#include "platform/rtl/FormatSettings.h"

#include "platform/rtl/DateTime.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <mutex>

namespace rtl {

namespace {

// Languages that write numbers with a decimal comma, for locales that are not installed.
bool UsesDecimalComma(const std::string& language) {
    // Consulted only when newlocale fails, so the data of an installed locale goes before this
    // list.
    static const char* const comma[] = {"de", "fr", "es", "it", "pt", "ro", "ru", "nl", "pl", "cs",
                                        "sk", "sv", "da", "fi", "nb", "nn", "no", "tr", "el", "hu",
                                        "uk", "bg", "hr", "sl", "sr", "lt", "lv", "et", "id", "vi"};
    for (const char* code : comma)
        if (language == code)
            return true;
    return false;
}

// Guards the creation of Current and assignments to it. Once made, the object is assigned to but
// not replaced, because FormatSettings hands out references to it.
std::mutex Lock;
std::unique_ptr<TFormatSettings> Current;

} // namespace

TFormatSettings TFormatSettings::ForLocale(const std::string& localeName) {
    TFormatSettings settings;
    if (localeName.empty() || localeName == "C" || localeName == "POSIX" || localeName.rfind("C.", 0) == 0)
        return settings;
    // "de_DE.UTF-8" gives "de"; a name without any of these marks is taken whole.
    const std::string language = localeName.substr(0, localeName.find_first_of("_.@"));
    if (locale_t locale = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(0))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, locale);
        const char* thousands = nl_langinfo_l(THOUSEP, locale);
        // A separator of more than one byte, such as a no-break space in UTF-8, does not fit the
        // char field, so the default stays. The characters are copied before freelocale, which
        // ends the life of both strings.
        if (radix && radix[0] && !radix[1])
            settings.DecimalSeparator = radix[0];
        if (thousands && thousands[0] && !thousands[1])
            settings.ThousandSeparator = thousands[0];
        freelocale(locale);
    } else if (UsesDecimalComma(language)) {
        settings.DecimalSeparator = ',';
        settings.ThousandSeparator = '.';
    }
    // Applies whether or not the locale is installed, since newlocale was asked for numeric data
    // only.
    if (language == "de") {
        settings.DateSeparator = '.';
        settings.ShortDateFormat = "dd.mm.yyyy";
    }
    // Keeps the two separators apart. With decimal "," and a thousands separator skipped above,
    // the default "," would serve for both; the thousands separator then becomes ".".
    if (settings.ThousandSeparator == settings.DecimalSeparator)
        settings.ThousandSeparator = settings.DecimalSeparator == ',' ? '.' : ',';
    return settings;
}

TFormatSettings TFormatSettings::FromEnvironment() {
    // The first variable that is not empty decides alone: LC_ALL=C gives the defaults even when
    // LANG is de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return ForLocale(value);
    }
    return TFormatSettings{};
}

const TFormatSettings& FormatSettings() {
    std::lock_guard guard(Lock);
    if (!Current)
        Current = std::make_unique<TFormatSettings>(TFormatSettings::FromEnvironment());
    return *Current;
}

void SetFormatSettings(const TFormatSettings& settings) {
    std::lock_guard guard(Lock);
    if (Current)
        *Current = settings; // references handed out earlier stay valid
    else
        Current = std::make_unique<TFormatSettings>(settings);
}

std::string FormatDateTime(const std::string& format, double value, const TFormatSettings& settings) {
    unsigned year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    auto padded = [](unsigned number, size_t width) {
        std::string text = std::to_string(number);
        while (text.size() < width)
            text.insert(text.begin(), '0');
        return text;
    };
    std::string out;
    size_t i = 0;
    // Counts the run of one letter from i on, in either case, since 0x20 turns an upper-case ASCII
    // letter into its lower-case form. It leaves i alone, so each branch must add n itself.
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < format.size() && (format[i + n] | 0x20) == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const char c = format[i];
        const char lower = static_cast<char>(c | 0x20);
        if (c == '"' || c == '\'') {
            const size_t close = format.find(c, i + 1);
            // Without a closing quote, the rest of the format is copied and i ends past the size,
            // which stops the loop.
            const size_t end = close == std::string::npos ? format.size() : close;
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '/') {
            out += settings.DateSeparator;
            ++i;
        } else if (c == ':') {
            out += settings.TimeSeparator;
            ++i;
        } else if (lower == 'y') {
            const size_t n = count('y');
            // For 2024, "yy" gives "24", while three or more letters give "2024".
            out += n <= 2 ? padded(year % 100, 2) : padded(year, 4);
            i += n;
        } else if (lower == 'm') {
            const size_t n = count('m');
            out += padded(month, n >= 2 ? 2 : 1);
            i += n;
        } else if (lower == 'd') {
            const size_t n = count('d');
            out += padded(day, n >= 2 ? 2 : 1);
            i += n;
        } else if (lower == 'h') {
            const size_t n = count('h');
            out += padded(hour, n >= 2 ? 2 : 1);
            i += n;
        } else if (lower == 'n') {
            const size_t n = count('n');
            out += padded(minute, n >= 2 ? 2 : 1);
            i += n;
        } else if (lower == 's') {
            const size_t n = count('s');
            out += padded(second, n >= 2 ? 2 : 1);
            i += n;
        } else if (lower == 'z') {
            const size_t n = count('z');
            // 5 milliseconds become "005" with "zzz" and "5" with fewer letters.
            out += padded(msec, n >= 3 ? 3 : 1);
            i += n;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string FormatDateTime(const std::string& format, double value) {
    return FormatDateTime(format, value, FormatSettings());
}

std::string DateToStr(double value) {
    return FormatDateTime(FormatSettings().ShortDateFormat, value);
}

std::string TimeToStr(double value) {
    return FormatDateTime(FormatSettings().LongTimeFormat, value);
}

std::string DateTimeToStr(double value) {
    return FormatDateTime(FormatSettings().ShortDateFormat + " " + FormatSettings().LongTimeFormat, value);
}

} // namespace rtl
