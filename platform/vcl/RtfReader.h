#pragma once
// Rich text as the rich edit keeps it, and the reader of RTF documents that fills it. The reader
// knows what licence and feedback texts use: paragraphs, bold, italic, underline, font sizes,
// the font and colour tables, Unicode and code-page escapes, tabs; destinations it does not show
// (style sheet, document information, pictures, "\*" groups) are skipped.

#include "platform/rtl/Exception.h"
#include "platform/vcl/graphics/Font.h"
#include "platform/vcl/graphics/Graphics.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vcl {

// A document the reader refuses (groups nested too deep).
class ERtfError : public rtl::EReadError {
public:
    using rtl::EReadError::EReadError;
};

// The character format of a stretch of text. What is not set follows the control's font.
struct TRichTextFormat {
    TFontStyles Style = 0;    // fsBold, fsItalic, fsUnderline
    int SizeHalfPoints = 0;   // 0: the control's font size
    std::string FontName;     // empty: the control's font
    TColor Color = clDefault; // clDefault: the control's font colour

    bool operator==(const TRichTextFormat& other) const = default;
    bool operator<(const TRichTextFormat& other) const {
        return std::tie(Style, SizeHalfPoints, FontName, Color) <
               std::tie(other.Style, other.SizeHalfPoints, other.FontName, other.Color);
    }
};

// UTF-16 text with CR between paragraphs and each code unit's format as an index into the
// format table (index 0 is the default format).
class TRichText {
public:
    TRichText() { FFormats.emplace_back(); }

    const std::u16string& Text() const { return FText; }
    size_t Length() const { return FText.size(); }
    uint32_t FormatIndexAt(size_t index) const { return FFormatOf[index]; }
    const TRichTextFormat& FormatAt(size_t index) const { return FFormats[FFormatOf[index]]; }
    const TRichTextFormat& Format(uint32_t index) const { return FFormats[index]; }
    // The index of a format, added to the table when new.
    uint32_t IndexOf(const TRichTextFormat& format);

    void Append(std::u16string_view text, uint32_t format);
    void Insert(size_t index, std::u16string_view text, uint32_t format);
    void Erase(size_t index, size_t count);
    void SetFormat(size_t index, uint32_t format) { FFormatOf[index] = format; }
    void Clear();

private:
    std::u16string FText;
    std::vector<uint32_t> FFormatOf;
    std::vector<TRichTextFormat> FFormats;
    std::map<TRichTextFormat, uint32_t> FIndex;
};

// Bytes of a Windows code page as UTF-16 (1252 built in, others through iconv; bytes iconv cannot
// convert are read as 1252).
std::u16string DecodeCodePage(std::string_view bytes, int codePage);

// Whether bytes are an RTF document (they start with "{\rtf", after blanks).
bool IsRtf(std::string_view bytes);

// Reads an RTF document. Missing closing braces end the document where the bytes end; bytes after
// the document's last brace are ignored. Raises ERtfError for groups nested deeper than
// MaxRtfNesting.
constexpr int MaxRtfNesting = 200;
TRichText ReadRtf(std::string_view bytes);

} // namespace vcl
