/*
 * Shows a text in a tool-tip window and takes it away again with a timer. Show restarts the timer,
 * picks the theme's colours, measures the text and places the window; the tick ends in Hide when
 * auto-hiding is on.
 */
#include "design/controls/Lumo.Hint.h"

#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.ToolTip.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/graphics/Font.h"

#include <algorithm>

namespace Lumo {

FXHintPopup::FXHintPopup() {
    FHintClass = vcl::Make<FXCustomTooltip>();
    FAutoHideTimer = std::make_unique<vcl::TTimer>(nullptr);
    FAutoHideTimer->SetEnabled(false);
    FAutoHideTimer->SetOnTimer([this](vcl::TObject*) { TimerTick(); });
}

FXHintPopup::~FXHintPopup() {
    // The timer goes before the window, because its tick reaches the window through Hide.
    FAutoHideTimer->SetEnabled(false);
    FAutoHideTimer.reset();
    FHintClass.reset();
}

vcl::TFont& FXHintPopup::Font() const {
    return FHintClass->Font();
}

bool FXHintPopup::AutoHidePending() const {
    return FAutoHideTimer->Enabled();
}

void FXHintPopup::SetAutoHide(bool Value) {
    FAutoHide = Value;
    if (Value && FIsVisible)
        FAutoHideTimer->SetEnabled(true);
}

void FXHintPopup::Show() {
    // Switching the timer off and on makes a repeated Show wait the full duration again.
    FAutoHideTimer->SetEnabled(false);
    // A timer interval of 0 never fires: the shortest wait instead.
    FAutoHideTimer->SetInterval(uint32_t(std::max(1, FDuration)));
    FAutoHideTimer->SetEnabled(FAutoHide);

    const bool dark = GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
    const FXCompleteColorSets& colors = ToolTipColors();
    FHintClass->BackColor = dark ? colors.GetDarkBackGround() : colors.GetLightBackGround();
    FHintClass->BorderColor = dark ? colors.GetDarkBackGroundInterior() : colors.GetLightBackGroundInterior();

    FIsVisible = true;
    vcl::TRect r = FHintClass->CalcHintRect(std::max(1, FMaxWidth), FText, nullptr);
    r.Offset(FPosition.X, FPosition.Y);
    // Moves the bubble back by half its size: 100 by 20 pixels placed at (300, 200) starts at
    // (250, 190).
    if (FCenterToPosition)
        r.Offset(-r.Width() / 2, -r.Height() / 2);
    FHintClass->ActivateHint(r, FText);
}

void FXHintPopup::ShowAtPoint(vcl::TPoint APoint) {
    FPosition = APoint;
    Show();
}

void FXHintPopup::Hide() {
    FIsVisible = false;
    FHintClass->ReleaseHandle();
}

void FXHintPopup::TimerTick() {
    // Switching AutoHide off leaves a running timer counting, so the tick asks again and lets the
    // bubble stay.
    if (FAutoHide)
        Hide();
    // One tick per Show: the timer would otherwise repeat.
    FAutoHideTimer->SetEnabled(false);
}

} // namespace Lumo
