/*
 * Implements the themed base form and the main-window, dialog and pop-up forms built on it.
 * AfterConstruction calls the virtual InitializeForm, where a derived form adds its settings
 * around the base set-up, which ends in a full UpdateTheme. Window messages enter through
 * Dispatch, which consults hooks such as CanMoveTo that the derived forms override. A modal dialog
 * switches on its parent's dimming overlay for the length of its modal loop, and the parent
 * remembers the focused control until the overlay goes. Flags such as FSmokeEffect,
 * FTitlebarInitialized and FCanMoveParent tie these paths together.
 */
#include "design/core/Lumo.Forms.h"

#include "design/core/Lumo.Animation.Main.h"
#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.ScreenFit.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.TitlebarPanel.h"
#include "design/core/Lumo.ToolTip.h"
#include "design/core/Lumo.Utilities.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Font.h"

namespace Lumo {

using vcl::TPoint;
using vcl::TRect;

namespace {

// Blend values out of 255: 150 makes the overlay about 59 percent opaque, 251 leaves a form about
// 98 percent opaque.
constexpr uint8_t SmokeAlpha = 150;
constexpr uint8_t MicaAlpha = 251;

// Without a theme manager the theme counts as light.
bool DarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

void BroadcastToChildren(vcl::TWinControl& Control, uint32_t Msg) {
    vcl::TMessage message{Msg, 0, 0, 0};
    Control.Broadcast(message);
}

} // namespace

// ---- FXCustomForm ----

FXCustomForm::FXCustomForm(vcl::TComponent* AOwner)
    : vcl::TForm(AOwner), FCustomColors(std::make_unique<FXColorSets>(this)),
      FDrawColors(GlobalThemeManager
                      ? std::make_unique<FXColorSet>(GlobalThemeManager->SystemColorSet, DarkTheme())
                      : std::make_unique<FXColorSet>()) {}

// The overlay is made without an owner, so no other component frees it and the form has to.
FXCustomForm::~FXCustomForm() {
    if (FSmoke)
        vcl::Free(FSmoke);
}

const vcl::TClassInfo& FXCustomForm::ClassInfo() const {
    using C = FXCustomForm;
    // The table is built once and shared. Enumeration names stand in the order of their values,
    // and the two events are published by name and type without accessors.
    static const vcl::TClassInfo info{
        "FXCustomForm",
        &vcl::TForm::ClassInfo(),
        {vcl::props::Boolean("WindowUpdateLocked", &C::GetWindowUpdateLocked, &C::SetWindowUpdateLocked),
         vcl::props::Boolean("MicaEffect", &C::GetMicaEffect, &C::SetMicaEffect),
         vcl::props::Boolean("SmokeEffect", &C::GetSmokeEffect, &C::SetSmokeEffect),
         vcl::props::Boolean("AllowThemeChangeAnimation", &C::GetAllowThemeChangeAnimation,
                             &C::SetAllowThemeChangeAnimation),
         vcl::props::Enum("Backdrop", "FXFormBackdropType", {"Automatic", "None", "Mica", "Acrylic"},
                          &C::GetBackdrop, &C::SetBackdrop),
         vcl::props::Enum("BackgroundColor", "FXBackgroundColor", {"Background", "Content"},
                          &C::GetBackgroundColor, &C::SetBackgroundColor),
         vcl::props::Boolean("DisableTitlebarAlign", &C::GetDisableTitlebarAlign,
                             &C::SetDisableTitlebarAlign),
         vcl::props::Boolean("DisableCustomTitlebar", &C::GetDisableCustomTitlebar,
                             &C::SetDisableCustomTitlebar),
         vcl::props::Boolean("ManualCustomTitleBar", &C::GetManualCustomTitleBar,
                             &C::SetManualCustomTitleBar),
         vcl::props::Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::GetCustomColors),
         vcl::props::Object<C, FXRoundEllipseSettings>("CornerPreferenceCustomized", "FXRoundEllipseSettings",
                                                       &C::GetCornerPreferenceCustomized),
         vcl::props::Event("OnThemeChange", "FXThemeChange"),
         vcl::props::Event("OnMove", "FXFormProcedure")}};
    return info;
}

// The set-up is called from here because a constructor would not reach the InitializeForm of a
// derived class. It runs before the base call, so the form is already themed when the base
// finishes the construction.
void FXCustomForm::AfterConstruction() {
    InitializeForm();
    vcl::TForm::AfterConstruction();
}

// Builds the parts the other methods rely on: the overlay, the corner settings and the title-bar
// panel. The flags are set back to their defaults, so values assigned before this call are lost,
// while an existing overlay and existing corner settings are kept.
void FXCustomForm::InitializeForm() {
    FDisableTitlebarAlign = false;
    FDisableCustomTitlebar = false;
    if (GlobalThemeManager) {
        Font().SetName(GlobalThemeManager->GetFormFont());
        Font().SetHeight(GlobalThemeManager->GetFormFontHeight());
    }
    // A form that already uses alpha blending, or has a blend value other than 255, keeps its own
    // look.
    if (!AlphaBlend() && AlphaBlendValue() == 255)
        SetMicaEffect(true);

    // The overlay that dims the client area: a child form covering it (drawn in this form's
    // window, moving with it, without a task-bar entry) that never closes while on.
    if (!FSmoke) {
        // Released from its smart pointer and held as a plain pointer; the destructor frees it.
        FSmoke = vcl::Make<vcl::TForm>().release();
        FSmoke->SetPosition(vcl::poDesigned);
        FSmoke->SetWindowState(vcl::wsMaximized);
        FSmoke->SetParent(this);
        FSmoke->SetBorderStyle(vcl::bsNone);
        FSmoke->SetText("");
        FSmoke->SetBorderIcons({});
        // Refuses to close while the effect is on, so the overlay cannot be closed away from under
        // a modal dialog.
        FSmoke->OnCloseQuery = [this](vcl::TObject*, bool& canClose) { canClose = !FSmokeEffect; };
        FSmoke->SetAlphaBlend(true);
        FSmoke->SetAlphaBlendValue(SmokeAlpha);
        FSmoke->SetColor(vcl::clBlack);
    }

    FAllowThemeChangeAnim = false;
    FCornerPreference = 0;
    if (!FCornerPreferenceCustomized) {
        FCornerPreferenceCustomized = std::make_unique<FXRoundEllipseSettings>(this);
        // A change of the radii reaches the window at once, provided the custom corner preference
        // is selected.
        FCornerPreferenceCustomized->OnChange = [this](vcl::TObject*) { ApplyCornerPreference(); };
    }

    FTitlebarInitialized = false;
    // Below version 6.0 there is no custom title bar, and the flag set in the other branch makes
    // DoShow skip its set-up.
    if (GetWindowsVersion() >= 6.0f) {
        FEnableTitlebar = true;
        // A title-bar panel placed on the form by its builder, else a themed one of our own.
        TTlCtrl = nullptr;
        for (vcl::TControl* child : ControlList())
            if (auto* panel = dynamic_cast<vcl::TCustomTitleBarPanel*>(child)) {
                // The first panel found is used; further ones are left alone.
                TTlCtrl = panel;
                break;
            }
        if (!TTlCtrl) {
            TTlCtrl = vcl::Create<FXTitleBarPanel>(this);
            TTlCtrl->SetParent(this);
        }
        // Asks for a notice when the panel is freed, which lets Notification clear the pointer.
        TTlCtrl->FreeNotification(this);
        // A control that was already assigned to the title bar stays in use, even if it is not the
        // panel found above.
        if (!CustomTitleBar().Control)
            CustomTitleBar().Control = TTlCtrl;
        TTlCtrl->SetVisible(!FDisableCustomTitlebar);
    } else {
        FEnableTitlebar = false;
        FTitlebarInitialized = true;
    }
    // Remembered so that SetDisableCustomTitlebar can put this value back when the custom title
    // bar is turned off.
    FPostTitlebarEnableTransparentValue = TransparentColor();
    SetTitleBarEnabled(!FDisableCustomTitlebar);

    // Comes last, because it colours the title bar and every owned component made above.
    UpdateTheme(true);
}

// The title bar is changed by writing its fields; TitleBarChanged follows once they are set, as it
// does in DoShow and in the pop-up's set-up.
void FXCustomForm::SetTitleBarEnabled(bool Value) {
    CustomTitleBar().Enabled = Value;
    TitleBarChanged();
}

bool FXCustomForm::IsResizable() const {
    return BorderStyle() == vcl::bsSizeable || BorderStyle() == vcl::bsSizeToolWin;
}

// Gives 0 where no custom title bar is available, so callers can subtract the result without a
// test of their own.
int FXCustomForm::GetTitlebarHeight() const {
    return FEnableTitlebar ? vcl::TCustomTitleBarPanel::TitleBarInset(*this) : 0;
}

// A new alignment is needed, because AdjustClientRect takes the flag into account when the
// controls are laid out.
void FXCustomForm::SetDisableTitlebarAlign(bool Value) {
    if (Value == FDisableTitlebarAlign)
        return;
    FDisableTitlebarAlign = Value;
    Realign();
}

// Takes the title bar's inset off the top again: with an inset of 32, a top of 32 becomes 0.
void FXCustomForm::AdjustClientRect(TRect& Rect) const {
    vcl::TForm::AdjustClientRect(Rect);
    // The aligned controls may take the title bar's place.
    if (FDisableTitlebarAlign)
        Rect.Top -= vcl::TCustomTitleBarPanel::TitleBarInset(*this);
}

// Clears the plain pointers to components that are being freed. The notices arrive because
// InitializeForm and SetPreSmokeFocus register for them; without this, a later show or a removal
// of the overlay would use a dead control.
void FXCustomForm::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TForm::Notification(AComponent, Operation);
    if (Operation == vcl::opRemove && AComponent == TTlCtrl)
        TTlCtrl = nullptr;
    if (Operation == vcl::opRemove && AComponent == FPreSmokeFocus)
        FPreSmokeFocus = nullptr;
}

void FXCustomForm::SetBoundsRect(const TRect& Bounds) {
    SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
}

namespace {

// Freezes a form's drawing for a scope: what it paints meanwhile reaches the screen at once.
class TDrawingFreeze {
public:
    explicit TDrawingFreeze(vcl::TCustomForm& Form) : FForm(Form) { FForm.LockDrawing(); }
    ~TDrawingFreeze() { FForm.UnlockDrawing(); }
    // A copy would unlock the drawing a second time for a single lock.
    TDrawingFreeze(const TDrawingFreeze&) = delete;
    TDrawingFreeze& operator=(const TDrawingFreeze&) = delete;

private:
    vcl::TCustomForm& FForm;
};

} // namespace

// Chooses the colours, applies them to the frame, title bar, hints and components, and reports the
// change last. Enabled custom colours win over the theme manager's; with neither, the form keeps
// its present colours. UpdateChildren decides whether the owned components follow.
void FXCustomForm::UpdateTheme(bool UpdateChildren) {
    TDrawingFreeze freeze(*this);
    FXThemePass pass; // ends before the freeze: the controls draw once, then the window shows them
    const bool dark = DarkTheme();
    // The same kind is used for custom and system colours, so BackgroundColor has its effect in
    // both cases.
    const FXColorKind backKind =
        FBackground == FXBackgroundColor::Content ? FXColorKind::BackGroundInterior : FXColorKind::BackGround;
    TColor background, foreground;
    if (FCustomColors->GetEnabled()) {
        background = GetThemeColor(*FCustomColors, backKind);
        foreground = GetThemeColor(*FCustomColors, FXColorKind::ForeGround);
    } else if (GlobalThemeManager) {
        background = GetThemeColor(GlobalThemeManager->SystemColor, backKind);
        foreground = GetThemeColor(GlobalThemeManager->SystemColor, FXColorKind::ForeGround);
    } else {
        background = Color();
        foreground = Font().Color();
    }
    FDrawColors->SetBackGround(background);
    FDrawColors->SetForeGround(foreground);

    // The window manager's frame (where the form keeps one) follows the theme.
    SetDarkFrame(dark);

    // Compares with the target of the last pass and not with the present colour, which may be a
    // step of an unfinished fade. An unchanged background is reported as Redraw, a new one as
    // AppTheme.
    const TColor previous = FDestColor;
    const FXThemeType kind = previous == background ? FXThemeType::Redraw : FXThemeType::AppTheme;
    // The hint class is one setting for the whole application, so each form's pass writes the same
    // choice, taken from the theme manager.
    if (dark)
        vcl::HintWindowClass = [] {
            return vcl::TOwned<vcl::THintWindow>(vcl::Make<FXDarkTooltip>().release());
        };
    else
        vcl::HintWindowClass = [] {
            return vcl::TOwned<vcl::THintWindow>(vcl::Make<FXLightTooltip>().release());
        };
    // Written after the old value was saved in previous, since the fade below needs both ends.
    FDestColor = background;

    // InitializeForm leaves the animation off, so the first pass takes the direct branch.
    if (Visible() && FAllowThemeChangeAnim) {
        // Fades from the previous colour to the new one on this thread.
        FXAsyncIntAnim fade;
        // The value is the weight of the new colour: 0 stands for the old one, 255 for the new
        // one.
        fade.SetStartValue(0);
        fade.SetEndValue(255);
        fade.SetKind(FXAnimationKind::Exponential);
        fade.SetSteps(4);
        fade.SetDuration(0.1f);
        fade.SetLatencyAdjustments(true);
        fade.SetLatencyCanSkipSteps(true);
        fade.SetOnValue([&](int w) {
            const TColor color = MixColors(previous, FDestColor, static_cast<uint8_t>(w));
            // Steps that round to the colour already shown are skipped, which spares a re-theme of
            // every owned component.
            if (color == Color())
                return;
            ApplyTheme(color, foreground, UpdateChildren);
            // Each step reaches the screen before the next one.
            UnlockDrawing();
            // Pending messages are handled in the middle of the pass, so event handlers can run
            // before the fade is over.
            if (vcl::Application)
                vcl::Application->ProcessMessages();
            // Restores the lock that the freeze at the top of the method will undo; without it,
            // the locks and unlocks would not match.
            LockDrawing();
        });
        // The steps use local variables by reference, so the fade has to finish before this method
        // goes on.
        fade.Start();
    } else {
        SetColor(FDestColor);
        Invalidate();
        if (FEnableTitlebar)
            ApplyTitleBarColors(*this, FDestColor, foreground);
    }
    // The font colour is set after the fade, and the components are themed once more so that they
    // end with the final colours.
    Font().SetColor(foreground);
    UpdateOwnedComponents(UpdateChildren);
    // Handlers run when the form has its new colours. Without a theme manager the accent colour is
    // passed as 0.
    if (OnThemeChange)
        OnThemeChange(this, kind, dark, GlobalThemeManager ? GlobalThemeManager->GetAccentColor() : 0);
}

// One step of the fade: form, title bar and components take the same intermediate colour together.
void FXCustomForm::ApplyTheme(TColor Background, TColor Foreground, bool UpdateChildren) {
    SetColor(Background);
    if (FEnableTitlebar)
        ApplyTitleBarColors(*this, Background, Foreground);
    UpdateOwnedComponents(UpdateChildren);
    Invalidate();
}

// Goes through the components the form owns, not its direct child controls, so a control placed
// inside a panel is reached too if the form owns it. Components that do not implement IFXComponent
// are passed over.
void FXCustomForm::UpdateOwnedComponents(bool UpdateChildren) {
    if (!UpdateChildren)
        return;
    // By index: a component may make or free others while it re-themes.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* themed = dynamic_cast<IFXComponent*>(Components(i)))
            themed->UpdateTheme(UpdateChildren);
}

// Turning the effect on saves the form's own blend settings, and turning it off brings them back.
// A form with blending off and a value of 255 goes to on and 251, then returns to off and 255.
void FXCustomForm::SetMicaEffect(bool Value) {
    if (Value == FMicaEffect)
        return;
    FMicaEffect = Value;
    if (Value) {
        FPostMicaBlend = AlphaBlend();
        FPostMicaBlendValue = AlphaBlendValue();
        SetAlphaBlend(true);
        SetAlphaBlendValue(MicaAlpha);
    } else {
        SetAlphaBlendValue(FPostMicaBlendValue);
        SetAlphaBlend(FPostMicaBlend);
    }
}

// Fades the overlay in or out and needs the overlay made by InitializeForm. The flag changes
// before the fade, because the overlay's close query and the activation handler both read it while
// messages are handled.
void FXCustomForm::SetSmokeEffect(bool Value) {
    if (Value == FSmokeEffect)
        return;
    FSmokeEffect = Value;
    // The starting value matches the first step of the fade, so the overlay does not flash at its
    // full strength when it appears.
    FSmoke->SetAlphaBlendValue(Value ? 0 : SmokeAlpha);
    // Above every other control, the title bar included.
    if (Value)
        FSmoke->BringToFront();

    FXAsyncIntAnim fade;
    fade.SetStartValue(0);
    fade.SetEndValue(SmokeAlpha);
    fade.SetKind(FXAnimationKind::Linear);
    // Switching off plays the same range backwards, from 150 down to 0, and takes 0.3 instead of
    // 0.1.
    fade.SetInverse(!Value);
    fade.SetDuration(Value ? 0.1f : 0.3f);
    fade.SetLatencyAdjustments(true);
    fade.SetLatencyCanSkipSteps(true);
    fade.SetOnValue([this](int alpha) {
        FSmoke->SetAlphaBlendValue(static_cast<uint8_t>(alpha));
        // Shows the overlay without activating it; the focus moves to it when the form itself is
        // activated.
        FSmoke->ShowNoActivate();
    });
    fade.Start();

    if (!Value) {
        FSmoke->Hide();
        // The focus goes back where it was before the overlay took it.
        vcl::TWinControl* previous = FPreSmokeFocus;
        // Clears the stored pointer and its notification; the local copy serves for the rest of
        // the method.
        SetPreSmokeFocus(nullptr);
        // The focus is given back only when no other control has taken it and the old one can
        // still receive it.
        if (previous && !ActiveControl() && previous->CanFocus())
            SetActiveControl(previous);
    }
}

// Windows lets one window at a time be locked this way, so two forms cannot hold the lock
// together; nullptr releases it.
void FXCustomForm::SetWindowUpdateLocked(bool Value) {
    if (Value == FWindowUpdateLock)
        return;
    FWindowUpdateLock = Value;
    vcl::LockWindowUpdate(Value ? this : nullptr);
}

void FXCustomForm::SetCornerPreference(uint8_t Value) {
    if (Value == FCornerPreference)
        return;
    FCornerPreference = Value;
    ApplyCornerPreference();
}

// Reached from the setter and from a change of the radii. With any value other than the custom
// one, new radii are stored but not shown, as 0 and 0 are passed on.
void FXCustomForm::ApplyCornerPreference() {
    // Only the custom value rounds the window with the customised radii; the others are the
    // desktop's own corners.
    if (FCornerPreference == CornerPreferenceCustom)
        SetRoundCorners(FCornerPreferenceCustomized->GetRoundWidth(),
                        FCornerPreferenceCustomized->GetRoundHeight());
    else
        SetRoundCorners(0, 0);
}

// Moves the free notification along with the pointer, so the form stays registered with the
// control it remembers. Passing the same control again removes and renews the registration.
void FXCustomForm::SetPreSmokeFocus(vcl::TWinControl* Control) {
    if (FPreSmokeFocus)
        FPreSmokeFocus->RemoveFreeNotification(this);
    FPreSmokeFocus = Control;
    if (Control)
        Control->FreeNotification(this);
}

void FXCustomForm::SetBackdrop(FXFormBackdropType Value) {
    if (Value == FBackdrop)
        return;
    FBackdrop = Value;
    // The system backdrop itself is the desktop's business; here only the glass frame follows it.
    FGlassFrame = Value == FXFormBackdropType::Mica || Value == FXFormBackdropType::Acrylic;
}

// UpdateTheme reads the new value to choose between the plain and the interior background, so the
// colour follows at once.
void FXCustomForm::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    Invalidate();
    UpdateTheme(true);
}

// Hides or shows the panel and keeps the form's transparency in step: turning the bar on records
// the present setting, turning it off restores the recorded one.
void FXCustomForm::SetDisableCustomTitlebar(bool Value) {
    if (Value == FDisableCustomTitlebar)
        return;
    // Read before anything changes, so the recorded value is the one from the time without the
    // custom bar.
    const bool transparent = TransparentColor();
    FDisableCustomTitlebar = Value;
    if (TTlCtrl)
        TTlCtrl->SetVisible(!Value);
    SetTitleBarEnabled(!Value);
    if (Value)
        SetTransparentColor(FPostTitlebarEnableTransparentValue);
    else
        FPostTitlebarEnableTransparentValue = transparent;
}

void FXCustomForm::NotifyMoved() {
    if (OnMove)
        OnMove(this);
}

// Turns blending off when the form agrees to close. FMicaEffect stays set, so the WM_SHOWWINDOW
// case can turn blending on again the next time the form is shown.
bool FXCustomForm::CloseQuery() {
    const bool canClose = vcl::TForm::CloseQuery();
    if (canClose && FMicaEffect)
        SetAlphaBlend(false);
    return canClose;
}

// Completes the title bar at the first show. With the custom bar disabled the flag stays false, so
// a later show can still do this work after the bar has been enabled.
void FXCustomForm::DoShow() {
    vcl::TForm::DoShow();
    if (FTitlebarInitialized || FDisableCustomTitlebar)
        return;
    vcl::TTitleBar& bar = CustomTitleBar();
    bar.Enabled = true;
    // In manual mode the buttons, colours and height stay as the form's builder set them; the
    // panel is connected either way.
    if (!FManualCustomTitleBar) {
        bar.SystemButtons = false;
        bar.SystemColors = false;
        bar.SystemHeight = false;
        if (TTlCtrl)
            bar.Height = TTlCtrl->Height();
    }
    if (TTlCtrl)
        bar.Control = TTlCtrl;
    FTitlebarInitialized = true;
    TitleBarChanged();
    // The owned components were themed during construction, so this pass covers the form and its
    // title bar.
    UpdateTheme(false);
}

// Passes each message to the base form and adds this form's own reaction, in most cases
// afterwards. A refused move is the one message that the base does not get to see.
void FXCustomForm::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case vcl::WM_ACTIVATE:
        vcl::TForm::Dispatch(Message);
        // While dimmed, the overlay takes the focus.
        if (Message.WParam != vcl::WA_INACTIVE && FSmokeEffect && FSmoke->Visible()) {
            // A repeated activation finds the overlay as the active control; without this test it
            // would replace the control that has to get the focus back.
            if (ActiveControl() != FSmoke)
                SetPreSmokeFocus(ActiveControl());
            FSmoke->SetFocus();
        }
        return;
    case vcl::WM_SHOWWINDOW:
        vcl::TForm::Dispatch(Message);
        // Brings back the blending that CloseQuery turned off.
        if (Message.WParam != 0 && FMicaEffect)
            SetAlphaBlend(true);
        return;
    case vcl::WM_GETMINMAXINFO:
        vcl::TForm::Dispatch(Message);
        // While dimmed the form cannot be resized: smallest and largest size both become the
        // present one, so a form of 800 by 600 stays at that. This follows the base call in order
        // to replace the limits it has written.
        if (FSmokeEffect && Message.LParam) {
            auto* info = reinterpret_cast<vcl::TMinMaxInfo*>(Message.LParam);
            info->MinTrackSize = {Width(), Height()};
            info->MaxTrackSize = {Width(), Height()};
        }
        return;
    case vcl::WM_MOVE:
        // A refusal drops the message, so neither OnMove nor the child controls hear of the move.
        if (!CanMoveTo({vcl::LParamX(Message.LParam), vcl::LParamY(Message.LParam)}))
            return;
        vcl::TForm::Dispatch(Message);
        NotifyMoved();
        BroadcastToChildren(*this, FXM_FORMMOVED);
        return;
    case vcl::WM_SIZE: {
        // The message packs each size as an unsigned 16-bit number; the cast keeps a width of
        // 40000 from being taken as -25536.
        auto width = static_cast<uint16_t>(vcl::LParamX(Message.LParam));
        auto height = static_cast<uint16_t>(vcl::LParamY(Message.LParam));
        ResizeRequested(width, height);
        vcl::TForm::Dispatch(Message);
        BroadcastToChildren(*this, FXM_FORMRESIZED);
        return;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        vcl::TForm::Dispatch(Message);
        // The manager is brought up to date first, because UpdateTheme takes its colours from it.
        if (GlobalThemeManager)
            GlobalThemeManager->MeasuredUpdateSettings();
        UpdateTheme(true);
        return;
    default:
        vcl::TForm::Dispatch(Message);
    }
}

// ---- FXForm ----

const vcl::TClassInfo& FXForm::ClassInfo() const {
    using C = FXForm;
    static const vcl::TClassInfo info{
        "FXForm",
        &FXCustomForm::ClassInfo(),
        {vcl::props::Boolean("FullScreen", &C::GetFullScreen, &C::SetFullScreen),
         vcl::props::Boolean("DefaultConstraints", &C::GetDefaultConstraints, &C::SetDefaultConstraints,
                             std::nullopt)}};
    return info;
}

// Gives the form a smallest size of 500 by 325, but only when all four limits are 0. A form
// designed with just a smallest width of 300 keeps exactly that. The limits are in place before
// the base set-up runs.
void FXForm::InitializeForm() {
    vcl::TSizeConstraints& c = *Constraints();
    if (FDefaultConstraints && c.MinWidth() == 0 && c.MinHeight() == 0 && c.MaxWidth() == 0 &&
        c.MaxHeight() == 0) {
        c.SetMinWidth(500);
        c.SetMinHeight(325);
    }
    FXCustomForm::InitializeForm();
}

// Entering saves bounds and border, removes title bar and border, and covers the whole monitor,
// not just its work area. Setting the value it already has does nothing, which keeps the saved
// position from being overwritten.
void FXForm::SetFullScreen(bool Value) {
    if (Value == FFullScreen)
        return;
    FFullScreen = Value;
    if (Value) {
        // Saved before the border and the title bar change, as those changes may alter the bounds.
        FRestoredPosition = BoundsRect();
        FRestoredBorder = BorderStyle();
        SetDisableCustomTitlebar(true);
        SetBorderStyle(vcl::bsNone);
        if (vcl::TMonitor* monitor = Monitor())
            SetBoundsRect(monitor->BoundsRect());
    } else {
        SetDisableCustomTitlebar(false);
        SetBorderStyle(FRestoredBorder);
        // The bounds come last, so they are applied to the form with its old border back in place.
        SetBoundsRect(FRestoredPosition);
    }
}

// ---- FXDialogForm ----

const vcl::TClassInfo& FXDialogForm::ClassInfo() const {
    static const vcl::TClassInfo info{"FXDialogForm", &FXCustomForm::ClassInfo(), {}};
    return info;
}

// A ParentForm chosen beforehand is kept; otherwise the owner is used when it is a form. The three
// Auto settings are switched on here, so a caller who wants one off has to change it after
// construction.
void FXDialogForm::InitializeForm() {
    if (!ParentForm)
        ParentForm = dynamic_cast<vcl::TForm*>(Owner());
    AutoCenter = true;
    AutoSmoke = true;
    AutoMoveParent = true;
    FXCustomForm::InitializeForm();
}

// Picks the window this dialog belongs to: the owner form, else the active form. ParentForm is not
// consulted; it serves for centring, dimming and following.
void FXDialogForm::CreateParams(vcl::TCreateParams& Params) {
    FXCustomForm::CreateParams(Params);
    if (auto* owner = dynamic_cast<vcl::TForm*>(Owner()))
        Params.WndParent = owner;
    else if (vcl::Application && vcl::Application->ActiveForm())
        Params.WndParent = vcl::Application->ActiveForm();
}

// Dims the parent for as long as the dialog runs. The form to dim is chosen once at the start, so
// the same one is cleared afterwards even if AutoSmoke or ParentForm changes meanwhile. A parent
// that is not an FXCustomForm is not dimmed.
vcl::TModalResult FXDialogForm::ShowModal() {
    auto* dimmed = AutoSmoke ? dynamic_cast<FXCustomForm*>(ParentForm) : nullptr;
    // With a parent, the designed position leaves the placing to DoShow; without one, the dialog
    // goes to the centre of the screen.
    if (AutoCenter)
        SetPosition(ParentForm ? vcl::poDesigned : vcl::poScreenCenter);
    if (dimmed)
        dimmed->SetSmokeEffect(true);
    vcl::TModalResult result;
    try {
        result = FXCustomForm::ShowModal();
    } catch (...) {
        // Without this, an exception from the modal loop would leave the parent dimmed behind an
        // overlay that refuses to close.
        if (dimmed)
            dimmed->SetSmokeEffect(false);
        throw;
    }
    if (dimmed)
        dimmed->SetSmokeEffect(false);
    return result;
}

// With a parent at left 100 and 800 wide, a dialog 300 wide goes to 100 + (800 - 300) / 2 = 350. A
// dialog wider than its parent gets a negative offset and sticks out equally on both sides.
void FXDialogForm::CenterOverParent() {
    if (!ParentForm)
        return;
    // Centring is no drag: the parent stays where it is.
    const bool following = FCanMoveParent;
    // SetBounds causes a move message, which CanMoveTo would otherwise take for a drag. The former
    // value is put back afterwards, so a call made while following is off leaves it off.
    FCanMoveParent = false;
    SetBounds(ParentForm->Left() + (ParentForm->Width() - Width()) / 2,
              ParentForm->Top() + (ParentForm->Height() - Height()) / 2, Width(), Height());
    FCanMoveParent = following;
}

// True when a move of the dialog should carry the parent along. FCanMoveParent is the part that
// changes at run time: it is off while the dialog is hidden and during centring.
bool FXDialogForm::Following() const {
    return Visible() && AutoMoveParent && FCanMoveParent && AutoCenter && ParentForm;
}

void FXDialogForm::DoShow() {
    FXCustomForm::DoShow();
    // The position test leaves a dialog alone when a caller has chosen another placement.
    if (AutoCenter && ParentForm && Position() == vcl::poDesigned)
        CenterOverParent();
}

// Keeps a following dialog centred while it is resized; the answer itself is the base form's.
bool FXDialogForm::CanResize(int& NewWidth, int& NewHeight) {
    const bool result = FXCustomForm::CanResize(NewWidth, NewHeight);
    if (Following())
        CenterOverParent();
    return result;
}

// Returning false makes Dispatch drop the move message. Otherwise the parent is moved so that its
// centre lies under the dialog's.
bool FXDialogForm::CanMoveTo(const TPoint& APosition) {
    if (!Following())
        return true;
    // A maximised parent, or one the desktop snapped or arranged (its restored rectangle differs
    // from its bounds on both sides of an axis), stays: the dialog snaps back over its centre.
    const TRect restored = ParentForm->RestoredBounds();
    const TRect bounds = ParentForm->BoundsRect();
    // With restored sides at 100 and 900 and present ones at 0 and 960, both differ and the parent
    // counts as arranged. If only the right side differs, it does not.
    const bool arranged = (restored.Left != bounds.Left && restored.Right != bounds.Right) ||
                          (restored.Top != bounds.Top && restored.Bottom != bounds.Bottom);
    if (ParentForm->HandleAllocated() && (ParentForm->WindowState() == vcl::wsMaximized || arranged)) {
        CenterOverParent();
        return false;
    }
    // A dialog of 300 by 200 moved to 400, 300 has its centre at 550, 400; a parent of 800 by 600
    // then goes to 150, 100.
    const TPoint centre{APosition.X + Width() / 2, APosition.Y + Height() / 2};
    const int left = centre.X - ParentForm->Width() / 2;
    const int top = centre.Y - ParentForm->Height() / 2;
    if (left != ParentForm->Left() || top != ParentForm->Top())
        ParentForm->SetBounds(left, top, ParentForm->Width(), ParentForm->Height());
    return true;
}

void FXDialogForm::Dispatch(vcl::TMessage& Message) {
    FXCustomForm::Dispatch(Message);
    // Following begins after the base has handled the show message and ends when the dialog is
    // hidden.
    if (Message.Msg == vcl::WM_SHOWWINDOW)
        FCanMoveParent = Message.WParam != 0;
}

// ---- FXPopupForm ----

const vcl::TClassInfo& FXPopupForm::ClassInfo() const {
    static const vcl::TClassInfo info{"FXPopupForm", &FXCustomForm::ClassInfo(), {}};
    return info;
}

// The base set-up comes first because it enables the custom title bar, whose caption, icon and
// buttons are then taken away here. LightDismiss and FreeOnClose are set here too, so a caller
// changes them after construction.
void FXPopupForm::InitializeForm() {
    FXCustomForm::InitializeForm();
    SetPopupMode(vcl::pmExplicit);
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons({});
    SetKeyPreview(true);
    vcl::TTitleBar& bar = CustomTitleBar();
    bar.ShowCaption = false;
    bar.ShowIcon = false;
    bar.SystemButtons = false;
    bar.SystemHeight = false;
    bar.Height = 1;
    TitleBarChanged();
    LightDismiss = true;
    FreeOnClose = true;
}

// The window is not activated by a click, has no caption and gets a sizing frame; Fixed is what
// stops that frame from resizing a visible pop-up.
void FXPopupForm::CreateParams(vcl::TCreateParams& Params) {
    FXCustomForm::CreateParams(Params);
    Params.ExStyle |= vcl::WS_EX_NOACTIVATE;
    Params.Style = (Params.Style & ~vcl::WS_CAPTION) | vcl::WS_THICKFRAME;
}

// InitializeForm sets a dialog border, so a pop-up is held in place as soon as it is visible.
// While it is hidden this is false, which lets Show place and size it first.
bool FXPopupForm::Fixed() const {
    return Visible() && (BorderStyle() == vcl::bsSingle || BorderStyle() == vcl::bsDialog);
}

bool FXPopupForm::CanResize(int& NewWidth, int& NewHeight) {
    if (Fixed())
        return false;
    return FXCustomForm::CanResize(NewWidth, NewHeight);
}

bool FXPopupForm::CanMoveTo(const TPoint& APosition) {
    if (Fixed())
        return false;
    return FXCustomForm::CanMoveTo(APosition);
}

void FXPopupForm::DoClose(vcl::TCloseAction& Action) {
    FXCustomForm::DoClose(Action);
    // Applied after the base has chosen an action, so it replaces that choice.
    if (FreeOnClose)
        Action = vcl::caFree;
}

// Closes the pop-up when the user turns away from it. Deactivation closes it regardless of
// LightDismiss, whereas lost focus and Escape need that setting. Close may free the form, so no
// member of it is used afterwards.
void FXPopupForm::Dispatch(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case vcl::WM_ACTIVATE:
        FXCustomForm::Dispatch(Message);
        // The visibility test keeps a pop-up that is already hidden from being closed again by the
        // messages that hiding brings.
        if (Message.WParam == vcl::WA_INACTIVE && Visible())
            Close();
        return;
    case vcl::WM_KILLFOCUS:
        FXCustomForm::Dispatch(Message);
        if (LightDismiss && Visible())
            Close();
        return;
    case vcl::WM_KEYDOWN:
        if (Message.WParam == vcl::VK_ESCAPE && LightDismiss) {
            Close();
            // Escape counts as handled and is not passed on to the base form.
            Message.Result = 0;
            return;
        }
        FXCustomForm::Dispatch(Message);
        return;
    default:
        FXCustomForm::Dispatch(Message);
    }
}

// Places the pop-up before showing it, since a visible one refuses to move. The fitted rectangle
// supplies the size as well as the position.
void FXPopupForm::Show(TPoint Position) {
    SetPosition(vcl::poDesigned);
    const TRect r = FitToWorkArea(vcl::Bounds(Position.X, Position.Y, Width(), Height()));
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FXCustomForm::Show();
}

// The offsets count from the top left corner of the control's client area: for a control at 200,
// 300 on the screen, offsets of 0 and 30 give 200, 330.
void FXPopupForm::ShowAtControl(vcl::TControl* Executor, int HorizontalOffset, int VerticalOffset) {
    Show(Executor->ClientToScreen({HorizontalOffset, VerticalOffset}));
}

// Without a screen object the pop-up goes to 0, 0, adjusted to the work area.
void FXPopupForm::ShowAtCursor() {
    Show(vcl::Screen ? vcl::Screen->CursorPos() : TPoint{});
}

// Places the pop-up as Show does, then waits for its modal result.
vcl::TModalResult FXPopupForm::ShowModal(TPoint Position) {
    SetPosition(vcl::poDesigned);
    const TRect r = FitToWorkArea(vcl::Bounds(Position.X, Position.Y, Width(), Height()));
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    return FXCustomForm::ShowModal();
}

vcl::TModalResult FXPopupForm::ShowModalAtControl(vcl::TControl* Executor, int HorizontalOffset,
                                                  int VerticalOffset) {
    return ShowModal(Executor->ClientToScreen({HorizontalOffset, VerticalOffset}));
}

vcl::TModalResult FXPopupForm::ShowModalAtCursor() {
    return ShowModal(vcl::Screen ? vcl::Screen->CursorPos() : TPoint{});
}

} // namespace Lumo
