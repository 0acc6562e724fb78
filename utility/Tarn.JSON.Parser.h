#pragma once
// The two parsers behind TJValue::ParseJson. The fast one reads well-formed text in a single pass;
// anything it does not accept (errors, and the lax forms the text rules allow) goes to the rule
// parser, which cuts the text into value texts and parses each one on its own. Both give one result.

#include "utility/Tarn.JSON.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tarn {

class TJsonParser {
public:
    // nullptr for any text it does not take (Tarn.JSON.FastParser.cpp).
    static IJValue Fast(std::string_view source);
    // Raises the parse errors ParseJson documents, and "Invalid Json format provided." for any
    // text nested deeper than MaxJsonNesting (Tarn.JSON.RuleParser.cpp).
    static IJValue ByRules(std::string_view source);

    // The parsers fill the containers directly.
    static std::vector<TJObject::TPair>& Members(TJObject& object) { return object.FList; }
    static std::vector<IJValue>& Elements(TJArray& array) { return array.FList; }
};

// The members of an object being read, shared by both parsers: a repeated key keeps its first
// place and takes the later value. Large objects find their keys through a hash of the keys, so
// building an object is linear in its number of members.
class TMembers {
public:
    explicit TMembers(TJObject& object) : FList(TJsonParser::Members(object)) {}

    void Add(std::string key, IJValue value);

private:
    std::vector<TJObject::TPair>& FList;
    std::unordered_multimap<size_t, size_t> FIndex;
};

} // namespace Tarn
