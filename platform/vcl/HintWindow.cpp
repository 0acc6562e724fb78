/*
 * Measures, shows and paints one hint text in a tooltip window. CalcHintRect and Paint have to
 * agree on font, wrapping flags and margins, or the text would wrap differently from the size the
 * window was given.
 */
#include "platform/vcl/HintWindow.h"

#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

namespace vcl {

THintWindowClass HintWindowClass = [] { return Make<THintWindow>(); };

THintWindow::THintWindow(TComponent* owner) : TCustomForm(owner) {
    SetWindowKind(backend::TWindowKind::ToolTip);
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetColor(clInfoBk);
    Font().SetColor(clInfoText);
}

const TClassInfo& THintWindow::ClassInfo() const {
    static const TClassInfo info{"THintWindow", &TCustomForm::ClassInfo(), {}};
    return info;
}

void THintWindow::CreateParams(TCreateParams& params) {
    TCustomForm::CreateParams(params);
    params.Style |= WS_BORDER;
    params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    params.WndParent = nullptr;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void*) {
    TRect r = Rect(0, 0, MaxWidth, 0);
    TCanvas measure;
    measure.SetFont(Font());
    // With tfCalcRect the call draws nothing and fits r to the wrapped text. A text of 60 by 15
    // pixels then gives a window of 64 by 17.
    measure.TextRect(r, AHint, tfCalcRect | tfLeft | tfWordBreak | tfNoPrefix);
    r.Right += 4;
    r.Bottom += 2;
    return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
    SetText(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    ShowNoActivate();
    BringToFront();
    Invalidate();
}

void THintWindow::Paint() {
    TCustomForm::Paint();
    // Takes the margins off again: a width of 64 leaves 2 to 62, the 60 pixels measured.
    TRect r = Rect(2, 1, Width() - 2, Height() - 1);
    Canvas().SetFont(Font());
    Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    Canvas().TextRect(r, Text(), tfLeft | tfWordBreak | tfNoPrefix);
}

} // namespace vcl
