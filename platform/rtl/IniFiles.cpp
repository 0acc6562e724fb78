/*
 * Reads and edits INI text as a list of lines. An operation on values or sections first has Load
 * parse the current text, then finds its place with FindSection and FindValue; a change edits the
 * list and hands it to Save, which joins the lines again, so comments and blank lines survive.
 * Between BeginUpdate and UpdateFile, Save keeps the new text in FPending, which Load prefers to
 * the file. Nothing parsed is kept between calls.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace rtl {

// Save writes Text alone; Name and Value serve the lookups. Code that changes a value must
// therefore set Text as well, or the change is lost on saving.
struct TIniFile::TLine {
    enum TKind { OtherLine, SectionLine, ValueLine };
    TKind Kind = OtherLine;
    std::string Text; // the line as it stands in the file
    std::string Name; // section or value name
    std::string Value;
};

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool SameName(const std::string& a, const std::string& b) {
    if (SameText(a, b))
        return true;
    // The second comparison runs only when a holds a byte outside ASCII; for a plain ASCII name
    // the answer of SameText is final.
    const bool ascii =
        std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && AnsiLowerCase(a) == AnsiLowerCase(b);
}

std::string Unquote(std::string value) {
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Names that would read back as something else (a header, a comment, another name) or break the
// file's lines are refused before the file is touched.
void CheckNames(const std::string& section, const std::string& ident) {
    if (HasLineBreak(section) || section.find(']') != std::string::npos)
        throw EIniFileException("Invalid section name \"" + section + "\"");
    // Load trims a line before looking at its first character, so the name is tested trimmed too:
    // " ;x" would otherwise pass here and read back as a comment.
    const std::string name = Trim(ident);
    if (HasLineBreak(name) || name.find('=') != std::string::npos ||
        (!name.empty() && (name.front() == '[' || name.front() == ';' || name.front() == '#')))
        throw EIniFileException("Invalid value name \"" + ident + "\"");
}

void Store(const std::string& fileName, const std::string& text) {
    try {
        WriteFileAtomically(fileName, text);
    } catch (const Exception&) {
        // Callers get one exception type for failed writes, whatever WriteFileAtomically raised.
        throw EIniFileException("Unable to write to " + fileName);
    }
}

std::string OneLine(const std::string& text) {
    // Each character is replaced on its own, so "\r\n" becomes two blanks.
    std::string line = text;
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

// forWrite tells that the result will be saved back, which makes an existing but unreadable file
// an error instead of an empty list. Pending text goes through the same parsing as the file,
// byte-order mark included.
std::vector<TIniFile::TLine> TIniFile::Load(bool forWrite, bool* byteOrderMark) const {
    std::vector<TLine> lines;
    if (byteOrderMark)
        *byteOrderMark = false;
    std::string bytes;
    if (FPending)
        bytes = *FPending;
    else if (!TryReadFileBytes(FFileName, bytes)) {
        // A missing or unreadable file reads as empty; a file that exists but cannot be read is
        // never replaced by a write, which would lose its other values.
        if (forWrite && FileExists(FFileName))
            throw EIniFileException("Unable to write to " + FFileName);
        return lines;
    }
    std::string_view text = bytes;
    if (text.substr(0, 3) == ByteOrderMark) {
        text.remove_prefix(3);
        if (byteOrderMark)
            *byteOrderMark = true;
    }
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Text ending in "\n" yields no extra empty line, and a last line without "\n" is still
        // taken. As Save ends each line with "\n", a save adds the one that was missing.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The "\r" of a Windows line end is not kept in Text, so a save writes the line with "\n"
        // only.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        TLine line;
        line.Text = raw;
        const std::string trimmed = Trim(raw);
        if (!trimmed.empty() && trimmed.front() == '[') {
            // Text after the "]" does not count for the name but stays in Text. A header without
            // "]" takes the rest of the line as its name.
            const size_t close = trimmed.find(']');
            line.Kind = TLine::SectionLine;
            line.Name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (const size_t equals = trimmed.find('=');
                   equals != std::string::npos && trimmed.front() != ';' && trimmed.front() != '#') {
            line.Kind = TLine::ValueLine;
            // The first "=" divides the line: "a=b=c" is the name "a" with the value "b=c". That
            // is why a value may hold "=" and a name may not.
            line.Name = Trim(trimmed.substr(0, equals));
            line.Value = Unquote(Trim(trimmed.substr(equals + 1)));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void TIniFile::Save(const std::vector<TLine>& lines, bool byteOrderMark) {
    std::string text(byteOrderMark ? ByteOrderMark : std::string_view());
    for (const TLine& line : lines)
        text += line.Text + "\n";
    // The mark is part of the pending text as well, so the next Load finds and removes it just as
    // it does with a file.
    if (FUpdating)
        FPending = std::move(text);
    else
        Store(FFileName, text);
}

void TIniFile::BeginUpdate() {
    // Calls do not nest: one UpdateFile ends the group. From the first change on, reads come from
    // FPending, and UpdateFile then replaces whatever the file holds by that time.
    FUpdating = true;
}

void TIniFile::UpdateFile() {
    FUpdating = false;
    if (!FPending)
        return;
    const std::string text = std::move(*FPending);
    // Cleared before Store, which may raise: after a failed write the group is dropped and reads
    // show the file again, not changes that were never stored.
    FPending.reset();
    Store(FFileName, text);
}

namespace {

// The lines [first, last) of a section's body; first == last == npos when the section is absent.
template <class TLineVector>
std::pair<size_t, size_t> FindSection(const TLineVector& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        // TLine is private to TIniFile, so these functions deduce the line type and reach its
        // enumerators through an element. The first section with the name wins; later ones of the
        // same name are not searched.
        if (lines[i].Kind != lines[i].SectionLine || !SameName(lines[i].Name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end].Kind != lines[end].SectionLine)
            ++end;
        // For "[A]", "x=1", "[B]", section A gives {1, 2}. A header without lines gives an empty
        // range, which differs from the npos pair of an absent section.
        return {i + 1, end};
    }
    return {std::string::npos, std::string::npos};
}

// Accepts the npos pair, so callers can pass on the result of FindSection unchecked. Of several
// values with the same name, the first counts.
template <class TLineVector>
size_t FindValue(const TLineVector& lines, std::pair<size_t, size_t> range, const std::string& ident) {
    if (range.first == std::string::npos)
        return std::string::npos;
    for (size_t i = range.first; i < range.second; ++i)
        if (lines[i].Kind == lines[i].ValueLine && SameName(lines[i].Name, ident))
            return i;
    return std::string::npos;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& fallback) const {
    const auto lines = Load(false);
    const size_t at = FindValue(lines, FindSection(lines, section), ident);
    // The fallback stands for an absent name only; a name with nothing after "=" returns the empty
    // text.
    return at == std::string::npos ? fallback : lines[at].Value;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t fallback) const {
    int32_t value;
    return TryStrToInt(ReadString(section, ident, ""), value) ? value : fallback;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& ident, double fallback) const {
    const std::string text = ReadString(section, ident, "");
    TFormatSettings settings = FormatSettings();
    double value;
    if (TryStrToFloat(text, value, settings))
        return value;
    // Settings is a copy, so the switch does not reach the shared formats. With "." as the user's
    // separator, a stored "0,6" fails above and is read here as 0.6.
    settings.DecimalSeparator = settings.DecimalSeparator == '.' ? ',' : '.';
    return TryStrToFloat(text, value, settings) ? value : fallback;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool fallback) const {
    // Any number except 0 reads as true; text that is no number gives the fallback.
    return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    CheckNames(section, ident);
    bool byteOrderMark;
    auto lines = Load(true, &byteOrderMark);
    const auto range = FindSection(lines, section);
    TLine line;
    line.Kind = TLine::ValueLine;
    line.Name = OneLine(Trim(ident));
    line.Value = OneLine(value);
    const size_t at = FindValue(lines, range, ident);
    if (at != std::string::npos) {
        // The spelling in the file is kept: writing "volume" over "Volume=3" changes the value but
        // leaves the name "Volume".
        line.Name = lines[at].Name;
        line.Text = line.Name + "=" + line.Value;
        lines[at] = line;
    } else {
        line.Text = line.Name + "=" + line.Value;
        size_t insertAt;
        if (range.first == std::string::npos) {
            TLine header;
            header.Kind = TLine::SectionLine;
            header.Name = OneLine(section);
            header.Text = "[" + header.Name + "]";
            // A new section goes to the end of the file, with its value directly after the header.
            lines.push_back(header);
            insertAt = lines.size();
        } else {
            // After the section's last line that is not blank.
            insertAt = range.second;
            // For "[A]", "x=1", a blank line and "[B]", the range is {1, 3} and insertAt goes from
            // 3 to 2, so the blank line still separates the sections. The lower bound keeps the
            // value behind its header.
            while (insertAt > range.first && Trim(lines[insertAt - 1].Text).empty())
                --insertAt;
        }
        lines.insert(lines.begin() + static_cast<ptrdiff_t>(insertAt), line);
    }
    Save(lines, byteOrderMark);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    WriteString(section, ident, FloatToStr(value, FormatSettings()));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    const auto lines = Load(false);
    return FindValue(lines, FindSection(lines, section), ident) != std::string::npos;
}

bool TIniFile::SectionExists(const std::string& section) const {
    return !ReadSection(section).empty();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> names;
    const auto lines = Load(false);
    const auto range = FindSection(lines, section);
    if (range.first != std::string::npos)
        for (size_t i = range.first; i < range.second; ++i)
            if (lines[i].Kind == TLine::ValueLine)
                names.push_back(lines[i].Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const {
    std::vector<std::string> values;
    const auto lines = Load(false);
    const auto range = FindSection(lines, section);
    if (range.first != std::string::npos)
        for (size_t i = range.first; i < range.second; ++i)
            if (lines[i].Kind == TLine::ValueLine)
                values.push_back(lines[i].Name + "=" + lines[i].Value);
    // Built from the parsed parts, not from Text: a line a = "b" comes out as a=b.
    return values;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    // Headers without values are listed too, although SectionExists answers false for them.
    for (const TLine& line : Load(false))
        if (line.Kind == TLine::SectionLine)
            names.push_back(line.Name);
    return names;
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    bool byteOrderMark;
    auto lines = Load(true, &byteOrderMark);
    const size_t at = FindValue(lines, FindSection(lines, section), ident);
    if (at == std::string::npos)
        return;
    lines.erase(lines.begin() + static_cast<ptrdiff_t>(at));
    Save(lines, byteOrderMark);
}

void TIniFile::EraseSection(const std::string& section) {
    bool byteOrderMark;
    auto lines = Load(true, &byteOrderMark);
    const auto range = FindSection(lines, section);
    if (range.first == std::string::npos)
        return;
    // FindSection starts the body right after the header, so first - 1 is the header itself.
    // Comments and blank lines up to the next header go with the section.
    lines.erase(lines.begin() + static_cast<ptrdiff_t>(range.first - 1),
                lines.begin() + static_cast<ptrdiff_t>(range.second));
    Save(lines, byteOrderMark);
}

} // namespace rtl
