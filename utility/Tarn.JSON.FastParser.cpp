// The single-pass parser: it reads the text once and gives up (nullptr) at the first character it
// does not expect, leaving errors and the lax forms to the rule parser.

#include "utility/Tarn.JSON.Parser.h"
#include "utility/Tarn.JSON.Syntax.h"

namespace Tarn {

using namespace JsonDetail;

namespace {

// Recursive descent with one cursor, FP, shared by the methods. Each starts at the first character
// of its construct and on success leaves FP just behind it. A nullptr or false ends the whole
// parse, so no failure path moves FP back.
class TFastReader {
public:
    explicit TFastReader(std::string_view text)
        : FBegin(text.data()), FP(text.data()), FEnd(text.data() + text.size()) {}

    IJValue Document() {
        SkipWs();
        // Text that is empty or only whitespace has no value and fails here; after a value, only
        // whitespace may follow.
        if (FP == FEnd)
            return nullptr;
        IJValue value = Value(0);
        if (!value)
            return nullptr;
        SkipWs();
        return FP == FEnd ? value : nullptr;
    }

private:
    void SkipWs() {
        while (FP != FEnd && IsWs(*FP))
            ++FP;
    }
    void SkipWsAndCommas() {
        while (FP != FEnd && (IsWs(*FP) || *FP == ','))
            ++FP;
    }

    IJValue Value(int depth);
    bool String(std::string& out);
    IJValue Object(int depth);
    IJValue Array(int depth);

    const char* FBegin;
    const char* FP;
    const char* FEnd;
};

// Plain characters are copied in runs: for ab\ncd, "ab" is appended at the backslash, then the
// line feed, and a new run starts at "cd". A text that ends before the closing quote gives false.
bool TFastReader::String(std::string& out) {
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
        // A backslash at the very end has no partner, and FP[1] would lie outside the text.
        if (FEnd - FP < 2)
            return false;
        // A zero result means that the character is not one of the simple escapes.
        if (const char simple = SimpleEscape(FP[1])) {
            out += simple;
            FP += 2;
            run = FP;
            continue;
        }
        if (FP[1] != 'u')
            return false;
        // Offset of the first hex digit: a backslash at offset 10 gives 12, and 16 once the four
        // digits are passed. FP resumes from whatever next holds after AppendEscapedUnit.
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

// Reads *FP at once, so callers must make sure that the text has not ended.
IJValue TFastReader::Value(int depth) {
    const char c = *FP;
    if (c == '"') {
        std::string text;
        if (!String(text))
            return nullptr;
        return std::make_shared<TJString>(std::move(text));
    }
    if (c == '{')
        return Object(depth);
    if (c == '[')
        return Array(depth);
    const char* start = FP;
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
        // Gathers number characters in any order, such as 1-2e, and leaves it to TryNumber to
        // accept or refuse the whole piece.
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
    // Any other character leaves the word empty, which matches no literal and ends in nullptr.
    const std::string_view word(start, FP - start);
    if (EqualsNoCase(word, "true"))
        return std::make_shared<TJBoolean>(true);
    if (EqualsNoCase(word, "false"))
        return std::make_shared<TJBoolean>(false);
    if (EqualsNoCase(word, "null"))
        return std::make_shared<TJNull>();
    return nullptr;
}

IJValue TFastReader::Object(int depth) {
    // The outermost value has depth 0 and each container passes on depth + 1, so MaxJsonNesting
    // bounds the recursion and with it the stack.
    if (depth >= MaxJsonNesting)
        return nullptr;
    ++FP;
    auto object = std::make_shared<TJObject>();
    TMembers members(*object);
    SkipWs();
    if (FP != FEnd && *FP == '}') {
        ++FP;
        return object;
    }
    for (;;) {
        if (FP == FEnd || *FP != '"')
            return nullptr;
        std::string key;
        if (!String(key))
            return nullptr;
        SkipWs();
        if (FP == FEnd || *FP != ':')
            return nullptr;
        ++FP;
        SkipWs();
        if (FP == FEnd)
            return nullptr;
        IJValue value = Value(depth + 1);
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
        // Runs of commas and a trailing one pass, as in {"a":1,,"b":2,}, but a comma before the
        // first key fails, because only whitespace is skipped there.
        SkipWsAndCommas();
        if (FP != FEnd && *FP == '}') {
            ++FP;
            return object;
        }
    }
}

IJValue TFastReader::Array(int depth) {
    if (depth >= MaxJsonNesting)
        return nullptr;
    ++FP;
    auto array = std::make_shared<TJArray>();
    // [,1,,2,] gives the two elements 1 and 2. After an element FP stays on its comma, and the
    // next turn skips it.
    for (;;) {
        SkipWsAndCommas(); // empty elements are dropped
        if (FP == FEnd)
            return nullptr;
        if (*FP == ']') {
            ++FP;
            return array;
        }
        IJValue value = Value(depth + 1);
        if (!value)
            return nullptr;
        // Moves the new value straight into the list; Add would deep-copy it, and with nesting
        // repeat that at each level.
        TJsonParser::Elements(*array).push_back(std::move(value));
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

} // namespace

IJValue TJsonParser::Fast(std::string_view source) {
    // The reader points into source only during this call, and the values own their strings.
    return TFastReader(source).Document();
}

} // namespace Tarn
