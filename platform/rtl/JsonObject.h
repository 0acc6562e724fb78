#pragma once
// The run-time library's JSON object class: build an object of string members, write it as JSON
// text, parse a reply and read values by path. Values are shared (reference counted) objects.
// Members keep the order in which they were added or read.

#include <memory>
#include <string>
#include <string_view>

namespace rtl {

class TJSONValue {
public:
    struct TData;

    explicit TJSONValue(std::unique_ptr<TData> data);
    virtual ~TJSONValue();
    TJSONValue(const TJSONValue&) = delete;
    TJSONValue& operator=(const TJSONValue&) = delete;

    // Compact JSON text; every UTF-16 unit below 32 or above 127 is written as "\uXXXX".
    std::string ToJSON() const;

    // The value at path: member names separated by ".", array elements as "[n]", names with dots as
    // "['a.b']"; the empty path is this value. Strings give their text, numbers and booleans their
    // JSON text. GetValue raises EJSONException "Value '<path>' not found" for a missing value and
    // EJSONException "Value '<path>' is not a string" for null, objects and arrays.
    template <typename T> T GetValue(std::string_view path) const;
    template <typename T> bool TryGetValue(std::string_view path, T& value) const;

    // The value of a JSON text, or nullptr when the text is not JSON (raiseExc: EJSONException
    // instead). Objects come back as TJSONObject. Nesting deeper than 512 levels is refused.
    static std::shared_ptr<TJSONValue> ParseJSONValue(std::string_view text, bool raiseExc = false);

protected:
    std::unique_ptr<TData> FData;
};

template <> std::string TJSONValue::GetValue<std::string>(std::string_view path) const;
template <> bool TJSONValue::TryGetValue<std::string>(std::string_view path, std::string& value) const;

class TJSONObject final : public TJSONValue {
public:
    TJSONObject();
    explicit TJSONObject(std::unique_ptr<TData> data);

    // Appends a string member.
    TJSONObject& AddPair(std::string_view name, std::string_view value);
    int Count() const;
};

// The value as an object ("as TJSONObject"): nullptr stays nullptr, another kind of value raises
// EInvalidCast "Invalid class typecast".
std::shared_ptr<TJSONObject> AsJSONObject(const std::shared_ptr<TJSONValue>& value);

} // namespace rtl
