#pragma once
// Random text, splitting at delimiters, cutting and copying position ranges, removing characters.
// Positions are 1-based and count UTF-16 code units.

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

enum class TCharClass { Uppercase, Lowercase, Digits, Symbols };
using TCharClasses = std::vector<TCharClass>;

// Characters drawn from one generator that is seeded once for the process.
std::string RandomString(int length, const std::string& chars);
std::string RandomFromClasses(int length, const TCharClasses& classes);
std::vector<std::string> SplitAtDelimiters(const std::string& text,
                                           const std::vector<std::string>& delimiters);
std::string DeleteRange(const std::string& text, int start, int finish);
std::string CopyRange(const std::string& text, int start, int finish, bool exclusive = false);
std::string RemoveCharacters(const std::string& text, const std::vector<char32_t>& chars);

} // namespace Lumo
