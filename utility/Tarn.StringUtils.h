#pragma once
// Text comparison helpers: punctuation removal, edit distance and similarity.

#include <string>
#include <string_view>

namespace Tarn {

// The text without the 32 ASCII punctuation characters; everything else stays in order.
std::string RemoveSymbols(std::string_view Text);
// Edit distance in UTF-16 units, case-sensitive; a swap of two neighbouring characters counts 1.
int StringDistance(std::string_view A, std::string_view B);
// 1 - distance / longer length (1 for two empty texts); IgnoreCase lowers A to Z first.
double StringSimilarity(std::string_view A, std::string_view B, bool IgnoreCase);

} // namespace Tarn
