/*
 * Wraps a JSON document of the nlohmann library behind TJSONValue and TJSONObject. ParseJSONValue
 * builds the tree and picks the class by the kind of its root; string lookups turn a path into
 * steps and follow them down from that root. ToJSON does its own writing, so that the text is pure
 * ASCII. The ordered JSON type keeps members in the order they were added or parsed.
 */
#include "platform/rtl/JsonObject.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf16.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace rtl {

using Json = nlohmann::ordered_json;

// Defined here so that the library's types stay out of the class declaration.
struct TJSONValue::TData {
    Json Value;
};

namespace {

// WriteValue calls itself once for each level of nesting, so this limit on parsed text also bounds
// its use of the stack.
constexpr int MaxDepth = 512;

// Thrown by the parser callback and caught in ParseJSONValue; it does not leave that function.
struct TooDeep {};

void AppendHex4(std::string& out, unsigned unit) {
    static const char Digits[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += Digits[(unit >> shift) & 0xF];
}

void WriteString(std::string& out, const std::string& text) {
    out += '"';
    for (char16_t unit : Utf8ToUtf16(text)) {
        if (unit == u'"')
            out += "\\\"";
        else if (unit == u'\\')
            out += "\\\\";
        else if (unit < 32 || unit > 127)
            AppendHex4(out, unit);
        else
            out += static_cast<char>(unit);
    }
    out += '"';
}

void WriteValue(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            WriteString(out, name);
            out += ':';
            WriteValue(out, member);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out += ',';
            first = false;
            WriteValue(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        WriteString(out, value.get_ref<const std::string&>());
        break;
    default:
        // Numbers, booleans and null hold no text to escape, so the library's own output serves.
        out += value.dump();
        break;
    }
}

// One step of a path: a member name or an array index.
struct PathStep {
    std::string Name;
    std::optional<size_t> Index;
};

// Splits a path such as a.b[2]['x.y'] into a, b, index 2 and x.y; quotes allow names that hold "."
// or "[". A malformed path gives nullopt, while an empty one gives no steps and so means the root.
std::optional<std::vector<PathStep>> ParsePath(std::string_view path) {
    std::vector<PathStep> steps;
    size_t i = 0;
    bool expectName = false; // after a "."
    while (i < path.size()) {
        if (path[i] == '[') {
            ++i;
            if (i < path.size() && (path[i] == '\'' || path[i] == '"')) {
                const char quote = path[i++];
                const size_t close = path.find(quote, i);
                // The quote must be followed directly by "]". There are no escapes, so a name
                // holding one kind of quote has to be enclosed in the other.
                if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != ']')
                    return std::nullopt;
                steps.push_back({std::string(path.substr(i, close - i)), std::nullopt});
                i = close + 2;
            } else {
                size_t index = 0;
                const size_t start = i;
                while (i < path.size() && path[i] >= '0' && path[i] <= '9') {
                    // Up to this bound, index * 10 + 9 still fits size_t, so the next digit cannot
                    // overflow.
                    if (index > (SIZE_MAX - 9) / 10)
                        return std::nullopt;
                    index = index * 10 + static_cast<size_t>(path[i] - '0');
                    ++i;
                }
                // Refuses "[]", a missing "]" and anything but digits, such as "[-1]".
                if (i == start || i >= path.size() || path[i] != ']')
                    return std::nullopt;
                ++i;
                steps.push_back({{}, index});
            }
            expectName = false;
        } else if (path[i] == '.') {
            // Refuses a path that starts with "." and an empty name as in "a..b".
            if (steps.empty() || expectName)
                return std::nullopt;
            ++i;
            expectName = true;
        } else {
            // A bare name after another step needs a ".", so "a[0]b" is refused.
            if (!steps.empty() && !expectName)
                return std::nullopt;
            const size_t end = path.find_first_of(".[", i);
            const size_t stop = end == std::string_view::npos ? path.size() : end;
            steps.push_back({std::string(path.substr(i, stop - i)), std::nullopt});
            i = stop;
            expectName = false;
        }
    }
    // The path ended in ".", with no name after it.
    if (expectName)
        return std::nullopt;
    return steps;
}

// Returns a pointer into root, valid only while that tree lives unchanged. A malformed path and a
// missing value both give nullptr.
const Json* FindValue(const Json& root, std::string_view path) {
    const auto steps = ParsePath(path);
    if (!steps)
        return nullptr;
    const Json* current = &root;
    for (const PathStep& step : *steps) {
        if (step.Index) {
            // The library does not check the index of a const array, so kind and size are tested
            // first. An index step does not select object members, nor a name step array elements.
            if (!current->is_array() || *step.Index >= current->size())
                return nullptr;
            current = &(*current)[*step.Index];
        } else {
            if (!current->is_object())
                return nullptr;
            const auto found = current->find(step.Name);
            if (found == current->end())
                return nullptr;
            current = &*found;
        }
    }
    return current;
}

} // namespace

TJSONValue::TJSONValue(std::unique_ptr<TData> data) : FData(std::move(data)) {}

// Defined where TData is complete, which unique_ptr needs to delete it.
TJSONValue::~TJSONValue() = default;

std::string TJSONValue::ToJSON() const {
    std::string out;
    WriteValue(out, FData->Value);
    return out;
}

template <> bool TJSONValue::TryGetValue<std::string>(std::string_view path, std::string& value) const {
    const Json* found = FindValue(FData->Value, path);
    if (!found)
        return false;
    if (found->is_string())
        value = found->get<std::string>();
    else if (found->is_number() || found->is_boolean())
        value = found->dump();
    else
        return false;
    return true;
}

template <> std::string TJSONValue::GetValue<std::string>(std::string_view path) const {
    // Looked up here first only to tell a missing value from one that has no text form;
    // TryGetValue answers false for both.
    const Json* found = FindValue(FData->Value, path);
    if (!found)
        throw EJSONException("Value '" + std::string(path) + "' not found");
    std::string value;
    if (!TryGetValue(path, value))
        throw EJSONException("Value '" + std::string(path) + "' is not a string");
    return value;
}

std::shared_ptr<TJSONValue> TJSONValue::ParseJSONValue(std::string_view text, bool raiseExc) {
    auto data = std::make_unique<TData>();
    bool tooDeep = false;
    try {
        // The parser itself is not recursive, but deeply nested values would make every walk over
        // them so; a reply from outside is never trusted that far.
        const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json&) {
            if (depth > MaxDepth)
                throw TooDeep{};
            return true;
        };
        // The last argument turns off the parser's exceptions: invalid text comes back as a
        // discarded value, tested below.
        data->Value = Json::parse(text.begin(), text.end(), limitDepth, false);
    } catch (const TooDeep&) {
        // Value is still null after the throw, not discarded, so the flag has to carry the
        // failure.
        tooDeep = true;
    }
    if (tooDeep || data->Value.is_discarded()) {
        if (raiseExc)
            throw EJSONException(tooDeep ? "JSON value nested too deeply" : "Invalid JSON text");
        return nullptr;
    }
    // AsJSONObject relies on this choice of class. The text "null" still gives a TJSONValue, so a
    // null pointer means that parsing failed.
    if (data->Value.is_object())
        return std::make_shared<TJSONObject>(std::move(data));
    return std::make_shared<TJSONValue>(std::move(data));
}

TJSONObject::TJSONObject() : TJSONValue(std::make_unique<TData>()) {
    // A new Json is null, which ToJSON would write as "null" instead of "{}", and the first
    // AddPair would turn it into an array.
    FData->Value = Json::object();
}

TJSONObject::TJSONObject(std::unique_ptr<TData> data) : TJSONValue(std::move(data)) {}

TJSONObject& TJSONObject::AddPair(std::string_view name, std::string_view value) {
    // On an object, a list of two whose first item is a string is inserted as a member. A name
    // already present keeps its earlier value.
    FData->Value.push_back({std::string(name), std::string(value)});
    return *this;
}

int TJSONObject::Count() const {
    return static_cast<int>(FData->Value.size());
}

std::shared_ptr<TJSONObject> AsJSONObject(const std::shared_ptr<TJSONValue>& value) {
    // A null pointer passes through, so the result of a failed parse can be handed on; only a
    // value of another kind raises. The result shares ownership with the argument.
    if (!value)
        return nullptr;
    auto object = std::dynamic_pointer_cast<TJSONObject>(value);
    if (!object)
        throw EInvalidCast("Invalid class typecast");
    return object;
}

} // namespace rtl
