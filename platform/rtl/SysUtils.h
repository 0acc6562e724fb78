#pragma once
// Text and number routines of the run-time library: conversions with its rules and messages,
// trimming and case, replacing, and Format.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace rtl {

struct TFormatSettings;

std::string IntToStr(int64_t value);
// Upper-case hexadecimal, at least digits wide.
std::string IntToHex(uint64_t value, int digits);

// 32-bit integers: surrounding blanks, a sign, and "$", "0x" or "x" hexadecimal are accepted.
// StrToInt raises EConvertError "'<text>' is not a valid integer value".
bool TryStrToInt(std::string_view text, int32_t& value);
int32_t StrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
bool TryStrToInt64(std::string_view text, int64_t& value);
int64_t StrToInt64(std::string_view text);

// "True"/"False" in any case, or a number (0 is false); EConvertError "'<text>' is not a valid boolean
// value".
bool TryStrToBool(std::string_view text, bool& value);
bool StrToBool(std::string_view text);
std::string BoolToStr(bool value, bool useBoolStrs = false);

// Shortest text of 15 significant digits: fixed notation, or scientific when the exponent is below
// -4 or above 15 ("1E-5", "1.5E20"); -0 gives "0". Decimal separator ".": the locale never matters.
std::string FloatToStr(double value);
// The same text written into buffer (at least FloatTextSize bytes); returns the end of the text.
constexpr int FloatTextSize = 32;
char* FloatToText(char* buffer, double value);
// The same with the decimal separator of the given settings.
std::string FloatToStr(double value, const TFormatSettings& settings);
// Decimal text with the settings' separator (blanks around are accepted; no thousands separators).
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings);
bool TryStrToFloat(std::string_view text, double& value); // with "." as separator
double StrToFloat(std::string_view text, const TFormatSettings& settings);

// Removes characters up to U+0020 from both ends (or one end).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// ASCII letters only.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
// Every letter, not only ASCII (through Unicode case mapping).
std::string AnsiLowerCase(std::string_view text);
std::string AnsiUpperCase(std::string_view text);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view text, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags);
// Removes the quotes around text and halves doubled quotes inside; text that does not start with
// the quote comes back as it is.
std::string AnsiDequotedStr(std::string_view text, char quote);
bool StartsText(std::string_view sub, std::string_view text);
bool EndsText(std::string_view sub, std::string_view text);
bool ContainsText(std::string_view text, std::string_view sub);

// Arguments of Format: integers, floating-point numbers, text.
using TVarRec = std::variant<int64_t, double, std::string>;

// The run-time library's Format: "%[index:][-][width][.precision]type" with the types d, u, x,
// e, f, g, n, m, s and "%%". An argument of the wrong kind, or a missing one, raises EConvertError
// "Format '<format>' invalid or incompatible with argument".
std::string Format(std::string_view format, std::initializer_list<TVarRec> args);
std::string Format(std::string_view format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings);

} // namespace rtl
