/*
 * Converts between text and numbers, trims, compares and replaces text, and fills format strings.
 * The integer parsers share ParseInteger; the Try functions report failure as false, while
 * StrToInt and its siblings wrap them and throw EConvertError quoting the text as passed in.
 * FloatToText makes the digits for both FloatToStr overloads, and Format draws on those, IntToHex
 * and FixedText to build one piece per specifier before padding it. The plain case functions
 * change ASCII letters only, while the Ansi ones go through GLib and serve StringReplace.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rtl {

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

std::string IntToHex(uint64_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The body runs before the test so that 0 gives "0". Padding comes after: 255 with 4 digits
    // gives "00FF".
    do {
        out.insert(out.begin(), hex[value & 15]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(out.size()) < digits)
        out.insert(out.begin(), '0');
    return out;
}

namespace {

bool IsBlank(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as blanks, so
    // trimming would eat letters; the cast prevents it.
    return static_cast<unsigned char>(c) <= 0x20;
}

// Parses an optionally signed decimal or hexadecimal integer within [min, max]. A hexadecimal
// literal may use the whole unsigned width (e.g. "$FFFFFFFF" is -1 as a 32-bit value).
template <typename T> bool ParseInteger(std::string_view text, T& value) {
    using U = std::make_unsigned_t<T>;
    size_t i = 0, end = text.size();
    while (i < end && IsBlank(text[i]))
        ++i;
    while (end > i && IsBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < end && text[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < end && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16, i += 2;
    } else if (i < end && (text[i] == 'x' || text[i] == 'X')) {
        base = 16, ++i;
    }
    if (i >= end)
        return false;
    // The unsigned type can hold the magnitude of the most negative value before the sign is
    // applied, and it makes from_chars refuse a second sign such as "--5".
    U magnitude = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, magnitude, base);
    // Leftover characters fail the parse, so "12a" is not read as 12; value is then untouched.
    if (ec != std::errc() || ptr != text.data() + end)
        return false;
    if (base == 16) {
        value = static_cast<T>(negative ? U(0) - magnitude : magnitude);
        return true;
    }
    // One more is allowed on the negative side: in 32 bits "-2147483648" passes while "2147483648"
    // is rejected.
    const U limit = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
    if (magnitude > limit)
        return false;
    value = negative ? static_cast<T>(U(0) - magnitude) : static_cast<T>(magnitude);
    return true;
}

[[noreturn]] void InvalidInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

bool TryStrToInt(std::string_view text, int32_t& value) {
    return ParseInteger(text, value);
}

int32_t StrToInt(std::string_view text) {
    int32_t value;
    if (!TryStrToInt(text, value))
        InvalidInteger(text);
    return value;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
    int32_t value;
    return TryStrToInt(text, value) ? value : fallback;
}

bool TryStrToInt64(std::string_view text, int64_t& value) {
    return ParseInteger(text, value);
}

int64_t StrToInt64(std::string_view text) {
    int64_t value;
    if (!TryStrToInt64(text, value))
        InvalidInteger(text);
    return value;
}

bool TryStrToBool(std::string_view text, bool& value) {
    const std::string trimmed = Trim(text);
    if (SameText(trimmed, "True")) {
        value = true;
        return true;
    }
    if (SameText(trimmed, "False")) {
        value = false;
        return true;
    }
    double number;
    // Numbers go through TryStrToFloat with "." as separator, so "0.0" is false and "-1", which
    // BoolToStr writes for true, reads back as true.
    if (TryStrToFloat(trimmed, number)) {
        value = number != 0;
        return true;
    }
    return false;
}

bool StrToBool(std::string_view text) {
    bool value;
    if (!TryStrToBool(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
    return value;
}

std::string BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs)
        return value ? "True" : "False";
    return value ? "-1" : "0";
}

char* FloatToText(char* buffer, double value) {
    // Returns the end of what it wrote and adds no terminating zero, so callers must take the
    // length from the returned pointer.
    const auto put = [&](std::string_view text) { return std::copy(text.begin(), text.end(), buffer); };
    if (std::isnan(value))
        return put("NAN");
    if (std::isinf(value))
        return put(value > 0 ? "INF" : "-INF");
    if (value == 0)
        return put("0");
    // The digits rounded to 15 significant places, and the exponent of the first. For a normal
    // number whose shortest exact text has at most 15 digits, those are the same digits.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const bool normal = std::fabs(value) >= std::numeric_limits<double>::min();
    const char* e = std::find(text, result.ptr, 'e');
    // 16 characters are 15 digits and the point. 0.1 + 0.2 has 17 digits in its shortest form and
    // is reprinted as 3.00000000000000e-01, which ends as "0.3". Subnormal numbers are reprinted
    // too, since their shortest text may hide digits: the smallest one gives
    // "4.94065645841247E-324".
    if (!normal || e - text - (text[0] == '-') > 16)
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    e = std::find(text, result.ptr, 'e');
    const bool negative = text[0] == '-';
    char digits[20];
    int count = 0;
    for (const char* c = text + negative; c < e; ++c)
        if (*c != '.')
            digits[count++] = *c;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    int exponent = 0;
    // from_chars accepts a minus but no plus, so the plus of "e+05" is stepped over.
    std::from_chars(e + 1 + (e[1] == '+'), result.ptr, exponent);

    char* out = buffer;
    if (negative)
        *out++ = '-';
    // The exponent picks the layout: 1e14 is written out in full and 1e15 becomes "1E15"; 0.0001
    // stays fixed and 0.00001 becomes "1E-5".
    if (exponent < -4 || exponent >= 15) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'E';
        out = std::to_chars(out, out + 8, exponent).ptr;
    } else if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        // 0.00123 has digits 123 and exponent -3, so two zeros follow the point.
        out = std::fill_n(out, -exponent - 1, '0');
        out = std::copy(digits, digits + count, out);
    } else if (count <= exponent + 1) {
        out = std::copy(digits, digits + count, out);
        // 1200 has digits 12 and exponent 3, so 3 + 1 - 2 = 2 zeros are appended.
        out = std::fill_n(out, exponent + 1 - count, '0');
    } else {
        // 123.45 has exponent 2, so three digits come before the point and two after.
        out = std::copy(digits, digits + exponent + 1, out);
        *out++ = '.';
        out = std::copy(digits + exponent + 1, digits + count, out);
    }
    return out;
}

std::string FloatToStr(double value) {
    char buffer[FloatTextSize];
    return std::string(buffer, FloatToText(buffer, value));
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
    std::string text = FloatToStr(value);
    if (settings.DecimalSeparator != '.')
        for (char& c : text)
            if (c == '.')
                c = settings.DecimalSeparator;
    return text;
}

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings) {
    std::string s = Trim(text);
    if (s.empty())
        return false;
    for (char& c : s) {
        // The text is normalised to "." for from_chars. With "," as separator "1,5" reads as 1.5,
        // while "1.5" is refused rather than taken for a decimal number.
        if (c == settings.DecimalSeparator)
            c = '.';
        else if (c == '.' && settings.DecimalSeparator != '.')
            return false;
    }
    size_t i = s[0] == '+' ? 1 : 0;
    if (i < s.size() && s[i] == '.') // ".5" is a number too
        s.insert(i, "0");
    auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr != s.data() + s.size())
        return false;
    // from_chars also reads words such as "inf" and "nan"; these are refused. value may then
    // already be overwritten, as it is when "12a" fails, so use it only after true.
    return std::isfinite(value);
}

bool TryStrToFloat(std::string_view text, double& value) {
    return TryStrToFloat(text, value, TFormatSettings{});
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
    double value;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::string Trim(std::string_view text) {
    // The temporary from TrimRight lives until the full expression ends, so the view TrimLeft
    // takes of it stays valid.
    return TrimLeft(TrimRight(text));
}

std::string TrimLeft(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

int CompareText(std::string_view a, std::string_view b) {
    const std::string la = LowerCase(a), lb = LowerCase(b);
    // Comparing the lower-case forms decides where punctuation sorts: "a_" comes before "aB", as
    // "_" (0x5F) is below "b" (0x62).
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

std::string AnsiLowerCase(std::string_view text) {
    // A view need not end in a zero byte, which the length -1 relies on, hence the copy. GLib
    // allocates the result, so it is freed here once copied.
    gchar* lowered = g_utf8_strdown(std::string(text).c_str(), -1);
    std::string out(lowered);
    g_free(lowered);
    return out;
}

std::string AnsiUpperCase(std::string_view text) {
    gchar* raised = g_utf8_strup(std::string(text).c_str(), -1);
    std::string out(raised);
    g_free(raised);
    return out;
}

std::string StringReplace(std::string_view text, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags) {
    // An empty pattern would match without advancing, so replacing all would never end.
    if (oldPattern.empty())
        return std::string(text);
    const bool ignoreCase = flags & rfIgnoreCase;
    const std::string haystack = ignoreCase ? AnsiLowerCase(text) : std::string(text);
    const std::string needle = ignoreCase ? AnsiLowerCase(oldPattern) : std::string(oldPattern);
    // Case folding keeps byte lengths for ASCII; for other text fall back to an exact search.
    const bool aligned = haystack.size() == text.size() && needle.size() == oldPattern.size();
    // Matches are located in the folded copy but cut out of text, so the two must line up byte for
    // byte; unmatched parts keep their own case. The references extend the lives of the
    // temporaries.
    const std::string& searchIn = aligned ? haystack : std::string(text);
    const std::string& searchFor = aligned ? needle : std::string(oldPattern);
    std::string out;
    size_t from = 0;
    for (;;) {
        const size_t at = searchIn.find(searchFor, from);
        if (at == std::string::npos)
            break;
        out.append(text.substr(from, at - from));
        out.append(newPattern);
        // The search resumes after the match in the source, so inserted text is not scanned again:
        // replacing all "aa" by "a" in "aaaa" gives "aa".
        from = at + searchFor.size();
        if (!(flags & rfReplaceAll))
            break;
    }
    out.append(text.substr(from));
    return out;
}

std::string AnsiDequotedStr(std::string_view text, char quote) {
    if (text.empty() || text.front() != quote)
        return std::string(text);
    std::string out;
    size_t i = 1;
    for (; i < text.size(); ++i) {
        if (text[i] == quote) {
            // With the single quote as quote, 'it''s' x gives it's: the pair adds one quote, and
            // the lone one ends the result, dropping what follows.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                out += quote;
                ++i;
            } else {
                return out; // closing quote
            }
        } else {
            out += text[i];
        }
    }
    return std::string(text); // no closing quote: as it is
}

bool StartsText(std::string_view sub, std::string_view text) {
    return sub.size() <= text.size() && SameText(sub, text.substr(0, sub.size()));
}

bool EndsText(std::string_view sub, std::string_view text) {
    // The size test must come first: with a longer sub the subtraction would wrap and substr would
    // throw.
    return sub.size() <= text.size() && SameText(sub, text.substr(text.size() - sub.size()));
}

bool ContainsText(std::string_view text, std::string_view sub) {
    return LowerCase(text).find(LowerCase(sub)) != std::string::npos;
}

namespace {

[[noreturn]] void BadFormat(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

std::string FixedText(double value, int precision, char separator, bool thousands, char thousandSeparator) {
    // The largest double takes 309 integer digits; with sign, point and the 18 decimals Format
    // allows at most, that is 329 characters.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text = ec == std::errc() ? std::string(buffer, end) : FloatToStr(value);
    size_t dot = text.find('.');
    if (dot != std::string::npos)
        text[dot] = separator;
    if (thousands) {
        const size_t start = text[0] == '-' ? 1 : 0;
        size_t intEnd = dot == std::string::npos ? text.size() : dot;
        // Works from the right so that positions still to come do not shift: 1234567.89 gets
        // separators at 4, then at 1, giving 1,234,567.89. The strict comparison keeps one from
        // landing at the front or right after a minus.
        for (int k = static_cast<int>(intEnd) - 3; k > static_cast<int>(start); k -= 3)
            text.insert(static_cast<size_t>(k), 1, thousandSeparator);
    }
    return text;
}

} // namespace

std::string Format(std::string_view format, std::initializer_list<TVarRec> args) {
    return Format(format, args, FormatSettings());
}

std::string Format(std::string_view format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings) {
    std::string out;
    const TVarRec* argv = args.begin();
    const size_t argc = args.size();
    size_t next = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index:][-][width][.precision]type; '*' takes a number from the arguments.
        auto readNumber = [&](int& number) -> bool {
            if (i < format.size() && format[i] == '*') {
                ++i;
                if (next >= argc || !std::holds_alternative<int64_t>(argv[next]))
                    BadFormat(format);
                number = static_cast<int>(std::get<int64_t>(argv[next++]));
                return true;
            }
            bool any = false;
            number = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                number = number * 10 + (format[i++] - '0');
                any = true;
                // The limit stops the value long before another multiplication by 10 could
                // overflow an int.
                if (number > 100000)
                    BadFormat(format);
            }
            return any;
        };
        // Digits may be an index or a width, which only the colon settles; without it the scan
        // goes back and reads them again as the width, as in "%8d". An index also moves the
        // cursor: after "%1:d" a plain "%d" takes argument 2.
        int number = 0;
        const size_t start = i;
        if (readNumber(number) && i < format.size() && format[i] == ':') {
            next = static_cast<size_t>(number);
            ++i;
        } else {
            i = start;
        }
        bool left = false;
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        // -1 marks a precision that was not given, so each type can apply its own default; a point
        // without digits gives 0.
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            readNumber(precision);
        }
        if (i >= format.size())
            BadFormat(format);
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i++])));
        if (next >= argc)
            BadFormat(format);
        const TVarRec& arg = argv[next++];
        std::string piece;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (!std::holds_alternative<int64_t>(arg))
                BadFormat(format);
            const int64_t v = std::get<int64_t>(arg);
            if (type == 'x') {
                piece = IntToHex(static_cast<uint64_t>(v), precision < 0 ? 0 : precision);
            } else {
                // Negating in unsigned arithmetic covers the lowest int64_t too, whose magnitude
                // has no signed form. The minus is added after the zeros: -5 with "%.3d" gives
                // "-005".
                const uint64_t magnitude =
                    type == 'u' ? static_cast<uint32_t>(v) : (v < 0 ? 0 - uint64_t(v) : uint64_t(v));
                piece = std::to_string(magnitude);
                while (precision > 0 && static_cast<int>(piece.size()) < precision)
                    piece.insert(piece.begin(), '0');
                if (type == 'd' && v < 0)
                    piece.insert(piece.begin(), '-');
            }
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            double v;
            if (std::holds_alternative<double>(arg))
                v = std::get<double>(arg);
            else
                BadFormat(format);
            if (type == 'g') {
                piece = FloatToStr(v, settings);
            } else if (type == 'e') {
                // Here precision counts the digit before the point too, hence the - 1: 1234.0 with
                // "%.3e" becomes 1.23e+03 and then "1.23E+003".
                char buffer[64];
                auto [end, ec] =
                    std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific,
                                  (precision < 0 ? 15 : std::clamp(precision, 1, 18)) - 1);
                std::string text(buffer, end);
                const size_t e = text.find('e');
                const int exponent = std::atoi(text.c_str() + e + 1);
                std::string expText = std::to_string(std::abs(exponent));
                while (expText.size() < 3)
                    expText.insert(expText.begin(), '0');
                text = text.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + expText;
                if (settings.DecimalSeparator != '.')
                    for (char& ch : text)
                        if (ch == '.')
                            ch = settings.DecimalSeparator;
                piece = text;
            } else {
                piece = FixedText(v, precision < 0 ? 2 : std::min(precision, 18), settings.DecimalSeparator,
                                  type != 'f', settings.ThousandSeparator);
            }
            break;
        }
        case 's':
            if (!std::holds_alternative<std::string>(arg))
                BadFormat(format);
            piece = std::get<std::string>(arg);
            // For text the precision is an upper limit: "%.3s" cuts "abcdef" to "abc".
            if (precision >= 0 && static_cast<int>(piece.size()) > precision)
                piece.resize(precision);
            break;
        default:
            BadFormat(format);
        }
        // Width is a minimum, so longer pieces are kept whole. "%5d" of 42 puts three blanks in
        // front, "%-5d" puts them after.
        if (static_cast<int>(piece.size()) < width) {
            const std::string pad(width - piece.size(), ' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

} // namespace rtl
