#pragma once
// A small JSON document model: a tree of reference-counted values. Putting a value into a container
// stores a deep copy, and Get hands out a deep copy, so two containers never share a value;
// GetMemory and the As... accessors reach a stored value itself. Text: ToJSON (compact), Format
// (indented, carriage-return line breaks), ParseJson, and UTF-8 files with a byte-order mark.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn {

class TJValue;
class TJObject;
class TJArray;
class TJsonWriter;

using IJValue = std::shared_ptr<TJValue>;
using IJObject = std::shared_ptr<TJObject>;
using IJArray = std::shared_ptr<TJArray>;

using TIJObjectForEach = std::function<void(const std::string& key, const IJValue& value)>;
using TIJArrayForEach = std::function<void(const IJValue& value)>;

enum TJValueWriteToFileFlag : unsigned { FlushFileToDisk = 1, PrettyPrint = 2 };
using TJValueWriteToFileFlags = unsigned;

// Deeper texts are refused with "Invalid Json format provided." instead of exhausting the stack.
constexpr int MaxJsonNesting = 512;

// The base of every value; a plain instance is a null.
class TJValue : public std::enable_shared_from_this<TJValue> {
public:
    TJValue() = default;
    virtual ~TJValue() = default;
    TJValue(const TJValue&) = delete;
    TJValue& operator=(const TJValue&) = delete;

    // Each raises "JValue is not of [<KIND>] type." on a value of another kind.
    virtual IJObject AsObject();
    virtual IJArray AsArray();
    virtual std::string AsString() const;
    virtual int64_t AsInteger() const;
    virtual double AsFloat() const; // integers answer too
    virtual bool AsBoolean() const;

    virtual bool IsObject() const { return false; }
    virtual bool IsArray() const { return false; }
    virtual bool IsString() const { return false; }
    virtual bool IsInteger() const { return false; }
    virtual bool IsFloat() const { return false; } // true for integers too
    virtual bool IsBoolean() const { return false; }
    bool IsNull() const;

    // A deep copy (a null's copy is a plain null).
    virtual IJValue Copy() const;
    std::string ToJSON() const;
    std::string Format(int indentation, int baseIdent) const; // scalars give their ToJSON text

    static IJValue CreateNew(const std::string& value);
    static IJValue CreateNew(const char* value);
    static IJValue CreateNew(int32_t value);
    static IJValue CreateNew(double value);
    static IJValue CreateNew(bool value);
    static IJValue CreateNew(); // a null

    // Errors: "Invalid Json format provided.", "Expected string key at position <n>",
    // "Expected ":" after key at position <n>" and the string escape errors.
    static IJValue ParseJson(std::string_view source);
    // Reads a UTF-8 file with or without a byte-order mark; EFOpenError when it cannot be read.
    static IJValue LoadFromFile(const std::string& filePath);
    // Writes the byte-order mark and the text; the file is replaced whole (temporary file, flush,
    // rename), so a failure or a crash never leaves it half written.
    static void SaveToFile(const IJValue& value, const std::string& filePath, TJValueWriteToFileFlags flags);

protected:
    friend class TJsonWriter;
    // Appends the value's text: compact, or indented when the writer indents.
    virtual void WriteTo(TJsonWriter& writer, int baseIdent) const;
};

// The value the parser makes for a null literal.
class TJNull final : public TJValue {};

class TJString final : public TJValue {
public:
    explicit TJString(std::string value) : FValue(std::move(value)) {}
    std::string AsString() const override { return FValue; }
    bool IsString() const override { return true; }
    IJValue Copy() const override;

protected:
    void WriteTo(TJsonWriter& writer, int baseIdent) const override;

private:
    std::string FValue;
};

class TJInteger final : public TJValue {
public:
    explicit TJInteger(int64_t value) : FValue(value) {}
    int64_t AsInteger() const override { return FValue; }
    double AsFloat() const override { return static_cast<double>(FValue); }
    bool IsInteger() const override { return true; }
    bool IsFloat() const override { return true; }
    IJValue Copy() const override;

protected:
    void WriteTo(TJsonWriter& writer, int baseIdent) const override;

private:
    int64_t FValue;
};

class TJFloat final : public TJValue {
public:
    explicit TJFloat(double value) : FValue(value) {}
    double AsFloat() const override { return FValue; }
    bool IsFloat() const override { return true; }
    IJValue Copy() const override;

protected:
    void WriteTo(TJsonWriter& writer, int baseIdent) const override;

private:
    double FValue;
};

class TJBoolean final : public TJValue {
public:
    explicit TJBoolean(bool value) : FValue(value) {}
    bool AsBoolean() const override { return FValue; }
    bool IsBoolean() const override { return true; }
    IJValue Copy() const override;

protected:
    void WriteTo(TJsonWriter& writer, int baseIdent) const override;

private:
    bool FValue;
};

// An object: pairs in the order they were added (or by key while Sorted). Keys are unique and
// compared exactly; sorting orders keys by UTF-16 code unit. Indices outside the pairs raise
// EArgumentOutOfRangeException; a missing key raises "There is no key with the name "<key>".".
class TJObject final : public TJValue {
public:
    struct TPair {
        std::string Key;
        IJValue Item;
    };

    static IJObject CreateNew();

    IJObject AsObject() override;
    bool IsObject() const override { return true; }
    IJValue Copy() const override;

    bool GetSorted() const { return FSortedKeys; }
    // True sorts the pairs once and keeps them sorted while it stays set.
    void SetSorted(bool value);
    void Clear();
    // Calls back with each key and a copy of its value, over the count taken at the start.
    void ForEach(const TIJObjectForEach& callback) const;
    std::string GetItemKey(int index) const;
    int GetKeyIndex(std::string_view key) const; // -1 when absent
    bool KeyExists(std::string_view key) const;
    // Value is cleared first and receives a copy when the key exists.
    bool KeyExists(std::string_view key, IJValue& value) const;

    IJValue Get(int index) const; // a copy
    IJValue Get(const std::string& key) const;
    IJValue GetMemory(int index); // the stored value itself
    IJValue GetMemory(const std::string& key);

    // Replaces the value at an index (the key stays) or under a key (adding a pair when absent).
    void Put(int index, const IJValue& value);
    void Put(int index, const std::string& value);
    void Put(int index, const char* value);
    void Put(int index, int32_t value);
    void Put(int index, double value);
    void Put(int index, bool value);
    void Put(const std::string& key, const IJValue& value);
    void Put(const std::string& key, const std::string& value);
    void Put(const std::string& key, const char* value);
    void Put(const std::string& key, int32_t value);
    void Put(const std::string& key, double value);
    void Put(const std::string& key, bool value);

    void Remove(int index);
    void Remove(const std::string& key);
    // "A key with the name "<name>" already exists." when newName is taken.
    void Rename(const std::string& key, const std::string& newName);
    void Rename(int index, const std::string& newName);
    // Both clear Sorted, also when nothing moves.
    void MoveBefore(const std::string& keyToMove, const std::string& targetKey);
    void MoveBefore(int indexToMove, int targetIndex);
    void SwitchWith(const std::string& key1, const std::string& key2);
    void SwitchWith(int index1, int index2);
    int Count() const { return static_cast<int>(FList.size()); }
    void Sort(); // by key, leaving the Sorted flag as it is

protected:
    void WriteTo(TJsonWriter& writer, int baseIdent) const override;

private:
    friend class TJsonParser;
    int RequireKey(const std::string& key) const;
    void CheckIndex(int index) const;
    void PutOwned(const std::string& key, IJValue value);

    std::vector<TPair> FList;
    bool FSortedKeys = false;
};

// An array. Indices outside 0..Count-1 (0..Count for Insert) raise EArgumentOutOfRangeException.
class TJArray final : public TJValue {
public:
    static IJArray CreateNew();

    IJArray AsArray() override;
    bool IsArray() const override { return true; }
    IJValue Copy() const override;

    void Clear() { FList.clear(); }
    void ForEach(const TIJArrayForEach& callback) const;
    IJValue Get(int index) const; // a copy
    IJValue GetMemory(int index); // the element itself
    void Put(int index, const IJValue& value);
    void Remove(int index);
    int Count() const { return static_cast<int>(FList.size()); }

    void Add(const IJValue& value);
    void Add(const std::string& value);
    void Add(const char* value);
    void Add(int32_t value);
    void Add(double value);
    void Add(bool value);
    void Insert(int index, const IJValue& value);
    void Insert(int index, const std::string& value);
    void Insert(int index, const char* value);
    void Insert(int index, int32_t value);
    void Insert(int index, double value);
    void Insert(int index, bool value);

protected:
    void WriteTo(TJsonWriter& writer, int baseIdent) const override;

private:
    friend class TJsonParser;
    void CheckIndex(int index) const;

    std::vector<IJValue> FList;
};

// A quoted JSON string of a text: control characters, '"', '\', '/' and every UTF-16 code unit
// from U+20AC up are escaped.
std::string EscapeJSONString(std::string_view text);
// The text of a quoted JSON string. Errors: "Invalid JSON string literal", "Invalid escape sequence
// in JSON string", "Incomplete \u escape in JSON string", "Invalid \uXXXX escape in JSON string",
// "Unknown escape sequence: \<c>".
std::string UnescapeJSONString(std::string_view quoted);
std::string Indent(int count);

// The two parsers behind TJValue::ParseJson, for the tests that hold them equal: the single-pass
// one (nullptr for any text it does not take) and the rule parser that reads what it refuses.
namespace JsonDetail {
IJValue ParseFast(std::string_view source);
IJValue ParseByRules(std::string_view source);
} // namespace JsonDetail

} // namespace Tarn
