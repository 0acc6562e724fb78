#include "utility/Tarn.JSON.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf16.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace Tarn {

namespace {

const char* const InvalidJson = "Invalid Json format provided.";

[[noreturn]] void RaiseNotOfType(const char* kind) {
    throw rtl::Exception(std::string("JValue is not of [") + kind + "] type.");
}

[[noreturn]] void RaiseIndexError() {
    throw rtl::EArgumentOutOfRangeException("Argument out of range");
}

[[noreturn]] void RaiseNoKey(std::string_view key) {
    throw rtl::Exception("There is no key with the name \"" + std::string(key) + "\".");
}

// Whitespace is every character up to U+0020.
inline bool IsWs(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimWs(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWs(text[begin]))
        ++begin;
    while (end > begin && IsWs(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of a one-letter escape ("\n" gives a line feed), or 0 for any other letter.
char SimpleEscape(char letter) {
    switch (letter) {
    case '"':
    case '/':
    case '\\':
        return letter;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

// Four hexadecimal digits at text[i], or -1.
int HexUnit(std::string_view text, size_t i) {
    if (i + 4 > text.size())
        return -1;
    int unit = 0;
    for (size_t k = i; k < i + 4; ++k) {
        const int d = HexDigit(text[k]);
        if (d < 0)
            return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

// Ordinal order of the texts' UTF-16 code units (differs from UTF-8 byte order only above U+FFFF).
int CompareKeys(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (ca < 0x80 || cb < 0x80)
        return ca < cb ? -1 : 1;
    while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80)
        --i;
    const int c = rtl::Utf8ToUtf16(a.substr(i)).compare(rtl::Utf8ToUtf16(b.substr(i)));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// The text being written: one growing buffer written through raw pointers.
class TJsonWriter {
public:
    TJsonWriter(bool pretty, int indentation) : Pretty(pretty), Indentation(indentation) { Grow(4096); }
    ~TJsonWriter() { std::free(FData); }
    TJsonWriter(const TJsonWriter&) = delete;
    TJsonWriter& operator=(const TJsonWriter&) = delete;

    void Value(const TJValue& value, int baseIdent) { value.WriteTo(*this, baseIdent); }
    // Room for n more bytes; Commit marks how far they were used.
    char* Room(size_t n) {
        if (FCapacity - FLength < n)
            Grow(n);
        return FData + FLength;
    }
    void Commit(char* end) { FLength = static_cast<size_t>(end - FData); }
    void Put(char c) { *Room(1) = c, ++FLength; }
    void Put(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        FLength += text.size();
    }
    void Blanks(int count) {
        if (count > 0)
            Commit(std::fill_n(Room(static_cast<size_t>(count)), count, ' '));
    }
    // A member's key with its separators: [","] key ":".
    void Key(std::string_view key, bool first) {
        Room(key.size() * 6 + 4);
        if (!first)
            FData[FLength++] = ',';
        String(key);
        FData[FLength++] = ':';
    }
    void String(std::string_view text);
    std::string Take() const { return std::string(FData, FLength); }

    const bool Pretty;
    const int Indentation;

private:
    // realloc moves large blocks by remapping pages instead of copying them.
    void Grow(size_t n) {
        const size_t capacity = std::max(FCapacity * 2, FLength + n + 1024);
        char* data = static_cast<char*>(std::realloc(FData, capacity));
        if (!data)
            throw std::bad_alloc();
        FData = data;
        FCapacity = capacity;
    }

    char* FData = nullptr;
    size_t FLength = 0;
    size_t FCapacity = 0;
};

namespace {

char* PutUnitEscape(char* out, unsigned unit) {
    static const char Hex[] = "0123456789ABCDEF";
    out[0] = '\\';
    out[1] = 'u';
    out[2] = Hex[(unit >> 12) & 15];
    out[3] = Hex[(unit >> 8) & 15];
    out[4] = Hex[(unit >> 4) & 15];
    out[5] = Hex[unit & 15];
    return out + 6;
}

// Characters below U+0080 that are escaped.
constexpr bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c == '/';
}

} // namespace

// Each UTF-16 code unit is escaped or written as it is; at most six bytes per byte of text.
void TJsonWriter::String(std::string_view text) {
    char* out = Room(text.size() * 6 + 2);
    *out++ = '"';
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            if (!NeedsEscape(c)) {
                *out++ = static_cast<char>(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case '\b':
                *out++ = 'b';
                break;
            case '\t':
                *out++ = 't';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '/':
                *out++ = '/';
                break;
            default:
                out = PutUnitEscape(out - 1, c);
                break;
            }
            continue;
        }
        const size_t start = i;
        const char32_t cp = rtl::DecodeUtf8(text, i);
        if (cp < 0x20AC) {
            out = std::copy(text.data() + start, text.data() + i, out);
        } else if (cp >= 0x10000) {
            out = PutUnitEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
            out = PutUnitEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out = PutUnitEscape(out, cp);
        }
    }
    *out++ = '"';
    Commit(out);
}

namespace {

// Appends a code unit decoded from an escape; a high surrogate followed at once by a low one (at
// text[next], before limit) is joined into one code point and next moves past it.
void AppendEscapedUnit(std::string& out, unsigned unit, std::string_view text, size_t& next, size_t limit) {
    if (unit >= 0xD800 && unit <= 0xDBFF && next + 6 <= limit && text[next] == '\\' &&
        text[next + 1] == 'u') {
        const int low = HexUnit(text, next + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            rtl::AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            next += 6;
            return;
        }
    }
    rtl::AppendCodePoint(out, unit);
}

// The text between a string's quotes, with the escapes decoded.
void UnescapeInner(std::string_view inner, std::string& out) {
    const size_t n = inner.size();
    size_t i = 0, run = 0;
    while (i < n) {
        if (inner[i] != '\\') {
            ++i;
            continue;
        }
        out.append(inner.data() + run, i - run);
        if (i + 1 >= n)
            throw rtl::Exception("Invalid escape sequence in JSON string");
        const char e = inner[i + 1];
        i += 2;
        if (const char simple = SimpleEscape(e)) {
            out += simple;
            run = i;
            continue;
        }
        switch (e) {
        case 'u': {
            const int unit = HexUnit(inner, i);
            if (unit < 0) {
                // Characters are UTF-16 code units: fewer than four left is the incomplete case.
                if (rtl::Utf16Length(inner.substr(i, 16)) < 4)
                    throw rtl::Exception("Incomplete \\u escape in JSON string");
                throw rtl::Exception("Invalid \\uXXXX escape in JSON string");
            }
            i += 4;
            AppendEscapedUnit(out, static_cast<unsigned>(unit), inner, i, n);
            break;
        }
        default: {
            size_t next = i - 1;
            rtl::DecodeUtf8(inner, next);
            throw rtl::Exception("Unknown escape sequence: \\" +
                                 std::string(inner.substr(i - 1, next - (i - 1))));
        }
        }
        run = i;
    }
    out.append(inner.data() + run, n - run);
}

bool EqualsNoCase(std::string_view text, std::string_view word) {
    return text.size() == word.size() && rtl::SameText(text, word);
}

// A signed decimal integer in the 32-bit range gives an integer; another decimal number with "."
// (optional sign, digits with an optional fraction and exponent) a float.
bool TryNumber(std::string_view t, IJValue& out) {
    const size_t n = t.size();
    size_t i = 0;
    bool negative = false;
    if (n > 0 && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        i = 1;
    }
    const size_t digitsStart = i;
    while (i < n && IsDigit(t[i]))
        ++i;
    if (i == n && i > digitsStart) {
        size_t first = digitsStart;
        while (first + 1 < n && t[first] == '0')
            ++first;
        if (n - first <= 10) {
            int64_t value = 0;
            for (size_t k = first; k < n; ++k)
                value = value * 10 + (t[k] - '0');
            if (negative)
                value = -value;
            if (value >= INT32_MIN && value <= INT32_MAX) {
                out = std::make_shared<TJInteger>(value);
                return true;
            }
        }
    }
    i = digitsStart;
    size_t intDigits = 0, mantissaDigits = 0, leadingFractionZeros = 0;
    bool nonZeroSeen = false;
    while (i < n && IsDigit(t[i])) {
        if (t[i] != '0' || nonZeroSeen) {
            nonZeroSeen = true;
            ++intDigits;
        }
        ++i, ++mantissaDigits;
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && IsDigit(t[i])) {
            if (t[i] != '0')
                nonZeroSeen = true;
            else if (!nonZeroSeen)
                ++leadingFractionZeros;
            ++i, ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    int64_t exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            negativeExponent = t[i++] == '-';
        const size_t expStart = i;
        while (i < n && IsDigit(t[i])) {
            exponent = std::min<int64_t>(exponent * 10 + (t[i] - '0'), 1000000000);
            ++i;
        }
        if (i == expStart)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return false;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(t.data() + digitsStart, t.data() + n, value);
    if (ec == std::errc::result_out_of_range) {
        // Too small gives zero; too large has no value.
        const int64_t magnitude =
            (intDigits > 0 ? static_cast<int64_t>(intDigits) : -static_cast<int64_t>(leadingFractionZeros)) +
            exponent;
        if (magnitude > 0)
            return false;
        value = 0;
    } else if (ec != std::errc() || ptr != t.data() + n || !std::isfinite(value)) {
        return false;
    }
    out = std::make_shared<TJFloat>(negative ? -value : value);
    return true;
}

std::string PositionText(std::string_view text, size_t p) {
    return std::to_string(rtl::Utf16Length(text.substr(0, std::min(p, text.size()))) + 1);
}

} // namespace

// The members of an object being read, shared by both parsers: a repeated key keeps its first
// place and takes the later value. Large objects find their keys through a hash of the keys, so
// building an object is linear in its number of members.
class TMembers {
public:
    explicit TMembers(std::vector<TJObject::TPair>& list) : FList(list) {}

    void Add(std::string key, IJValue value) {
        constexpr size_t HashFrom = 8;
        size_t found = SIZE_MAX;
        if (FList.size() < HashFrom) {
            for (size_t k = 0; k < FList.size(); ++k)
                if (FList[k].Key == key) {
                    found = k;
                    break;
                }
        } else {
            if (FIndex.empty())
                for (size_t k = 0; k < FList.size(); ++k)
                    FIndex.emplace(std::hash<std::string>()(FList[k].Key), k);
            const size_t hash = std::hash<std::string>()(key);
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

private:
    std::vector<TJObject::TPair>& FList;
    std::unordered_multimap<size_t, size_t> FIndex;
};

// Two parsers with one result. The fast one reads well-formed text in a single pass; anything it
// does not accept (errors, and the lax forms the text rules allow) goes to the rule parser, which
// cuts the text into value texts and parses each one on its own.
class TJsonParser {
public:
    explicit TJsonParser(std::string_view text)
        : FBegin(text.data()), FP(text.data()), FEnd(text.data() + text.size()) {}

    IJValue Fast() {
        SkipWs();
        if (FP == FEnd)
            return nullptr;
        IJValue value = FastValue(0);
        if (!value)
            return nullptr;
        SkipWs();
        return FP == FEnd ? value : nullptr;
    }

    static IJValue ByRules(std::string_view source, int depth);

private:
    void SkipWs() {
        while (FP != FEnd && IsWs(*FP))
            ++FP;
    }
    void SkipWsAndCommas() {
        while (FP != FEnd && (IsWs(*FP) || *FP == ','))
            ++FP;
    }

    IJValue FastValue(int depth);
    bool FastString(std::string& out);
    IJValue FastObject(int depth);
    IJValue FastArray(int depth);

    static IJValue ObjectByRules(std::string_view inner, int depth);
    static IJValue ArrayByRules(std::string_view inner, int depth);

    const char* FBegin;
    const char* FP;
    const char* FEnd;
};

bool TJsonParser::FastString(std::string& out) {
    ++FP; // the opening quote
    const char* run = FP;
    const std::string_view text(FBegin, FEnd - FBegin);
    while (FP != FEnd) {
        const char c = *FP;
        if (c == '"') {
            out.append(run, FP);
            ++FP;
            return true;
        }
        if (c != '\\') {
            ++FP;
            continue;
        }
        out.append(run, FP);
        if (FEnd - FP < 2)
            return false;
        if (const char simple = SimpleEscape(FP[1])) {
            out += simple;
            FP += 2;
            run = FP;
            continue;
        }
        if (FP[1] != 'u')
            return false;
        size_t next = static_cast<size_t>(FP - FBegin) + 2;
        const int unit = HexUnit(text, next);
        if (unit < 0)
            return false;
        next += 4;
        AppendEscapedUnit(out, static_cast<unsigned>(unit), text, next, text.size());
        FP = FBegin + next;
        run = FP;
    }
    return false;
}

IJValue TJsonParser::FastValue(int depth) {
    const char c = *FP;
    if (c == '"') {
        std::string text;
        if (!FastString(text))
            return nullptr;
        return std::make_shared<TJString>(std::move(text));
    }
    if (c == '{')
        return FastObject(depth);
    if (c == '[')
        return FastArray(depth);
    const char* start = FP;
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
        while (FP != FEnd &&
               (IsDigit(*FP) || *FP == '-' || *FP == '+' || *FP == '.' || *FP == 'e' || *FP == 'E'))
            ++FP;
        IJValue number;
        if (!TryNumber(std::string_view(start, FP - start), number))
            return nullptr;
        return number;
    }
    while (FP != FEnd && ((*FP >= 'a' && *FP <= 'z') || (*FP >= 'A' && *FP <= 'Z')))
        ++FP;
    const std::string_view word(start, FP - start);
    if (EqualsNoCase(word, "true"))
        return std::make_shared<TJBoolean>(true);
    if (EqualsNoCase(word, "false"))
        return std::make_shared<TJBoolean>(false);
    if (EqualsNoCase(word, "null"))
        return std::make_shared<TJNull>();
    return nullptr;
}

IJValue TJsonParser::FastObject(int depth) {
    if (depth >= MaxJsonNesting)
        return nullptr;
    ++FP;
    auto object = std::make_shared<TJObject>();
    TMembers members(object->FList);
    SkipWs();
    if (FP != FEnd && *FP == '}') {
        ++FP;
        return object;
    }
    for (;;) {
        if (FP == FEnd || *FP != '"')
            return nullptr;
        std::string key;
        if (!FastString(key))
            return nullptr;
        SkipWs();
        if (FP == FEnd || *FP != ':')
            return nullptr;
        ++FP;
        SkipWs();
        if (FP == FEnd)
            return nullptr;
        IJValue value = FastValue(depth + 1);
        if (!value)
            return nullptr;

        members.Add(std::move(key), std::move(value));

        SkipWs();
        if (FP == FEnd)
            return nullptr;
        if (*FP == '}') {
            ++FP;
            return object;
        }
        if (*FP != ',')
            return nullptr;
        SkipWsAndCommas();
        if (FP != FEnd && *FP == '}') {
            ++FP;
            return object;
        }
    }
}

IJValue TJsonParser::FastArray(int depth) {
    if (depth >= MaxJsonNesting)
        return nullptr;
    ++FP;
    auto array = std::make_shared<TJArray>();
    for (;;) {
        SkipWsAndCommas(); // empty elements are dropped
        if (FP == FEnd)
            return nullptr;
        if (*FP == ']') {
            ++FP;
            return array;
        }
        IJValue value = FastValue(depth + 1);
        if (!value)
            return nullptr;
        array->FList.push_back(std::move(value));
        SkipWs();
        if (FP == FEnd)
            return nullptr;
        if (*FP == ']') {
            ++FP;
            return array;
        }
        if (*FP != ',')
            return nullptr;
    }
}

IJValue TJsonParser::ByRules(std::string_view source, int depth) {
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

IJValue TJsonParser::ObjectByRules(std::string_view in, int depth) {
    auto object = std::make_shared<TJObject>();
    TMembers members(object->FList);
    const size_t n = in.size();
    size_t p = 0;
    while (p < n) {
        while (p < n && IsWs(in[p]))
            ++p;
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
        while (p < n && IsWs(in[p]))
            ++p;
        if (p >= n || in[p] != ':')
            throw rtl::Exception("Expected \":\" after key at position " + PositionText(in, p));
        ++p;
        while (p < n && IsWs(in[p]))
            ++p;
        // The value runs to a "," outside nesting, or to a "}" that closes no brace of its own.
        const size_t valueStart = p;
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
                if (braces == 0)
                    break;
                --braces;
            } else if (c == ',' && braces == 0 && brackets == 0)
                break;
            ++p;
        }
        p = std::min(p, n);
        IJValue value = ByRules(in.substr(valueStart, p - valueStart), depth);
        members.Add(UnescapeJSONString(keyText), std::move(value));
        while (p < n && (IsWs(in[p]) || in[p] == ','))
            ++p;
    }
    return object;
}

IJValue TJsonParser::ArrayByRules(std::string_view in, int depth) {
    auto array = std::make_shared<TJArray>();
    const size_t n = in.size();
    size_t p = 0;
    while (p < n) {
        while (p < n && IsWs(in[p]))
            ++p;
        if (p >= n)
            break;
        const size_t start = p;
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
            else if (c == '}')
                --braces;
            else if (c == ']')
                --brackets;
            else if (c == ',' && braces == 0 && brackets == 0)
                break;
            ++p;
        }
        p = std::min(p, n);
        const std::string_view element = TrimWs(in.substr(start, p - start));
        if (!element.empty())
            array->FList.push_back(ByRules(element, depth));
        while (p < n && (IsWs(in[p]) || in[p] == ','))
            ++p;
    }
    return array;
}

// ---- text routines

std::string EscapeJSONString(std::string_view text) {
    TJsonWriter writer(false, 0);
    writer.String(text);
    return writer.Take();
}

std::string UnescapeJSONString(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        throw rtl::Exception("Invalid JSON string literal");
    std::string out;
    out.reserve(quoted.size() - 2);
    UnescapeInner(quoted.substr(1, quoted.size() - 2), out);
    return out;
}

std::string Indent(int count) {
    return count > 0 ? std::string(static_cast<size_t>(count), ' ') : std::string();
}

// ---- TJValue

IJObject TJValue::AsObject() {
    RaiseNotOfType("OBJECT");
}
IJArray TJValue::AsArray() {
    RaiseNotOfType("ARRAY");
}
std::string TJValue::AsString() const {
    RaiseNotOfType("STRING");
}
int64_t TJValue::AsInteger() const {
    RaiseNotOfType("INTEGER");
}
double TJValue::AsFloat() const {
    RaiseNotOfType("FLOAT");
}
bool TJValue::AsBoolean() const {
    RaiseNotOfType("BOOLEAN");
}

bool TJValue::IsNull() const {
    return !IsObject() && !IsArray() && !IsString() && !IsInteger() && !IsFloat() && !IsBoolean();
}

IJValue TJValue::Copy() const {
    return std::make_shared<TJValue>();
}

std::string TJValue::ToJSON() const {
    TJsonWriter writer(false, 0);
    WriteTo(writer, 0);
    return writer.Take();
}

std::string TJValue::Format(int indentation, int baseIdent) const {
    TJsonWriter writer(true, indentation);
    WriteTo(writer, baseIdent);
    return writer.Take();
}

void TJValue::WriteTo(TJsonWriter& writer, int) const {
    writer.Put("null");
}

IJValue TJValue::CreateNew(const std::string& value) {
    return std::make_shared<TJString>(value);
}
IJValue TJValue::CreateNew(const char* value) {
    return std::make_shared<TJString>(value);
}
IJValue TJValue::CreateNew(int32_t value) {
    return std::make_shared<TJInteger>(value);
}
IJValue TJValue::CreateNew(double value) {
    return std::make_shared<TJFloat>(value);
}
IJValue TJValue::CreateNew(bool value) {
    return std::make_shared<TJBoolean>(value);
}
IJValue TJValue::CreateNew() {
    return std::make_shared<TJValue>();
}

namespace JsonDetail {

IJValue ParseFast(std::string_view source) {
    return TJsonParser(source).Fast();
}

IJValue ParseByRules(std::string_view source) {
    return TJsonParser::ByRules(source, 0);
}

} // namespace JsonDetail

IJValue TJValue::ParseJson(std::string_view source) {
    TJsonParser parser(source);
    if (IJValue value = parser.Fast())
        return value;
    return TJsonParser::ByRules(source, 0);
}

IJValue TJValue::LoadFromFile(const std::string& filePath) {
    std::string bytes = rtl::ReadFileBytes(filePath);
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Malformed UTF-8 becomes U+FFFD, as decoding the file's text does.
    bool valid = true;
    for (size_t i = 0; i < text.size() && valid;) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t start = i;
        valid = rtl::DecodeUtf8(text, i) != 0xFFFD || i - start == 3;
    }
    if (valid)
        return ParseJson(text);
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        rtl::AppendCodePoint(clean, rtl::DecodeUtf8(text, i));
    return ParseJson(clean);
}

void TJValue::SaveToFile(const IJValue& value, const std::string& filePath, TJValueWriteToFileFlags flags) {
    TJsonWriter writer((flags & PrettyPrint) != 0, 4);
    writer.Put("\xEF\xBB\xBF");
    if (value)
        writer.Value(*value, 0);
    else
        writer.Put("null");
    // Always flushed before the rename: that is what keeps the old file whole on a crash.
    rtl::WriteFileAtomically(filePath, writer.Take());
}

// ---- scalars

IJValue TJString::Copy() const {
    return std::make_shared<TJString>(FValue);
}
void TJString::WriteTo(TJsonWriter& writer, int) const {
    writer.String(FValue);
}

IJValue TJInteger::Copy() const {
    return std::make_shared<TJInteger>(FValue);
}
void TJInteger::WriteTo(TJsonWriter& writer, int) const {
    char* out = writer.Room(24);
    writer.Commit(std::to_chars(out, out + 24, FValue).ptr);
}

IJValue TJFloat::Copy() const {
    return std::make_shared<TJFloat>(FValue);
}
void TJFloat::WriteTo(TJsonWriter& writer, int) const {
    // Not-finite values have no JSON form; null keeps the document readable.
    if (!std::isfinite(FValue))
        writer.Put("null");
    else
        writer.Commit(rtl::FloatToText(writer.Room(rtl::FloatTextSize), FValue));
}

IJValue TJBoolean::Copy() const {
    return std::make_shared<TJBoolean>(FValue);
}
void TJBoolean::WriteTo(TJsonWriter& writer, int) const {
    writer.Put(FValue ? "true" : "false");
}

// ---- TJObject

namespace {
IJValue CopyOf(const IJValue& value) {
    return value ? value->Copy() : std::make_shared<TJValue>();
}
} // namespace

IJObject TJObject::CreateNew() {
    return std::make_shared<TJObject>();
}

IJObject TJObject::AsObject() {
    return std::static_pointer_cast<TJObject>(shared_from_this());
}

IJValue TJObject::Copy() const {
    auto copy = std::make_shared<TJObject>();
    copy->FList.reserve(FList.size());
    for (const TPair& pair : FList)
        copy->FList.push_back({pair.Key, pair.Item->Copy()});
    return copy;
}

void TJObject::WriteTo(TJsonWriter& writer, int baseIdent) const {
    writer.Put('{');
    if (!writer.Pretty) {
        for (size_t i = 0; i < FList.size(); ++i) {
            writer.Key(FList[i].Key, i == 0);
            writer.Value(*FList[i].Item, 0);
        }
        writer.Put('}');
        return;
    }
    const int inner = writer.Indentation + baseIdent;
    if (!FList.empty()) {
        writer.Put('\r');
        for (size_t i = 0; i < FList.size(); ++i) {
            if (i > 0)
                writer.Put(",\r");
            writer.Blanks(inner);
            writer.String(FList[i].Key);
            writer.Put(": ");
            writer.Value(*FList[i].Item, inner);
        }
        writer.Put('\r');
    }
    writer.Blanks(baseIdent);
    writer.Put('}');
}

void TJObject::SetSorted(bool value) {
    if (value == FSortedKeys)
        return;
    if (value)
        Sort();
    FSortedKeys = value;
}

void TJObject::Clear() {
    FList.clear();
}

void TJObject::ForEach(const TIJObjectForEach& callback) const {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        callback(GetItemKey(i), Get(i));
}

void TJObject::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        RaiseIndexError();
}

std::string TJObject::GetItemKey(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Key;
}

int TJObject::GetKeyIndex(std::string_view key) const {
    if (!FSortedKeys) {
        for (size_t i = 0; i < FList.size(); ++i)
            if (FList[i].Key == key)
                return static_cast<int>(i);
        return -1;
    }
    int low = 0, high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareKeys(FList[static_cast<size_t>(middle)].Key, key);
        if (c == 0)
            return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

bool TJObject::KeyExists(std::string_view key) const {
    return GetKeyIndex(key) != -1;
}

bool TJObject::KeyExists(std::string_view key, IJValue& value) const {
    value = nullptr;
    const int index = GetKeyIndex(key);
    if (index == -1)
        return false;
    value = FList[static_cast<size_t>(index)].Item->Copy();
    return true;
}

int TJObject::RequireKey(const std::string& key) const {
    const int index = GetKeyIndex(key);
    if (index == -1)
        RaiseNoKey(key);
    return index;
}

IJValue TJObject::Get(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Item->Copy();
}
IJValue TJObject::Get(const std::string& key) const {
    return FList[static_cast<size_t>(RequireKey(key))].Item->Copy();
}
IJValue TJObject::GetMemory(int index) {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Item;
}
IJValue TJObject::GetMemory(const std::string& key) {
    return FList[static_cast<size_t>(RequireKey(key))].Item;
}

void TJObject::Put(int index, const IJValue& value) {
    CheckIndex(index);
    FList[static_cast<size_t>(index)].Item = CopyOf(value);
}
void TJObject::Put(int index, const std::string& value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, const char* value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, int32_t value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, double value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, bool value) {
    Put(index, TJValue::CreateNew(value));
}

void TJObject::PutOwned(const std::string& key, IJValue value) {
    const int index = GetKeyIndex(key);
    if (index != -1) {
        FList[static_cast<size_t>(index)].Item = std::move(value);
        return;
    }
    size_t at = FList.size();
    if (FSortedKeys)
        while (at > 0 && CompareKeys(key, FList[at - 1].Key) < 0)
            --at;
    FList.insert(FList.begin() + static_cast<ptrdiff_t>(at), TPair{key, std::move(value)});
}

void TJObject::Put(const std::string& key, const IJValue& value) {
    PutOwned(key, CopyOf(value));
}
void TJObject::Put(const std::string& key, const std::string& value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, const char* value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, int32_t value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, double value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, bool value) {
    PutOwned(key, TJValue::CreateNew(value));
}

void TJObject::Remove(int index) {
    CheckIndex(index);
    FList.erase(FList.begin() + index);
}
void TJObject::Remove(const std::string& key) {
    Remove(RequireKey(key));
}

void TJObject::Rename(const std::string& key, const std::string& newName) {
    if (key == newName)
        return;
    Rename(RequireKey(key), newName);
}

void TJObject::Rename(int index, const std::string& newName) {
    CheckIndex(index);
    for (const TPair& pair : FList)
        if (pair.Key == newName)
            throw rtl::Exception("A key with the name \"" + newName + "\" already exists.");
    FList[static_cast<size_t>(index)].Key = newName;
    if (!FSortedKeys)
        return;
    int at = index;
    while (at > 0 && CompareKeys(FList[static_cast<size_t>(at - 1)].Key, newName) > 0)
        --at;
    if (at == index)
        while (at < Count() - 1 && CompareKeys(FList[static_cast<size_t>(at + 1)].Key, newName) < 0)
            ++at;
    if (at != index) {
        TPair pair = std::move(FList[static_cast<size_t>(index)]);
        FList.erase(FList.begin() + index);
        FList.insert(FList.begin() + at, std::move(pair));
    }
}

void TJObject::MoveBefore(const std::string& keyToMove, const std::string& targetKey) {
    const int from = RequireKey(keyToMove);
    MoveBefore(from, RequireKey(targetKey));
}

void TJObject::MoveBefore(int indexToMove, int targetIndex) {
    CheckIndex(indexToMove);
    CheckIndex(targetIndex);
    FSortedKeys = false;
    if (indexToMove == targetIndex)
        return;
    TPair pair = std::move(FList[static_cast<size_t>(indexToMove)]);
    FList.erase(FList.begin() + indexToMove);
    FList.insert(FList.begin() + targetIndex, std::move(pair));
}

void TJObject::SwitchWith(const std::string& key1, const std::string& key2) {
    const int first = RequireKey(key1);
    SwitchWith(first, RequireKey(key2));
}

void TJObject::SwitchWith(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    FSortedKeys = false;
    std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
}

void TJObject::Sort() {
    std::sort(FList.begin(), FList.end(),
              [](const TPair& a, const TPair& b) { return CompareKeys(a.Key, b.Key) < 0; });
}

// ---- TJArray

IJArray TJArray::CreateNew() {
    return std::make_shared<TJArray>();
}

IJArray TJArray::AsArray() {
    return std::static_pointer_cast<TJArray>(shared_from_this());
}

IJValue TJArray::Copy() const {
    auto copy = std::make_shared<TJArray>();
    copy->FList.reserve(FList.size());
    for (const IJValue& item : FList)
        copy->FList.push_back(item->Copy());
    return copy;
}

void TJArray::WriteTo(TJsonWriter& writer, int baseIdent) const {
    writer.Put('[');
    if (!writer.Pretty) {
        for (size_t i = 0; i < FList.size(); ++i) {
            if (i > 0)
                writer.Put(',');
            writer.Value(*FList[i], 0);
        }
        writer.Put(']');
        return;
    }
    const int inner = writer.Indentation + baseIdent;
    if (!FList.empty()) {
        writer.Put('\r');
        for (size_t i = 0; i < FList.size(); ++i) {
            if (i > 0)
                writer.Put(",\r");
            writer.Blanks(inner);
            writer.Value(*FList[i], inner);
        }
        writer.Put('\r');
    }
    writer.Blanks(baseIdent);
    writer.Put(']');
}

void TJArray::ForEach(const TIJArrayForEach& callback) const {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        callback(Get(i));
}

void TJArray::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        RaiseIndexError();
}

IJValue TJArray::Get(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)]->Copy();
}

IJValue TJArray::GetMemory(int index) {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)];
}

void TJArray::Put(int index, const IJValue& value) {
    CheckIndex(index);
    FList[static_cast<size_t>(index)] = CopyOf(value);
}

void TJArray::Remove(int index) {
    CheckIndex(index);
    FList.erase(FList.begin() + index);
}

void TJArray::Add(const IJValue& value) {
    FList.push_back(CopyOf(value));
}
void TJArray::Add(const std::string& value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(const char* value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(int32_t value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(double value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(bool value) {
    FList.push_back(TJValue::CreateNew(value));
}

void TJArray::Insert(int index, const IJValue& value) {
    if (index < 0 || index > Count())
        RaiseIndexError();
    FList.insert(FList.begin() + index, CopyOf(value));
}
void TJArray::Insert(int index, const std::string& value) {
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, const char* value) {
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, int32_t value) {
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, double value) {
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, bool value) {
    Insert(index, TJValue::CreateNew(value));
}

} // namespace Tarn
