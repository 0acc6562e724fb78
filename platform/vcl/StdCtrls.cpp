/*
 * Draws a text label and fits its bounds to the text. Setters ignore an unchanged value; the
 * others store it and repaint, and those that can alter the text's extent call AdjustSize first.
 * DoAutoSize and Paint both take their format from TextFlags, so measuring and drawing agree on
 * wrapping and on the accelerator mark.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/TypInfo.h"

namespace vcl {

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 65, 17);
    FAutoSize = true;
    AdjustSize();
}

const TClassInfo& TLabel::ClassInfo() const {
    using C = TLabel;
    using namespace props;
    // Built on the first call and shared by all labels. The name lists must follow the order of
    // the enumerators, because streaming uses a value as an index into them: taCenter is 2 and is
    // written as "taCenter". The defaults must match a newly constructed label, since a value
    // equal to its default is left out of a stream.
    static const TClassInfo info{
        "TLabel",
        &TGraphicControl::ClassInfo(),
        {Enum("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &C::Alignment,
              &C::SetAlignment, taLeftJustify),
         Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true),
         Enum("Layout", "TTextLayout", {"tlTop", "tlCenter", "tlBottom"}, &C::Layout, &C::SetLayout, tlTop),
         Boolean("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, true),
         Boolean("Transparent", &C::Transparent, &C::SetTransparent, false),
         Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, false)}};
    return info;
}

void TLabel::SetAlignment(TAlignment value) {
    if (value == FAlignment)
        return;
    FAlignment = value;
    // The text's extent does not depend on the alignment, so a repaint is enough.
    Invalidate();
}

void TLabel::SetLayout(TTextLayout value) {
    if (value == FLayout)
        return;
    FLayout = value;
    Invalidate();
}

void TLabel::SetWordWrap(bool value) {
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    AdjustSize();
    Invalidate();
}

void TLabel::SetTransparent(bool value) {
    if (value == FTransparent)
        return;
    FTransparent = value;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
    if (value == FShowAccelChar)
        return;
    FShowAccelChar = value;
    AdjustSize();
    Invalidate();
}

TTextFormat TLabel::TextFlags() const {
    TTextFormat flags = tfExpandTabs;
    if (FWordWrap)
        flags |= tfWordBreak;
    if (!FShowAccelChar)
        flags |= tfNoPrefix;
    return flags;
}

void TLabel::DoAutoSize() {
    TCanvas& canvas = Canvas();
    canvas.SetFont(Font());
    // An empty caption still measures one line, so the label keeps a line's height.
    std::string text = Caption();
    // With accelerators on, a lone "&" marks nothing and shows nothing, so it needs the space as
    // much as an empty caption.
    if (text.empty() || (FShowAccelChar && text == "&"))
        text += ' ';
    TRect r = Rect(0, 0, Width(), Height());
    canvas.TextRect(r, text, TextFlags() | tfCalcRect);
    // A wrapped label keeps its width; taking the measured one would narrow it to its longest
    // line.
    const int width = FWordWrap ? Width() : r.Width();
    const TAlign align = Align();
    const bool freeWidth = align == alNone || align == alLeft || align == alRight;
    const bool freeHeight = align == alNone || align == alTop || align == alBottom;
    const int newWidth = freeWidth ? width : Width();
    const int newHeight = freeHeight ? r.Height() : Height();
    // With Left 100, Width 65 and a new width of 40, left becomes 125 and the right edge stays at
    // 165.
    const int left = FAlignment == taRightJustify && freeWidth ? Left() + Width() - newWidth : Left();
    SetBounds(left, Top(), newWidth, newHeight);
}

void TLabel::Dispatch(TMessage& message) {
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED)
        AdjustSize();
    TGraphicControl::Dispatch(message);
}

void TLabel::Paint() {
    TCanvas& canvas = Canvas();
    const TRect client = Rect(0, 0, Width(), Height());
    if (!FTransparent) {
        canvas.Brush().SetColor(Color());
        canvas.Brush().SetStyle(bsSolid);
        canvas.FillRect(client);
    }
    if (Caption().empty())
        return;
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    if (!IsEnabledInTree())
        canvas.Font().SetColor(clGrayText);
    TTextFormat flags = TextFlags();
    flags |= FAlignment == taCenter ? tfCenter : FAlignment == taRightJustify ? tfRight : tfLeft;
    TRect r = client;
    // Only the top edge moves. With a height of 40 and text 16 high, free is 24: tlCenter starts
    // at 12, tlBottom at 24. Text taller than the label makes free negative and starts above it.
    if (FLayout != tlTop) {
        TRect calc = client;
        canvas.TextRect(calc, Caption(), flags | tfCalcRect);
        const int free = client.Height() - calc.Height();
        r.Top += FLayout == tlBottom ? free : free / 2;
    }
    canvas.TextRect(r, Caption(), flags);
}

} // namespace vcl
