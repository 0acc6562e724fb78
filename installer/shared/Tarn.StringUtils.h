#pragma once
// Boolean text, occurrence counting and splitting of strings, array searches and a three-way
// number comparison. Positions are 1-based and count UTF-16 code units.

#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {

constexpr int IgnoreCaseFlag = 1; // bit 0 of the Flags arguments

bool StringToBoolean(const std::string& text);
std::string BooleanToString(bool value);
int CountOccurrences(const std::string& subText, const std::string& text, int flags = 0);
int FindNthOccurrence(const std::string& subText, const std::string& text, int count, int offset = 0,
                      int flags = 0);
std::vector<std::string> SplitText(const std::string& text, char delimiter);
int IndexOfString(const std::vector<std::string>& strings, const std::string& value);
int IndexOfChar(const std::vector<char32_t>& chars, char32_t value);
int CompareFloat(double a, double b);
int CompareFloat(int64_t a, int64_t b);

} // namespace Tarn
