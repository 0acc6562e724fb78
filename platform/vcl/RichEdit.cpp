/*
 * Edits and paints formatted text, held as UTF-16 with a single CR for each paragraph break and a
 * format index for each code unit. A change of the text ends in ContentChanged, which marks the
 * layout stale; Layout() rebuilds it on the next use. Positions are code units in the content,
 * bytes inside a paragraph's pango layout, and document pixels on the way to the screen, where
 * FScrollTop is subtracted. Key and mouse handlers work out a position and pass it to MoveCaret,
 * or edit through ReplaceSelection; both scroll the caret into view.
 */
#include "platform/vcl/RichEdit.h"

#include "platform/rtl/Utf16.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/TextContext.h"

#include <glib-object.h>
#include <glib.h>
#include <pango/pangocairo.h>

namespace vcl {

namespace {

constexpr int ScrollBarWidth = 16;
constexpr int MinThumbHeight = 16;
// How far the scroll bar's track and thumb go from the edit's colour toward its text colour (of 255).
constexpr int TrackShade = 20;
constexpr int ThumbShade = 100;

// A colour Amount/255 of the way from From to To.
TColor Shade(TColor from, TColor to, int amount) {
    // System colours are resolved first, since only real RGB channels can be mixed.
    from = ColorToRGB(from);
    to = ColorToRGB(to);
    const auto channel = [amount](uint8_t a, uint8_t b) {
        // The difference is signed, so a channel can also fall: from 255 toward 0 by 20 gives 235,
        // from 0 toward 255 by 100 gives 100.
        return static_cast<uint8_t>(a + (static_cast<int>(b) - a) * amount / 255);
    };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Plain text with CR LF, LF or CR line breaks as paragraphs separated by CR.
std::u16string Paragraphs(std::string_view text) {
    const std::u16string in = rtl::Utf8ToUtf16(text);
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Skips the CR of a CR LF pair, and the LF then becomes the one CR. "a\r\nb" and "a\nb"
        // both give "a\rb", while "\n\r" counts as two breaks.
        if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n')
            ++i;
        out += in[i] == u'\n' ? u'\r' : in[i];
    }
    return out;
}

// Paragraphs separated by CR as UTF-8 with CR LF.
std::string WithCrLf(std::u16string_view text) {
    std::string out;
    size_t start = 0;
    // What follows the last CR is written too, even when empty: "a\r" gives "a\r\n", and an empty
    // text gives an empty string.
    for (;;) {
        const size_t end = text.find(u'\r', start);
        out += rtl::Utf16ToUtf8(text.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos)
            return out;
        out += "\r\n";
        start = end + 1;
    }
}

// The caller has to free the result. Styles are combined, so a format can add bold to the edit's
// font but not take it away; an empty name or a size of 0 keeps the edit's own.
PangoFontDescription* DescriptionOf(const TFont& base, const TRichTextFormat& format) {
    TFont font;
    font.Assign(base);
    if (!format.FontName.empty())
        font.SetName(format.FontName);
    font.SetStyle(base.Style() | format.Style);
    PangoFontDescription* desc = font.CreateDescription();
    // Pango counts PANGO_SCALE (1024) units to a point: 21 half points give 21 * 1024 / 2 = 10752,
    // which is 10.5 points.
    if (format.SizeHalfPoints > 0)
        pango_font_description_set_size(desc, format.SizeHalfPoints * PANGO_SCALE / 2);
    return desc;
}

} // namespace

// ---- layout ----

// One paragraph laid out by pango, with the byte offset of every code unit in its UTF-8 text.
struct TParagraphLayout {
    size_t Start = 0, Length = 0; // in the content, the paragraph break excluded
    int Top = 0, Height = 0;      // in document pixels
    PangoLayout* Layout = nullptr;
    std::vector<int> ByteOf; // Length + 1 entries; a low surrogate maps past its code point

    // The code unit at a byte offset (never the second half of a surrogate pair).
    size_t UnitOf(int byte, const std::u16string& text) const {
        size_t unit =
            static_cast<size_t>(std::lower_bound(ByteOf.begin(), ByteOf.end(), byte) - ByteOf.begin());
        unit = std::min(unit, Length);
        // Both the low half of a pair and the unit after it carry the offset behind the pair, and
        // lower_bound finds the low half first. With ByteOf {0, 4, 4, 5}, byte 4 gives unit 1,
        // which is moved on to 2.
        if (unit > 0 && unit < Length && IsLowSurrogate(text[Start + unit]) &&
            IsHighSurrogate(text[Start + unit - 1]))
            ++unit;
        return unit;
    }
};

// Owns one pango layout for each paragraph and releases them in Reset. Code that changes the text,
// the formats or the font has to clear Valid; a changed width is noticed by TRichEdit::Layout.
struct TRichEdit::TLayout {
    std::vector<TParagraphLayout> Paragraphs;
    int Width = -1;
    int Height = 0;
    bool Valid = false;

    ~TLayout() { Reset(); }
    void Reset() {
        for (TParagraphLayout& p : Paragraphs)
            g_object_unref(p.Layout);
        Paragraphs.clear();
        Valid = false;
    }

    // Splits the text at its CRs and stacks the paragraphs downward. "ab\rc" gives Start 0, Length
    // 2 and Start 3, Length 1. An empty text still makes one paragraph, so the searches below can
    // rely on a first element, and a final CR is followed by an empty one where the caret can
    // stand.
    void Build(const TRichText& content, const TFont& font, int width) {
        Reset();
        Width = width;
        const std::u16string& text = content.Text();
        size_t start = 0;
        int top = 0;
        for (;;) {
            size_t end = text.find(u'\r', start);
            const bool last = end == std::u16string::npos;
            if (last)
                end = text.size();
            TParagraphLayout p;
            p.Start = start;
            p.Length = end - start;
            p.Top = top;
            // Also fills p.ByteOf, which SetAttributes needs.
            std::string utf8 = Utf8Of(text, p);
            p.Layout = pango_layout_new(SharedTextContext());
            // The paragraph's own font (an empty paragraph's height) is its break's.
            PangoFontDescription* desc =
                DescriptionOf(font, last ? TRichTextFormat() : content.FormatAt(end));
            pango_layout_set_font_description(p.Layout, desc);
            pango_font_description_free(desc);
            pango_layout_set_text(p.Layout, utf8.data(), static_cast<int>(utf8.size()));
            // At least one pixel, because pango takes a width of -1 as no wrapping at all.
            pango_layout_set_width(p.Layout, std::max(width, 1) * PANGO_SCALE);
            pango_layout_set_wrap(p.Layout, PANGO_WRAP_WORD_CHAR);
            SetAttributes(content, font, p);
            PangoRectangle logical;
            pango_layout_get_pixel_extents(p.Layout, nullptr, &logical);
            // A height of at least 1 keeps Top strictly rising for the search in PositionAt and
            // keeps the upper bound of its clamp from going negative.
            p.Height = std::max(logical.height, 1);
            top += p.Height;
            // TParagraphLayout has no destructor, so the local p releases nothing and the Layout
            // pointer ends up owned by the vector.
            Paragraphs.push_back(std::move(p));
            if (last)
                break;
            start = end + 1;
        }
        Height = top;
        Valid = true;
    }

    // The paragraph that holds a text position (a position at a break belongs to the paragraph
    // the break ends).
    const TParagraphLayout& ParagraphOf(size_t position) const {
        // Finds the first paragraph that starts after the position; the one before it is the
        // answer. With starts 0 and 3, position 2 (the break) gives the first and position 3 the
        // second.
        auto it = std::upper_bound(Paragraphs.begin(), Paragraphs.end(), position,
                                   [](size_t pos, const TParagraphLayout& p) { return pos < p.Start; });
        return it == Paragraphs.begin() ? Paragraphs.front() : *(it - 1);
    }

    // The caret's rectangle at a position, in document pixels.
    TRect CaretRect(size_t position) const {
        const TParagraphLayout& p = ParagraphOf(position);
        // Clamped to Length, the last index of ByteOf.
        const size_t unit = std::min(position - p.Start, p.Length);
        PangoRectangle strong;
        pango_layout_get_cursor_pos(p.Layout, p.ByteOf[unit], &strong, nullptr);
        const int x = PANGO_PIXELS(strong.x), y = p.Top + PANGO_PIXELS(strong.y);
        return Rect(x, y, x + 1, y + std::max(PANGO_PIXELS(strong.height), 1));
    }

    // The position nearest to a point in document pixels.
    size_t PositionAt(int x, int y, const std::u16string& text) const {
        // A point above or below the document is pulled to its first or last pixel row, so a drag
        // outside still gives a position.
        y = std::clamp(y, 0, std::max(Height - 1, 0));
        auto it = std::upper_bound(Paragraphs.begin(), Paragraphs.end(), y,
                                   [](int py, const TParagraphLayout& p) { return py < p.Top; });
        const TParagraphLayout& p = it == Paragraphs.begin() ? Paragraphs.front() : *(it - 1);
        int index = 0, trailing = 0;
        pango_layout_xy_to_index(p.Layout, x * PANGO_SCALE,
                                 std::clamp(y - p.Top, 0, p.Height - 1) * PANGO_SCALE, &index, &trailing);
        size_t unit = p.UnitOf(index, text);
        // Pango reports the start of the character group that was hit and, in trailing, how many
        // characters lie between it and the nearer edge. That count is in code points, so a
        // surrogate pair moves unit by 2.
        for (; trailing > 0 && unit < p.Length; --trailing)
            unit += IsHighSurrogate(text[p.Start + unit]) && unit + 1 < p.Length ? 2 : 1;
        return p.Start + unit;
    }

private:
    // The paragraph's UTF-8 text for pango: lone surrogates become U+FFFD and control characters
    // other than tabs blanks, so byte offsets stay exact.
    static std::string Utf8Of(const std::u16string& text, TParagraphLayout& p) {
        std::string utf8;
        p.ByteOf.assign(p.Length + 1, 0);
        for (size_t i = 0; i < p.Length;) {
            const char16_t c = text[p.Start + i];
            p.ByteOf[i] = static_cast<int>(utf8.size());
            if (IsHighSurrogate(c) && i + 1 < p.Length && IsLowSurrogate(text[p.Start + i + 1])) {
                // The halves carry ten bits each: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                const char32_t code =
                    0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[p.Start + i + 1] - 0xDC00);
                rtl::AppendCodePoint(utf8, code);
                // For "a", a surrogate pair and "b", ByteOf becomes {0, 1, 5, 5, 6}. UnitOf
                // depends on these offsets never falling.
                p.ByteOf[i + 1] = static_cast<int>(utf8.size());
                i += 2;
                continue;
            }
            if (IsHighSurrogate(c) || IsLowSurrogate(c))
                rtl::AppendCodePoint(utf8, 0xFFFD);
            else if (c < 0x20 && c != u'\t')
                utf8 += ' ';
            else
                rtl::AppendCodePoint(utf8, c);
            ++i;
        }
        p.ByteOf[p.Length] = static_cast<int>(utf8.size());
        return utf8;
    }

    // Neighbouring code units with the same format index form one run, whose attributes cover the
    // bytes from begin up to, but not including, end. The format of the paragraph break is not
    // covered here; Build uses it for the layout's own font.
    static void SetAttributes(const TRichText& content, const TFont& font, TParagraphLayout& p) {
        PangoAttrList* attrs = pango_attr_list_new();
        for (size_t i = 0; i < p.Length;) {
            const uint32_t index = content.FormatIndexAt(p.Start + i);
            size_t j = i + 1;
            while (j < p.Length && content.FormatIndexAt(p.Start + j) == index)
                ++j;
            const auto begin = static_cast<guint>(p.ByteOf[i]), end = static_cast<guint>(p.ByteOf[j]);
            // The list takes ownership of each attribute. The font attribute copies desc, which is
            // therefore still freed below.
            auto add = [&](PangoAttribute* attr) {
                attr->start_index = begin;
                attr->end_index = end;
                pango_attr_list_insert(attrs, attr);
            };
            const TRichTextFormat& format = content.Format(index);
            PangoFontDescription* desc = DescriptionOf(font, format);
            add(pango_attr_font_desc_new(desc));
            pango_font_description_free(desc);
            const TFontStyles style = font.Style() | format.Style;
            if (style & fsUnderline)
                add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (style & fsStrikeOut)
                add(pango_attr_strikethrough_new(TRUE));
            if (format.Color != clDefault) {
                const TColor rgb = ColorToRGB(format.Color);
                // Widens 8 bits to pango's 16: 255 * 257 = 65535.
                add(pango_attr_foreground_new(GetRValue(rgb) * 257, GetGValue(rgb) * 257,
                                              GetBValue(rgb) * 257));
            }
            i = j;
        }
        pango_layout_set_attributes(p.Layout, attrs);
        // The layout holds its own reference to the list.
        pango_attr_list_unref(attrs);
    }
};

// ---- TTextAttributes ----

TFontStyles TTextAttributes::Style() const {
    const TRichEdit& e = FEdit;
    // Without a selection this is the style the next typed text would take; with one it is the
    // style of its first character, even if the rest differs.
    if (e.SelBegin() == e.SelEnd())
        return e.FContent.Format(e.InsertFormat()).Style;
    return e.FContent.FormatAt(e.SelBegin()).Style;
}

void TTextAttributes::SetStyle(TFontStyles value) {
    TRichEdit& e = FEdit;
    TRichText& content = e.FContent;
    if (e.SelBegin() == e.SelEnd()) {
        // There is nothing to restyle, so the style is kept for the next typed text. SetSelection
        // drops it again when the caret moves.
        TRichTextFormat format = content.Format(e.InsertFormat());
        format.Style = value;
        e.FInsertFormat = content.IndexOf(format);
        e.FHasInsertFormat = true;
        return;
    }
    // Goes unit by unit so that only the style is replaced and each character keeps its font, size
    // and colour.
    for (size_t i = e.SelBegin(); i < e.SelEnd(); ++i) {
        TRichTextFormat format = content.FormatAt(i);
        format.Style = value;
        content.SetFormat(i, content.IndexOf(format));
    }
    // New styles can change widths and heights, but the text is the same, so FText needs no
    // rebuild through ContentChanged.
    e.FLayout->Valid = false;
    e.Invalidate();
}

// ---- TRichEditStrings ----

int TRichEditStrings::Count() const {
    const std::u16string& text = FEdit.FContent.Text();
    if (text.empty())
        return 0;
    // A final CR ends the last line and does not open another: "a\rb" and "a\rb\r" both count 2.
    const auto breaks = static_cast<int>(std::count(text.begin(), text.end(), u'\r'));
    return text.back() == u'\r' ? breaks : breaks + 1;
}

std::string TRichEditStrings::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EArgumentOutOfRangeException("List index out of bounds (" + std::to_string(index) + ")");
    const std::u16string& text = FEdit.FContent.Text();
    size_t start = 0;
    // The range check above guarantees that each of these searches finds a break, so npos + 1
    // cannot occur.
    for (int i = 0; i < index; ++i)
        start = text.find(u'\r', start) + 1;
    const size_t end = text.find(u'\r', start);
    return rtl::Utf16ToUtf8(
        std::u16string_view(text).substr(start, end == std::u16string::npos ? end : end - start));
}

// The text keeps its way of ending: "a\r" plus "b" gives "a\rb\r", while "a" plus "b" gives
// "a\rb". An empty text counts as ended, so the first line added gets a break after it.
int TRichEditStrings::Add(const std::string& value) {
    TRichText& content = FEdit.FContent;
    const std::u16string line = Paragraphs(value);
    if (content.Length() == 0 || content.Text().back() == u'\r') {
        content.Append(line, 0);
        content.Append(u"\r", 0);
    } else {
        content.Append(u"\r", 0);
        content.Append(line, 0);
    }
    // Comes after the appending, because SetSelection clamps to the current length.
    FEdit.SetSelection(content.Length(), content.Length());
    FEdit.ContentChanged();
    // The index of the last line, also when a value with line breaks has added several.
    return Count() - 1;
}

void TRichEditStrings::Clear() {
    FEdit.SetText("");
}

// The last line gets its CR LF as well, so a content of "a" reads as "a\r\n".
std::string TRichEditStrings::Text() const {
    const int count = Count();
    std::string out;
    for (int i = 0; i < count; ++i)
        out += Strings(i) + "\r\n";
    return out;
}

void TRichEditStrings::SetText(const std::string& value) {
    FEdit.SetText(value);
}

void TRichEditStrings::LoadFromFile(const std::string& fileName) {
    rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    LoadFromStream(stream);
}

void TRichEditStrings::LoadFromStream(rtl::TStream& stream) {
    FEdit.LoadBytes(stream.ReadRest());
}

// ---- TRichEdit ----

TRichEdit::TRichEdit(TComponent* owner)
    : TCustomControl(owner), FLines(*this), FSelAttributes(*this), FLayout(std::make_unique<TLayout>()),
      FBorderStyle(bsSingle) {
    SetBounds(0, 0, 185, 89);
    SetColor(clWindow);
    SetCursor(crIBeam);
    SetTabStop(true);
}

TRichEdit::~TRichEdit() = default;

const TClassInfo& TRichEdit::ClassInfo() const {
    using C = TRichEdit;
    using namespace props;
    static const TClassInfo info{
        "TRichEdit",
        &TCustomControl::ClassInfo(),
        {Enum("BorderStyle", "TBorderStyle",
              {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
              &C::BorderStyle, &C::SetBorderStyle, bsSingle),
         Boolean("PlainText", &C::PlainText, &C::SetPlainText, false),
         Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false),
         Enum("ScrollBars", "TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"},
              &C::ScrollBars, &C::SetScrollBars, ssNone)}};
    return info;
}

void TRichEdit::SetText(const std::string& value) {
    FContent.Clear();
    FContent.Append(Paragraphs(value), 0);
    // The old scroll offset and selection refer to the text that was just replaced.
    FScrollTop = 0;
    SetSelection(0, 0);
    ContentChanged();
}

void TRichEdit::LoadBytes(const std::string& bytes) {
    // With PlainText set, RTF source is loaded as literal text.
    if (!FPlainText && IsRtf(bytes)) {
        FContent = ReadRtf(bytes);
    } else {
        std::string_view text = bytes;
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        FContent.Clear();
        // Whether the bytes are valid UTF-8 decides how they are read. Byte 0xE9 between ASCII
        // letters is not, so the whole text is then decoded as code page 1252, where that byte is
        // an e with an acute accent.
        if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
            FContent.Append(Paragraphs(text), 0);
        else
            FContent.Append(Paragraphs(rtl::Utf16ToUtf8(DecodeCodePage(text, 1252))), 0);
    }
    FScrollTop = 0;
    SetSelection(0, 0);
    ContentChanged();
}

// Has to follow each change of the text before any geometry is asked for: the old layout's offsets
// and paragraph starts no longer fit the content.
void TRichEdit::ContentChanged() {
    FLayout->Valid = false;
    FText = WithCrLf(FContent.Text());
    Invalidate();
}

void TRichEdit::SetScrollBars(TScrollStyle value) {
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    Invalidate();
}

void TRichEdit::SetBorderStyle(TBorderStyle value) {
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    Invalidate();
}

// ---- selection ----

int TRichEdit::SelStart() const {
    // Positions and lengths count UTF-16 units with one unit to a break, although SelText writes
    // that break as CR LF. Offsets in SelText's result therefore differ.
    return static_cast<int>(SelBegin());
}

void TRichEdit::SetSelStart(int value) {
    const size_t p = static_cast<size_t>(std::max(value, 0));
    SetSelection(p, p);
}

int TRichEdit::SelLength() const {
    return static_cast<int>(SelEnd() - SelBegin());
}

void TRichEdit::SetSelLength(int value) {
    // Measured from the lower end of the selection; the caret ends up at its far end.
    const size_t start = SelBegin();
    SetSelection(start, start + static_cast<size_t>(std::max(value, 0)));
}

// Clamps both ends to the content, so the content has to be changed first. A style chosen for the
// next typed text belonged to the old caret position and is forgotten.
void TRichEdit::SetSelection(size_t anchor, size_t caret) {
    FAnchor = std::min(anchor, FContent.Length());
    FCaret = std::min(caret, FContent.Length());
    FHasInsertFormat = false;
    Invalidate();
}

std::string TRichEdit::SelText() const {
    return WithCrLf(std::u16string_view(FContent.Text()).substr(SelBegin(), SelEnd() - SelBegin()));
}

void TRichEdit::SetSelText(const std::string& value) {
    ReplaceSelection(Paragraphs(value));
}

void TRichEdit::SelectAll() {
    SetSelection(0, FContent.Length());
}

void TRichEdit::CopyToClipboard() {
    if (SelBegin() != SelEnd())
        Clipboard().SetAsText(SelText());
}

// Typing takes the format of the character before the caret; at the start of a paragraph, that
// of the character after it.
uint32_t TRichEdit::InsertFormat() const {
    if (FHasInsertFormat)
        return FInsertFormat;
    const size_t at = SelBegin();
    const std::u16string& text = FContent.Text();
    // After a break at the very end no character follows, so the break's own format is used: with
    // "a\r" and the caret at 2, that of unit 1.
    if (at > 0 && (text[at - 1] != u'\r' || at == text.size()))
        return FContent.FormatIndexAt(at - 1);
    if (at < text.size())
        return FContent.FormatIndexAt(at);
    return 0;
}

void TRichEdit::ReplaceSelection(std::u16string_view text) {
    // Read before the erase, which may remove the character it comes from, and before
    // SetSelection, which drops a chosen style.
    const uint32_t format = InsertFormat();
    const size_t start = SelBegin();
    FContent.Erase(start, SelEnd() - start);
    FContent.Insert(start, text, format);
    SetSelection(start + text.size(), start + text.size());
    // Has to come before ScrollToCaret, which would otherwise measure the caret in the layout of
    // the old text.
    ContentChanged();
    ScrollToCaret();
}

size_t TRichEdit::NextPosition(size_t position) const {
    const std::u16string& text = FContent.Text();
    if (position >= text.size())
        return text.size();
    // A surrogate pair is one step, so the caret does not stop between its halves; a paragraph
    // break is a single unit.
    if (IsHighSurrogate(text[position]) && position + 1 < text.size() && IsLowSurrogate(text[position + 1]))
        return position + 2;
    return position + 1;
}

size_t TRichEdit::PreviousPosition(size_t position) const {
    const std::u16string& text = FContent.Text();
    if (position == 0)
        return 0;
    position = std::min(position, text.size());
    // Looks at the two units before the position, the mirror image of NextPosition.
    if (position >= 2 && IsLowSurrogate(text[position - 1]) && IsHighSurrogate(text[position - 2]))
        return position - 2;
    return position - 1;
}

void TRichEdit::MoveCaret(size_t position, bool extend) {
    // Without extend the anchor moves along and the selection becomes empty; with it the anchor
    // stays and the selection reaches to the caret.
    SetSelection(extend ? FAnchor : position, position);
    ScrollToCaret();
}

// ---- geometry and scrolling ----

TRect TRichEdit::TextRect() const {
    const int frame = FBorderStyle == bsSingle ? 1 : 0;
    // With a client area of 185 by 89, a frame and a scroll bar, right is 168 and the text gets 3
    // to 166 across and 2 to 87 down. The std::max calls keep the rectangle from turning inside
    // out in a tiny control.
    const int right = ClientWidth() - frame - (HasScrollBar() ? ScrollBarWidth : 0);
    return Rect(frame + 2, frame + 1, std::max(right - 2, frame + 2),
                std::max(ClientHeight() - frame - 1, frame + 1));
}

TRect TRichEdit::ScrollBarRect() const {
    if (!HasScrollBar())
        return {};
    const int frame = FBorderStyle == bsSingle ? 1 : 0;
    return Rect(ClientWidth() - frame - ScrollBarWidth, frame, ClientWidth() - frame, ClientHeight() - frame);
}

TRect TRichEdit::ThumbRect() {
    const TRect track = ScrollBarRect();
    const int max = MaxScroll();
    if (track.IsEmpty() || max <= 0)
        return {};
    const int view = TextRect().Height();
    // The thumb takes the share of the track that the view has of the document. With a track of
    // 87, a view of 85 and max 255, the height is 87 * 85 / 340 = 21. At FScrollTop 255 the top
    // lies 66 below the track's, so the thumb ends exactly at the bottom. The minimum is capped at
    // the track's height because std::clamp needs ordered bounds.
    const int total = view + max;
    const int height =
        std::clamp(track.Height() * view / total, std::min(MinThumbHeight, track.Height()), track.Height());
    const int top = track.Top + static_cast<int>(int64_t(track.Height() - height) * FScrollTop / max);
    return Rect(track.Left, top, track.Right, top + height);
}

TRichEdit::TLayout& TRichEdit::Layout() {
    // The width depends on border, scroll bar and control size, none of which clears Valid, so it
    // is compared on each call.
    const int width = TextRect().Width();
    if (!FLayout->Valid || FLayout->Width != width) {
        FLayout->Build(FContent, Font(), width);
        // The new layout may be shorter than the old one, so the scroll offset is brought back
        // into range.
        FScrollTop = std::clamp(FScrollTop, 0, std::max(FLayout->Height - TextRect().Height(), 0));
    }
    return *FLayout;
}

int TRichEdit::MaxScroll() {
    return std::max(Layout().Height - TextRect().Height(), 0);
}

void TRichEdit::ScrollTo(int top) {
    top = std::clamp(top, 0, MaxScroll());
    if (top == FScrollTop)
        return;
    FScrollTop = top;
    Invalidate();
}

void TRichEdit::ScrollToCaret() {
    const TRect caret = Layout().CaretRect(FCaret);
    const int view = TextRect().Height();
    // Scrolls by the least amount that shows the caret: a caret from 200 to 215 in a view of 85 at
    // offset 0 leads to offset 130.
    if (caret.Top < FScrollTop)
        ScrollTo(caret.Top);
    else if (caret.Bottom > FScrollTop + view)
        ScrollTo(caret.Bottom - view);
}

// Sets the step for the wheel and for paging. It comes from the edit's own font, so lines
// formatted larger are taller than one step.
int TRichEdit::LineHeight() {
    TCanvas measure;
    measure.SetFont(Font());
    return std::max(measure.TextHeight("Wg"), 1);
}

size_t TRichEdit::PositionAt(int x, int y) {
    const TRect text = TextRect();
    return Layout().PositionAt(x - text.Left, y - text.Top + FScrollTop, FContent.Text());
}

size_t TRichEdit::VerticalTarget(bool down) {
    TLayout& layout = Layout();
    const TRect caret = layout.CaretRect(FCaret);
    // Probes the pixel row just beyond the caret's line, which finds the neighbouring line
    // whatever its height. Beyond the first or last line the caret stays. The x comes from the
    // present caret, so a column lost on a short line is not regained.
    const int y = down ? caret.Bottom : caret.Top - 1;
    if (y < 0 || y >= layout.Height)
        return FCaret;
    return layout.PositionAt(caret.Left, y, FContent.Text());
}

size_t TRichEdit::LineBoundary(bool end) {
    const TParagraphLayout& p = Layout().ParagraphOf(FCaret);
    int lineNumber = 0;
    // A paragraph may wrap into several lines; this finds the one that holds the caret.
    pango_layout_index_to_line_x(p.Layout, p.ByteOf[std::min(FCaret - p.Start, p.Length)], FALSE, &lineNumber,
                                 nullptr);
    const PangoLayoutLine* line = pango_layout_get_line_readonly(p.Layout, lineNumber);
    if (!line)
        return FCaret;
    if (!end)
        return p.Start + p.UnitOf(line->start_index, FContent.Text());
    // On a wrapped line this is also where the next line starts. If "ab cd" wraps after the blank,
    // after is 3, the first unit of the second line, so the result is 2.
    const size_t after = p.Start + p.UnitOf(line->start_index + line->length, FContent.Text());
    // A wrapped line ends before the character that starts the next one.
    return lineNumber + 1 < pango_layout_get_line_count(p.Layout) ? PreviousPosition(after) : after;
}

// ---- painting ----

void TRichEdit::Paint() {
    TCanvas& canvas = Canvas();
    TLayout& layout = Layout();
    const TRect text = TextRect();
    const int originY = text.Top - FScrollTop;
    canvas.SetFont(Font());
    canvas.Brush().SetStyle(bsSolid);

    // The selection's background, line by line.
    if (SelBegin() != SelEnd()) {
        // Painted before the text, which is then drawn over it.
        canvas.Brush().SetColor(clHighlight);
        for (const TParagraphLayout& p : layout.Paragraphs) {
            // Only the part of the selection inside this paragraph, without its break, so a
            // selected empty paragraph shows no background.
            const size_t from = std::max(SelBegin(), p.Start), to = std::min(SelEnd(), p.Start + p.Length);
            if (from >= to)
                continue;
            const int startByte = p.ByteOf[from - p.Start], endByte = p.ByteOf[to - p.Start];
            PangoLayoutIter* iter = pango_layout_get_iter(p.Layout);
            do {
                PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
                PangoRectangle extents;
                pango_layout_iter_get_line_extents(iter, nullptr, &extents);
                int* ranges = nullptr;
                int count = 0;
                // In text of mixed direction one selected stretch can fall into several pieces on
                // a line. The ranges come as pairs of start and end x in pango units, in an array
                // that has to be freed.
                pango_layout_line_get_x_ranges(line, startByte, endByte, &ranges, &count);
                const int top = originY + p.Top + PANGO_PIXELS(extents.y);
                const int bottom = top + PANGO_PIXELS(extents.height);
                for (int i = 0; i < count; ++i) {
                    const TRect r = Rect(text.Left + PANGO_PIXELS(ranges[2 * i]), top,
                                         text.Left + PANGO_PIXELS(ranges[2 * i + 1]), bottom);
                    // Clipped, so that a partly scrolled line does not colour the frame or the
                    // margins.
                    canvas.FillRect(IntersectRect(r, text));
                }
                g_free(ranges);
            } while (pango_layout_iter_next_line(iter));
            pango_layout_iter_free(iter);
        }
    }

    for (const TParagraphLayout& p : layout.Paragraphs) {
        const int top = originY + p.Top;
        // Paragraphs are ordered by Top, so nothing after this one can be visible.
        if (top >= text.Bottom)
            break;
        if (top + p.Height > text.Top)
            canvas.DrawTextLayout(text, text.Left, top, p.Layout);
    }

    if (Focused()) {
        TRect caret = layout.CaretRect(FCaret);
        caret.Offset(text.Left, originY);
        canvas.Brush().SetColor(Font().Color());
        canvas.FillRect(IntersectRect(caret, text));
    }

    if (HasScrollBar()) {
        // The bar is drawn in shades between the edit's own colours, so it follows them (a dark
        // edit gets a dark bar).
        canvas.Brush().SetColor(Shade(Color(), Font().Color(), TrackShade));
        canvas.FillRect(ScrollBarRect());
        const TRect thumb = ThumbRect();
        if (!thumb.IsEmpty()) {
            canvas.Brush().SetColor(Shade(Color(), Font().Color(), ThumbShade));
            // Painted 3 pixels narrower on each side than the rectangle MouseDown tests, so the
            // thumb can be grabbed a little beside its drawn shape.
            canvas.FillRect(Rect(thumb.Left + 3, thumb.Top + 1, thumb.Right - 3, thumb.Bottom - 1));
        }
    }
    if (FBorderStyle == bsSingle) {
        canvas.Brush().SetColor(clBtnShadow);
        canvas.FrameRect(Rect(0, 0, ClientWidth(), ClientHeight()));
    }
}

// ---- input ----

void TRichEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_GETDLGCODE:
        // A read-only text leaves Enter and Escape to the dialog.
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FReadOnly ? 0 : DLGC_WANTALLKEYS);
        return;
    case CM_FONTCHANGED:
        // A new font can leave the width as it was, so Layout() would not notice the change by
        // itself.
        FLayout->Valid = false;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The caret is painted only while the control has the focus.
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

void TRichEdit::KeyDown(uint16_t& key, TShiftState shift) {
    // The key is passed by reference, so the switch below acts on what the base class leaves in
    // it.
    TCustomControl::KeyDown(key, shift);
    const bool extend = shift.Contains(ssShift), ctrl = shift.Contains(ssCtrl);
    const bool selected = SelBegin() != SelEnd();
    switch (key) {
    case VK_LEFT:
        // With a selection and no Shift, the arrow goes to the selection's edge and not one
        // character further.
        MoveCaret(selected && !extend ? SelBegin() : PreviousPosition(FCaret), extend);
        break;
    case VK_RIGHT:
        MoveCaret(selected && !extend ? SelEnd() : NextPosition(FCaret), extend);
        break;
    case VK_UP:
    case VK_DOWN:
        MoveCaret(VerticalTarget(key == VK_DOWN), extend);
        break;
    case VK_HOME:
        MoveCaret(ctrl ? 0 : LineBoundary(false), extend);
        break;
    case VK_END:
        MoveCaret(ctrl ? FContent.Length() : LineBoundary(true), extend);
        break;
    case VK_DELETE:
        if (FReadOnly)
            return;
        // Stretches the selection over the next character for ReplaceSelection to erase; at the
        // end of the text it stays empty and nothing is removed.
        if (!selected)
            FAnchor = NextPosition(FCaret);
        ReplaceSelection(u"");
        break;
    case 'A':
        if (!ctrl)
            return;
        SelectAll();
        break;
    case 'C':
    case VK_INSERT:
        if (!ctrl)
            return;
        CopyToClipboard();
        break;
    default:
        return;
    }
    // Marks the key as used; keys not handled here have returned earlier with their code intact.
    key = 0;
}

void TRichEdit::KeyPress(std::string& key) {
    TCustomControl::KeyPress(key);
    if (key.empty())
        return;
    // Unsigned, because the first byte of a multi-byte UTF-8 character, such as 0xC3, would be
    // negative where char is signed and fail the test for printable text.
    const auto first = static_cast<unsigned char>(key[0]);
    if (FReadOnly) {
        key.clear();
        return;
    }
    if (key == "\b") {
        // Backspace stretches an empty selection back over the previous character, as Delete does
        // forward.
        if (SelBegin() == SelEnd())
            FAnchor = PreviousPosition(FCaret);
        ReplaceSelection(u"");
    } else if (key == "\r") {
        ReplaceSelection(u"\r");
    } else if (first >= 0x20 && first != 0x7F) {
        ReplaceSelection(rtl::Utf8ToUtf16(key));
    } else {
        // Other control characters, such as Tab and Escape, are left in key for the caller.
        return;
    }
    key.clear();
}

void TRichEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    if (ScrollBarRect().Contains({x, y})) {
        const TRect thumb = ThumbRect();
        if (thumb.IsEmpty())
            return;
        if (thumb.Contains({x, y})) {
            FDraggingThumb = true;
            // Remembers where in the thumb the mouse took hold, so that the thumb does not jump
            // when the drag starts.
            FThumbGrip = y - thumb.Top;
        } else {
            // One line less than the view, so that a line of the old page stays in sight; ScrollTo
            // clamps the result.
            const int page = std::max(TextRect().Height() - LineHeight(), 1);
            ScrollTo(y < thumb.Top ? FScrollTop - page : FScrollTop + page);
        }
        return;
    }
    MoveCaret(PositionAt(x, y), shift.Contains(ssShift));
    FSelecting = true;
}

void TRichEdit::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (FDraggingThumb) {
        const TRect track = ScrollBarRect(), thumb = ThumbRect();
        // The reverse of ThumbRect's calculation: with range 66 and a largest offset of 255,
        // moving the thumb 33 pixels from the top gives 33 * 255 / 66 = 127. A thumb that fills
        // the track leaves range 0, which must not be divided by.
        const int range = track.Height() - thumb.Height();
        if (range > 0)
            ScrollTo(static_cast<int>(int64_t(y - FThumbGrip - track.Top) * MaxScroll() / range));
    } else if (FSelecting) {
        // MoveCaret also scrolls, so dragging past the upper or lower edge moves the text with
        // each mouse move.
        MoveCaret(PositionAt(x, y), true);
    }
}

void TRichEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        FSelecting = false;
        FDraggingThumb = false;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TRichEdit::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // Only a text that fits the view leaves the wheel unhandled; at the top or bottom of a longer
    // one it still counts as used.
    if (MaxScroll() == 0)
        return false;
    // A positive delta scrolls up. With 3 lines of 15 pixels, a notch of 120 moves 45 pixels;
    // dividing last lets a partial delta of 40 still move 15.
    ScrollTo(FScrollTop - wheelDelta * Mouse.WheelScrollLines() * LineHeight() / 120);
    return true;
}

} // namespace vcl
