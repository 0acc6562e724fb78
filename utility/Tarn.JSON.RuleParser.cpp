// The rule parser: recursive over substrings. Each value text is trimmed and parsed on its own; an
// object or an array cuts its inner text into member and element texts first.

#include "utility/Tarn.JSON.Parser.h"
#include "utility/Tarn.JSON.Syntax.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf16.h"

#include <algorithm>

namespace Tarn {

using namespace JsonDetail;

namespace {

std::string PositionText(std::string_view text, size_t p) {
    return std::to_string(rtl::Utf16Length(text.substr(0, std::min(p, text.size()))) + 1);
}

void SkipWs(std::string_view in, size_t& p) {
    while (p < in.size() && IsWs(in[p]))
        ++p;
}

void SkipWsAndCommas(std::string_view in, size_t& p) {
    while (p < in.size() && (IsWs(in[p]) || in[p] == ','))
        ++p;
}

// Where the value text starting at p ends: at a "," outside strings and nesting, or at the end of
// the inner text. A member's value also ends at a "}" that closes no brace of its own (the object's
// text rules); an element only lowers the brace count there, so that both scans refuse every
// unbalanced text, each with its own error.
size_t ValueEnd(std::string_view in, size_t p, bool endAtUnmatchedBrace) {
    const size_t n = in.size();
    int braces = 0, brackets = 0;
    bool inString = false;
    while (p < n) {
        const char c = in[p];
        if (inString) {
            p += c == '\\' ? 2 : 1;
            inString = c != '"';
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{')
            ++braces;
        else if (c == '[')
            ++brackets;
        else if (c == ']')
            --brackets;
        else if (c == '}') {
            if (braces == 0 && endAtUnmatchedBrace)
                break;
            --braces;
        } else if (c == ',' && braces == 0 && brackets == 0)
            break;
        ++p;
    }
    return std::min(p, n);
}

IJValue ValueByRules(std::string_view source, int depth);

IJValue ObjectByRules(std::string_view in, int depth) {
    auto object = std::make_shared<TJObject>();
    TMembers members(*object);
    const size_t n = in.size();
    size_t p = 0;
    while (p < n) {
        SkipWs(in, p);
        if (p >= n || in[p] != '"')
            throw rtl::Exception("Expected string key at position " + PositionText(in, p));
        const size_t keyStart = p++;
        while (p < n) {
            if (in[p] == '\\') {
                p += 2;
                continue;
            }
            if (in[p++] == '"')
                break;
        }
        p = std::min(p, n);
        const std::string_view keyText = in.substr(keyStart, p - keyStart);
        SkipWs(in, p);
        if (p >= n || in[p] != ':')
            throw rtl::Exception("Expected \":\" after key at position " + PositionText(in, p));
        ++p;
        SkipWs(in, p);
        const size_t valueStart = p;
        p = ValueEnd(in, p, true);
        IJValue value = ValueByRules(in.substr(valueStart, p - valueStart), depth);
        members.Add(UnescapeJSONString(keyText), std::move(value));
        SkipWsAndCommas(in, p);
    }
    return object;
}

// Empty elements are dropped.
IJValue ArrayByRules(std::string_view in, int depth) {
    auto array = std::make_shared<TJArray>();
    const size_t n = in.size();
    size_t p = 0;
    while (p < n) {
        SkipWs(in, p);
        if (p >= n)
            break;
        const size_t start = p;
        p = ValueEnd(in, p, false);
        const std::string_view element = TrimWs(in.substr(start, p - start));
        if (!element.empty())
            TJsonParser::Elements(*array).push_back(ValueByRules(element, depth));
        SkipWsAndCommas(in, p);
    }
    return array;
}

// Whether no object or array in the text lies deeper than MaxJsonNesting, read in one pass with
// the scans' rules for strings. A text the rule parser reads is balanced, so it nests exactly as
// deep as this counts; a deeper text is refused here at once instead of level by level, each of
// which would scan the text again.
bool NestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        if (inString) {
            if (c == '\\')
                ++p;
            else
                inString = c != '"';
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MaxJsonNesting)
                return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return true;
}

IJValue ValueByRules(std::string_view source, int depth) {
    const std::string_view t = TrimWs(source);
    if (t.size() > 1 && t.front() == '"' && t.back() == '"')
        return std::make_shared<TJString>(UnescapeJSONString(t));
    if (EqualsNoCase(t, "true"))
        return std::make_shared<TJBoolean>(true);
    if (EqualsNoCase(t, "false"))
        return std::make_shared<TJBoolean>(false);
    if (EqualsNoCase(t, "null"))
        return std::make_shared<TJNull>();
    const bool isObject = t.size() > 1 && t.front() == '{' && t.back() == '}';
    const bool isArray = t.size() > 1 && t.front() == '[' && t.back() == ']';
    if (isObject || isArray) {
        if (depth >= MaxJsonNesting)
            throw rtl::Exception(InvalidJson);
        const std::string_view inner = TrimWs(t.substr(1, t.size() - 2));
        return isObject ? ObjectByRules(inner, depth + 1) : ArrayByRules(inner, depth + 1);
    }
    IJValue number;
    if (TryNumber(t, number))
        return number;
    throw rtl::Exception(InvalidJson);
}

} // namespace

IJValue TJsonParser::ByRules(std::string_view source) {
    if (!NestingWithinLimit(source))
        throw rtl::Exception(InvalidJson);
    return ValueByRules(source, 0);
}

} // namespace Tarn
