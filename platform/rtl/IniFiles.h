#pragma once
// INI files: "[Section]" headers and "Name=Value" lines. Every read looks at the file as it is now
// and every write replaces the file at once (temporary file, flush, rename), so other objects and
// programs on the same file see each change. Section and value names are compared without regard
// to case; a missing file reads as empty. A write that fails raises EIniFileException
// "Unable to write to <path>".

#include <optional>
#include <string>
#include <vector>

namespace rtl {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    virtual ~TIniFile() = default;

    const std::string& FileName() const { return FFileName; }

    // Values are read without the blanks around them (and without one pair of enclosing quotes).
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& fallback) const;
    // Decimal or "0x" hexadecimal; the fallback when absent, empty or no number.
    int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t fallback) const;
    // The user's decimal separator, or the other one of "." and ",", so that a change of the
    // number format never turns a stored 0.6 into the fallback.
    double ReadFloat(const std::string& section, const std::string& ident, double fallback) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool fallback) const;

    // Line breaks in a value are written as blanks: a value cannot start new lines of the file. A
    // section name holding "]" or a line break, and a value name holding "=" or a line break or
    // starting with "[", ";" or "#", would not read back: they raise EIniFileException
    // "Invalid section name "<name>"" / "Invalid value name "<name>"" and leave the file alone.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    // 15 significant digits with the user's decimal separator.
    void WriteFloat(const std::string& section, const std::string& ident, double value);
    void WriteBool(const std::string& section, const std::string& ident, bool value); // "1" or "0"

    bool ValueExists(const std::string& section, const std::string& ident) const;
    // A section counts only when it holds at least one value.
    bool SectionExists(const std::string& section) const;
    // The section's names, or its lines as "Name=Value", in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    // Every section header in file order.
    std::vector<std::string> ReadSections() const;

    void DeleteKey(const std::string& section, const std::string& ident);
    void EraseSection(const std::string& section);

    // The changes made after BeginUpdate are kept here, and reads see them, until UpdateFile stores
    // them in one write: a group of values (a window's placement) then costs one save of the file,
    // and the file never holds the group in part. Raises as the writes do; changes not yet stored
    // are dropped with the object.
    void BeginUpdate();
    void UpdateFile();

private:
    struct TLine;
    // byteOrderMark tells whether the file starts with the UTF-8 byte-order mark; a write keeps it.
    std::vector<TLine> Load(bool forWrite, bool* byteOrderMark = nullptr) const;
    void Save(const std::vector<TLine>& lines, bool byteOrderMark);

    std::string FFileName;
    bool FUpdating = false;
    std::optional<std::string> FPending; // the file's text after the changes not yet stored
};

} // namespace rtl
