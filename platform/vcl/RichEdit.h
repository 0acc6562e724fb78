#pragma once
// TRichEdit: a multi-line edit of rich text. It loads RTF documents (and plain text), shows them
// word-wrapped to its width in styled runs on its Color, scrolls with an optional vertical scroll
// bar and the wheel, and edits plain text: caret, typing, selection by mouse and keyboard, select
// all and copy. Positions (SelStart, SelLength) count UTF-16 code units, a paragraph break as
// one; Text and Lines give paragraphs separated by CR LF.

#include "platform/rtl/Streams.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/RtfReader.h"

#include <algorithm>
#include <memory>
#include <string>

namespace vcl {

enum class TFormBorderStyle;
// The edit's frame: bsNone or bsSingle (Forms.h).
using TBorderStyle = TFormBorderStyle;

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
using enum TScrollStyle;

class TRichEdit;

// The character format of the selection: reading gives the format of its first character (of the
// insertion point when nothing is selected); writing changes every selected character, or the
// format that typing uses next when nothing is selected.
class TTextAttributes {
public:
    TFontStyles Style() const;
    void SetStyle(TFontStyles value);

private:
    friend class TRichEdit;
    explicit TTextAttributes(TRichEdit& edit) : FEdit(edit) {}
    TRichEdit& FEdit;
};

// The edit's text as lines (paragraphs). Text ends every line with CR LF, as string lists do.
class TRichEditStrings {
public:
    int Count() const;
    // Raises rtl::EArgumentOutOfRangeException outside 0..Count-1.
    std::string Strings(int index) const;
    std::string operator[](int index) const { return Strings(index); }
    // Appends a line in the control's font; returns its index.
    int Add(const std::string& value);
    void Clear();
    std::string Text() const;
    // Plain text; CR LF, LF and CR break lines.
    void SetText(const std::string& value);
    // RTF when the bytes are an RTF document (and the edit is not PlainText), else plain text
    // (UTF-8; bytes that are not UTF-8 are read as code page 1252). Raises EFOpenError for a file
    // that cannot be opened and ERtfError for a document the reader refuses; the text is kept then.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(rtl::TStream& stream);

private:
    friend class TRichEdit;
    explicit TRichEditStrings(TRichEdit& edit) : FEdit(edit) {}
    TRichEdit& FEdit;
};

class TRichEdit : public TCustomControl {
public:
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;
    const TClassInfo& ClassInfo() const override;

    TRichEditStrings& Lines() { return FLines; }
    // Replaces the content with plain text in the control's font (Text() gives it back with CR LF).
    void SetText(const std::string& value) override;
    void Clear() { SetText(""); }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // On: loading never interprets RTF.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool value) { FPlainText = value; }
    // ssVertical and ssBoth show a vertical scroll bar, drawn in shades between Color and the
    // font's colour; the text always wraps, so there is no horizontal one.
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    // The selection, in UTF-16 code units; setting SelStart empties the selection, SelLength
    // extends it from SelStart. Values are clamped to the text.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    // The selected text (CR LF between paragraphs); setting it replaces the selection (read-only
    // or not) with plain text in the insertion format.
    std::string SelText() const;
    void SetSelText(const std::string& value);
    TTextAttributes& SelAttributes() { return FSelAttributes; }
    void SelectAll();
    void CopyToClipboard();

    // How far the text is scrolled up, in pixels.
    int ScrollTop() const { return FScrollTop; }
    // The rich text shown (for callers that need the formats).
    const TRichText& Content() const { return FContent; }

    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

protected:
    void Paint() override;
    void Dispatch(TMessage& message) override;

private:
    friend class TTextAttributes;
    friend class TRichEditStrings;
    struct TLayout;

    // Content changes: the layout is rebuilt and Text follows.
    void ContentChanged();
    void LoadBytes(const std::string& bytes);
    void ReplaceSelection(std::u16string_view text);
    void SetSelection(size_t anchor, size_t caret);
    size_t SelBegin() const { return std::min(FAnchor, FCaret); }
    size_t SelEnd() const { return std::max(FAnchor, FCaret); }
    uint32_t InsertFormat() const;

    // Geometry: the area the text is drawn in and the scroll bar's track, in client coordinates.
    TRect TextRect() const;
    TRect ScrollBarRect() const;
    TRect ThumbRect();
    bool HasScrollBar() const { return FScrollBars == ssVertical || FScrollBars == ssBoth; }
    TLayout& Layout();
    int MaxScroll();
    void ScrollTo(int top);
    void ScrollToCaret();
    int LineHeight();
    // The text position nearest to a client point.
    size_t PositionAt(int x, int y);
    // Moves the caret (extend: the selection's anchor stays).
    void MoveCaret(size_t position, bool extend);
    size_t VerticalTarget(bool down);
    size_t LineBoundary(bool end);
    size_t NextPosition(size_t position) const;
    size_t PreviousPosition(size_t position) const;

    TRichEditStrings FLines;
    TTextAttributes FSelAttributes;
    TRichText FContent;
    std::unique_ptr<TLayout> FLayout;
    bool FReadOnly = false;
    bool FPlainText = false;
    TScrollStyle FScrollBars = ssNone;
    TBorderStyle FBorderStyle;
    size_t FAnchor = 0, FCaret = 0;
    // The format typing uses when set through SelAttributes on an empty selection.
    bool FHasInsertFormat = false;
    uint32_t FInsertFormat = 0;
    int FScrollTop = 0;
    bool FSelecting = false;
    bool FDraggingThumb = false;
    int FThumbGrip = 0;
};

} // namespace vcl
