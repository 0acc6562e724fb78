/*
 * Turns the bytes of an RTF document into a TRichText: a UTF-16 string plus, for each code unit,
 * an index into a table of distinct formats. ReadRtf checks the start with IsRtf, then runs a
 * one-pass parser that keeps a stack of group states and sends characters to the text, to the font
 * or colour table, or nowhere. Bytes from 0x80 up wait in a buffer so that DecodeCodePage gets a
 * run of them together. Text names its font and colour by number, so both tables must come before
 * the text that uses them.
 */
#include "platform/vcl/RtfReader.h"

#include "platform/rtl/Utf16.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace vcl {

// ---- TRichText ----

uint32_t TRichText::IndexOf(const TRichTextFormat& format) {
    // Format 0 is compared directly because it is never entered in FIndex; Clear relies on this
    // when it empties the map but keeps that format.
    if (format == FFormats[0])
        return 0;
    auto it = FIndex.find(format);
    if (it != FIndex.end())
        return it->second;
    // The index is the position the format is about to take, so it must be read before push_back.
    const auto index = static_cast<uint32_t>(FFormats.size());
    FFormats.push_back(format);
    FIndex.emplace(format, index);
    return index;
}

// FText and FFormatOf must stay the same length: every code unit has its own format index, so both
// halves of a surrogate pair get one.
void TRichText::Append(std::u16string_view text, uint32_t format) {
    FText.append(text);
    FFormatOf.insert(FFormatOf.end(), text.size(), format);
}

// An index past the end is clamped, which turns the insertion into an append. The format must be
// an index this object handed out, or 0.
void TRichText::Insert(size_t index, std::u16string_view text, uint32_t format) {
    index = std::min(index, FText.size());
    FText.insert(index, text);
    FFormatOf.insert(FFormatOf.begin() + static_cast<ptrdiff_t>(index), text.size(), format);
}

void TRichText::Erase(size_t index, size_t count) {
    index = std::min(index, FText.size());
    // The count is clamped after the index, so index + count cannot overflow or pass the end: with
    // 10 units, Erase(8, 5) removes 2.
    count = std::min(count, FText.size() - index);
    FText.erase(index, count);
    FFormatOf.erase(FFormatOf.begin() + static_cast<ptrdiff_t>(index),
                    FFormatOf.begin() + static_cast<ptrdiff_t>(index + count));
}

// Format 0 survives, so index 0 stays valid; indices above it that were obtained earlier no longer
// mean anything.
void TRichText::Clear() {
    FText.clear();
    FFormatOf.clear();
    FFormats.resize(1);
    FIndex.clear();
}

bool IsRtf(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    // The index is at most the size here, so substr cannot throw; empty or blank input gives a
    // shorter piece and the answer is false.
    return bytes.substr(i, 5) == "{\\rtf";
}

namespace {

// Code page 1252: the bytes 0x80..0x9F differ from Latin-1 (undefined ones keep their value).
const char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte 0x80 gives Cp1252High[0], 0x20AC; 0x41 and 0xE9 lie outside the table's range and keep
// their value.
char16_t Cp1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : char16_t(byte);
}

std::u16string Cp1252Text(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += Cp1252(static_cast<unsigned char>(c));
    return out;
}

} // namespace

// Converts through GLib, and falls back to code page 1252 for the whole input when the conversion
// fails, so one invalid byte changes how all of the run is read. It reports no error to the
// caller.
std::u16string DecodeCodePage(std::string_view bytes, int codePage) {
    if (codePage != 1252) {
        std::string name = codePage == 65001   ? "UTF-8"
                           : codePage == 10000 ? "MACINTOSH"
                                               : "CP" + std::to_string(codePage);
        gsize written = 0;
        gchar* utf16 = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-16LE", name.c_str(),
                                 nullptr, &written, nullptr);
        if (utf16) {
            // GLib reports the length in bytes, hence the halving. The bytes are copied as they
            // lie, which suits a little-endian host; the buffer belongs to this function and is
            // freed after the copy.
            std::u16string out(written / 2, u'\0');
            std::memcpy(out.data(), utf16, out.size() * 2);
            g_free(utf16);
            return out;
        }
    }
    return Cp1252Text(bytes);
}

namespace {

// Says where the characters of the current group go: into the shown text, nowhere, or into one of
// the two tables.
enum class TDestination { Text, Skip, FontTable, ColorTable };

// Everything a closing brace undoes. The whole struct is saved at an opening brace and restored at
// the matching closing one, so bold set inside a group ends with it.
struct TGroupState {
    TRichTextFormat Format; // FontName unused here: the font is a number into the table
    // -1 matches no font-table entry, so the text keeps the default font name until \f or \deff
    // gives a number.
    int Font = -1;
    int UnicodeSkip = 1;
    TDestination Destination = TDestination::Text;
};

// Destinations whose text is not shown.
bool IsSkippedDestination(std::string_view word) {
    static const char* const skipped[] = {"aftncn",
                                          "aftnsep",
                                          "aftnsepc",
                                          "annotation",
                                          "atnauthor",
                                          "atnid",
                                          "bkmkend",
                                          "bkmkstart",
                                          "colorschememapping",
                                          "datastore",
                                          "filetbl",
                                          "fldinst",
                                          "footer",
                                          "footerf",
                                          "footerl",
                                          "footerr",
                                          "footnote",
                                          "ftncn",
                                          "ftnsep",
                                          "ftnsepc",
                                          "generator",
                                          "header",
                                          "headerf",
                                          "headerl",
                                          "headerr",
                                          "info",
                                          "latentstyles",
                                          "listoverridetable",
                                          "listtable",
                                          "nonshppict",
                                          "object",
                                          "pict",
                                          "private",
                                          "revtbl",
                                          "rsidtbl",
                                          "stylesheet",
                                          "tc",
                                          "themedata",
                                          "txe",
                                          "xe",
                                          "xmlnstbl"};
    for (const char* s : skipped)
        if (word == s)
            return true;
    return false;
}

// Control words that stand for one character.
char16_t SymbolOf(std::string_view word) {
    // Zero from this function means "not a symbol". Breaks become a single CR, and a table row
    // turns into tabbed text: "a\cell b\cell\row" yields a, tab, b, tab, CR.
    static const std::unordered_map<std::string_view, char16_t> symbols = {
        {"par", u'\r'},        {"line", u'\r'},       {"page", u'\r'},     {"sect", u'\r'},
        {"row", u'\r'},        {"tab", u'\t'},        {"cell", u'\t'},     {"emdash", 0x2014},
        {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005}};
    auto it = symbols.find(word);
    return it == symbols.end() ? 0 : it->second;
}

// Good for one Run, since the position is not reset and the result is moved out. It holds only a
// view, so the bytes must outlive it.
class TRtfParser {
public:
    explicit TRtfParser(std::string_view bytes) : FIn(bytes) {}

    TRichText Run() {
        // The document's group: "{\rtf..." after blanks.
        while (FPos < FIn.size() && FIn[FPos] != '{')
            ++FPos;
        while (FPos < FIn.size()) {
            const char c = FIn[FPos++];
            if (c == '{') {
                Flush();
                FSkipChars = 0;
                // Checked before the push, so the stack never holds more than MaxRtfNesting
                // states. The exception discards the text read so far.
                if (static_cast<int>(FStack.size()) >= MaxRtfNesting)
                    throw ERtfError("Invalid RTF document: groups are nested more than " +
                                    std::to_string(MaxRtfNesting) + " levels deep");
                FStack.push_back(FState);
            } else if (c == '}') {
                Flush();
                FSkipChars = 0;
                if (FStack.empty())
                    break;
                // Must run before the outer state is restored, because it looks at the destination
                // of the group that is closing.
                EndGroup();
                FState = FStack.back();
                FStack.pop_back();
                if (FStack.empty())
                    break; // the document's group is closed: what follows is not part of it
            } else if (c == '\\') {
                // Control words flush the waiting bytes themselves, but \'xx does not, so
                // neighbouring hex escapes can be decoded as one run.
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the file carry no meaning.
            } else if (FSkipChars > 0) {
                // Each raw character of the fallback counts as one. Line breaks were handled above
                // and do not use up the count.
                --FSkipChars;
            } else if (c == '\t') {
                Character(u'\t');
            } else if (static_cast<unsigned char>(c) >= 0x20) {
                Byte(static_cast<unsigned char>(c));
            }
        }
        // Input that ends before the document's group closes is accepted; bytes still waiting are
        // converted here so they are not lost.
        Flush();
        return std::move(FOut);
    }

private:
    void ControlWord() {
        if (FPos >= FIn.size())
            return;
        const char c = FIn[FPos];
        if (!g_ascii_isalpha(c)) {
            ++FPos;
            ControlSymbol(c);
            return;
        }
        const size_t start = FPos;
        while (FPos < FIn.size() && g_ascii_isalpha(FIn[FPos]))
            ++FPos;
        // The name is cut to 32 letters, but FPos has already passed the whole word, so the rest
        // of an overlong word does not turn into text.
        const std::string_view word = FIn.substr(start, std::min<size_t>(FPos - start, 32));
        bool hasParameter = false;
        bool negative = false;
        int64_t value = 0;
        // A minus belongs to the word only when a digit follows; in "\b-x" it stays in the text.
        if (FPos < FIn.size() && FIn[FPos] == '-' && FPos + 1 < FIn.size() &&
            g_ascii_isdigit(FIn[FPos + 1])) {
            negative = true;
            ++FPos;
        }
        while (FPos < FIn.size() && g_ascii_isdigit(FIn[FPos])) {
            hasParameter = true;
            // Huge numbers saturate rather than overflow.
            value = std::min<int64_t>(value * 10 + (FIn[FPos] - '0'), INT32_MAX);
            ++FPos;
        }
        // One space ends the word and is swallowed; a second one is text.
        if (FPos < FIn.size() && FIn[FPos] == ' ')
            ++FPos;
        const int parameter = static_cast<int>(negative ? -value : value);
        // Handled ahead of the skip count and the destination check, because the raw data may
        // contain braces and backslashes that would upset the parsing even in a hidden group. The
        // count is limited to the bytes left.
        if (word == "bin") {
            // Binary data: skipped whole, it never counts as text.
            const size_t count = hasParameter && parameter > 0 ? static_cast<size_t>(parameter) : 0;
            FPos += std::min(count, FIn.size() - FPos);
            return;
        }
        if (FSkipChars > 0) {
            --FSkipChars;
            return;
        }
        // Waiting bytes must be decoded before the word acts, since it may change the code page.
        Flush();
        Word(word, hasParameter, parameter);
    }

    void ControlSymbol(char c) {
        if (c == '\'') {
            int value = 0, digits = 0;
            // Takes at most two hex digits: \'e9 is 14 * 16 + 9 = 233. With fewer than two nothing
            // is added, though the escape still counts as one fallback character.
            while (digits < 2 && FPos < FIn.size() && g_ascii_isxdigit(FIn[FPos]))
                value = value * 16 + g_ascii_xdigit_value(FIn[FPos++]), ++digits;
            if (FSkipChars > 0) {
                --FSkipChars;
                return;
            }
            if (digits == 2)
                Byte(static_cast<unsigned char>(value));
            return;
        }
        if (FSkipChars > 0) {
            --FSkipChars;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Byte(static_cast<unsigned char>(c));
            break;
        case '~':
            Character(0x00A0);
            break;
        case '_':
            Character(0x2011);
            break;
        case '*':
            // Hides the rest of the group, whatever destination word follows; the closing brace
            // brings back the outer destination.
            FState.Destination = TDestination::Skip;
            break;
        case '\r':
        case '\n':
            // A backslash before a line ending is a paragraph break. With CR LF the CR makes the
            // break and Run ignores the LF, so only one results.
            Character(u'\r');
            break;
        default:
            break; // optional hyphens, formula and index marks
        }
    }

    void Word(std::string_view word, bool hasParameter, int parameter) {
        TGroupState& s = FState;
        // Nothing in a hidden group may change the state or the tables; nested groups inherit Skip
        // through the copied state.
        if (s.Destination == TDestination::Skip)
            return;
        if (word == "fonttbl") {
            s.Destination = TDestination::FontTable;
            return;
        }
        if (word == "colortbl") {
            s.Destination = TDestination::ColorTable;
            FRed = FGreen = FBlue = -1;
            return;
        }
        if (IsSkippedDestination(word)) {
            s.Destination = TDestination::Skip;
            return;
        }
        if (s.Destination == TDestination::FontTable) {
            // In "{\f1\fswiss Arial;}" the \f1 opens entry 1, \fswiss is ignored, and the name
            // arrives through Byte. In the text the same word selects a font instead.
            if (word == "f") {
                FFontEntry = parameter;
                FFontName.clear();
            }
            return;
        }
        if (s.Destination == TDestination::ColorTable) {
            const int component = std::clamp(parameter, 0, 255);
            if (word == "red")
                FRed = component;
            else if (word == "green")
                FGreen = component;
            else if (word == "blue")
                FBlue = component;
            return;
        }
        // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasParameter || parameter != 0;
        if (const char16_t symbol = SymbolOf(word)) {
            Character(symbol);
        } else if (word == "b") {
            SetStyle(fsBold, on);
        } else if (word == "i") {
            SetStyle(fsItalic, on);
        } else if (word == "ul") {
            SetStyle(fsUnderline, on);
        } else if (word == "ulnone") {
            SetStyle(fsUnderline, false);
        } else if (word == "plain") {
            s.Format = TRichTextFormat();
            s.Font = FDefaultFont;
        } else if (word == "fs") {
            // The unit is half a point, so \fs24 is 12 points. A missing, zero or negative size
            // gives 0; others are held to 2..1000.
            s.Format.SizeHalfPoints = hasParameter && parameter > 0 ? std::clamp(parameter, 2, 1000) : 0;
        } else if (word == "f") {
            s.Font = parameter;
        } else if (word == "deff") {
            FDefaultFont = parameter;
            // \deff normally precedes the font table, so only the number is kept here and
            // CurrentFormat looks up the name later.
            if (s.Font < 0)
                s.Font = parameter;
        } else if (word == "cf") {
            // The colour is resolved at once, unlike the font. After
            // "{\colortbl;\red255\green0\blue0;}" entry 0 is clDefault and entry 1 is red, so \cf1
            // gives red; a number outside the table gives clDefault.
            s.Format.Color = parameter >= 0 && static_cast<size_t>(parameter) < FColors.size()
                                 ? FColors[static_cast<size_t>(parameter)]
                                 : clDefault;
        } else if (word == "uc") {
            s.UnicodeSkip = std::clamp(parameter, 0, 255);
        } else if (word == "u" && hasParameter) {
            int code = parameter;
            if (code < 0)
                code += 65536;
            // Control characters other than the tab carry nothing in text.
            if (code > 0xFFFF || code < 0)
                Character(0xFFFD);
            else if (code >= 0x20 || code == u'\t')
                Character(char16_t(code));
            FSkipChars = s.UnicodeSkip;
        } else if (word == "ansicpg") {
            if (hasParameter && parameter > 0)
                FCodePage = parameter;
        } else if (word == "ansi") {
            FCodePage = 1252;
        } else if (word == "mac") {
            FCodePage = 10000;
        } else if (word == "pc") {
            FCodePage = 437;
        } else if (word == "pca") {
            FCodePage = 850;
        }
        // Other words (\pard, paragraph and page settings) do not change the text.
    }

    void SetStyle(TFontStyles style, bool on) {
        if (on)
            FState.Format.Style |= style;
        else
            FState.Format.Style &= static_cast<TFontStyles>(~style);
    }

    // A character byte of the document's code page.
    void Byte(unsigned char byte) {
        // Literal characters and \'xx escapes both come through here, so escapes work in font
        // names as well as in the text.
        switch (FState.Destination) {
        case TDestination::Skip:
            return;
        case TDestination::FontTable:
            if (byte == ';') {
                if (FFontEntry >= 0) {
                    std::string name = rtl::Utf16ToUtf8(Cp1252Text(FFontName));
                    while (!name.empty() && name.back() == ' ')
                        name.pop_back();
                    while (!name.empty() && name.front() == ' ')
                        name.erase(0, 1);
                    FFonts[FFontEntry] = name;
                }
                FFontName.clear();
            } else if (FFontName.size() < 256) {
                FFontName += static_cast<char>(byte);
            }
            return;
        case TDestination::ColorTable:
            if (byte == ';') {
                // Entries past 4096 are dropped, which bounds memory; a \cf naming one of them
                // falls back to clDefault. An entry with some components given takes 0 for the
                // others, and one with none is clDefault.
                if (FColors.size() < 4096)
                    FColors.push_back(FRed < 0 && FGreen < 0 && FBlue < 0
                                          ? clDefault
                                          : RGB(std::max(FRed, 0), std::max(FGreen, 0), std::max(FBlue, 0)));
                FRed = FGreen = FBlue = -1;
            }
            return;
        case TDestination::Text:
            if (byte < 0x80) {
                Character(byte);
            } else {
                // The buffer has a single format index, so bytes of another format must not join
                // it.
                if (FPendingFormat != CurrentFormat())
                    Flush();
                FPendingFormat = CurrentFormat();
                FPending += static_cast<char>(byte);
            }
            return;
        }
    }

    void Character(char16_t c) {
        if (FState.Destination != TDestination::Text)
            return;
        // Earlier bytes have to reach the output first, or this character would overtake them.
        Flush();
        FOut.Append(std::u16string_view(&c, 1), CurrentFormat());
    }

    // Converts the code-page bytes waiting for their conversion.
    void Flush() {
        if (FPending.empty())
            return;
        // Uses the format stored with the bytes, not the current one. In UTF-8, C3 A9 decoded
        // together is the single character 0xE9; apart, each byte would be invalid.
        FOut.Append(DecodeCodePage(FPending, FCodePage), FPendingFormat);
        FPending.clear();
    }

    // Joins the group's format with the font name found by number. The last result is cached
    // because this runs for each character; the initial pair, a default format with index 0,
    // requires that format 0 of the output is the default one.
    uint32_t CurrentFormat() {
        TRichTextFormat format = FState.Format;
        auto font = FFonts.find(FState.Font);
        if (font != FFonts.end())
            format.FontName = font->second;
        if (format == FLastFormat)
            return FLastIndex;
        FLastFormat = format;
        FLastIndex = FOut.IndexOf(format);
        return FLastIndex;
    }

    // A group ends: a font-table entry without its closing semicolon still counts.
    void EndGroup() {
        // Feeding in the semicolon reuses the trimming and storing in Byte, which needs FState to
        // be that of the closing group still.
        if (FState.Destination == TDestination::FontTable && !FFontName.empty())
            Byte(';');
    }

    std::string_view FIn;
    size_t FPos = 0;
    // States of the enclosing groups; the current group's state is in FState, not on the stack.
    std::vector<TGroupState> FStack;
    TGroupState FState;
    TRichText FOut;
    int FSkipChars = 0;
    int FCodePage = 1252;
    std::string FPending;
    uint32_t FPendingFormat = 0;
    TRichTextFormat FLastFormat;
    uint32_t FLastIndex = 0;
    int FDefaultFont = 0;
    std::map<int, std::string> FFonts;
    int FFontEntry = -1;
    std::string FFontName;
    std::vector<TColor> FColors;
    // -1 marks a component not given since the last semicolon, to tell an empty entry from black.
    int FRed = -1, FGreen = -1, FBlue = -1;
};

} // namespace

// Throws ERtfError for a wrong start or too deep nesting, and never returns a partial result in
// those cases; unknown words and a missing end are tolerated.
TRichText ReadRtf(std::string_view bytes) {
    if (!IsRtf(bytes))
        throw ERtfError("Invalid RTF document: it does not start with {\\rtf");
    return TRtfParser(bytes).Run();
}

} // namespace vcl
