/*
 * Chooses the parser for ParseJson and gathers the members of an object being read. TMembers::Add
 * looks the key up first, then overwrites the pair found or appends a new one.
 */
#include "utility/Tarn.JSON.Parser.h"

#include <cstdint>
#include <functional>

namespace Tarn {

void TMembers::Add(std::string key, IJValue value) {
    constexpr size_t HashFrom = 8;
    size_t found = SIZE_MAX;
    if (FList.size() < HashFrom) {
        for (size_t k = 0; k < FList.size(); ++k)
            if (FList[k].Key == key) {
                found = k;
                break;
            }
    } else {
        // The first call that finds eight pairs indexes them all; later calls add their own entry.
        // Stored positions stay right because Add only appends or overwrites in place.
        if (FIndex.empty())
            for (size_t k = 0; k < FList.size(); ++k)
                FIndex.emplace(std::hash<std::string>()(FList[k].Key), k);
        const size_t hash = std::hash<std::string>()(key);
        // Different keys can share a hash, so each candidate's key is compared too.
        const auto [first, last] = FIndex.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (FList[it->second].Key == key) {
                found = it->second;
                break;
            }
        if (found == SIZE_MAX)
            FIndex.emplace(hash, FList.size());
    }
    if (found != SIZE_MAX)
        FList[found].Item = std::move(value);
    else
        FList.push_back({std::move(key), std::move(value)});
}

namespace JsonDetail {

IJValue ParseFast(std::string_view source) {
    return TJsonParser::Fast(source);
}

IJValue ParseByRules(std::string_view source) {
    return TJsonParser::ByRules(source);
}

} // namespace JsonDetail

IJValue TJValue::ParseJson(std::string_view source) {
    if (IJValue value = TJsonParser::Fast(source))
        return value;
    return TJsonParser::ByRules(source);
}

} // namespace Tarn
