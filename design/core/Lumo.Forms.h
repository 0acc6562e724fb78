#pragma once
// Themed windows. FXCustomForm follows the theme (frame, background, font, title bar, every owned
// themed component), tells its controls when it moved or was resized (messages 1537 and 1538) and
// can dim its client area with a translucent black overlay while a dialog is shown over it.
// FXForm is a main window, FXDialogForm a dialog centred over a parent that follows it when it
// is dragged, FXPopupForm a caption-less picker that closes when it loses the focus.

#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TitleBarPanel.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Lumo {

// Sent to every child control after the form moved or was resized (WParam 0).
constexpr uint32_t FXM_FORMMOVED = 1537;
constexpr uint32_t FXM_FORMRESIZED = 1538;
// The desktop's colorisation changed.
constexpr uint32_t WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320;

using FXFormProcedure = std::function<void(vcl::TObject* Sender)>;

// The corner preference that rounds a form with its CornerPreferenceCustomized radii.
constexpr uint8_t CornerPreferenceCustom = 100;

class FXCustomForm : public vcl::TForm, public IFXControl, public IFXComponent {
public:
    explicit FXCustomForm(vcl::TComponent* AOwner);
    ~FXCustomForm() override;
    const vcl::TClassInfo& ClassInfo() const override;
    // The designed values are in place: the form's own set-up, then the platform's create event.
    void AfterConstruction() override;

    // IFXComponent: frame, colours, title bar, then (with UpdateChildren) every owned themed
    // component in owner order.
    void UpdateTheme(bool UpdateChildren) override;
    // IFXControl
    bool IsContainer() override { return true; }
    TColor Background() override { return Color(); }
    void Redraw() override { Invalidate(); }

    bool IsResizable() const;
    // The height of the custom title bar that is there: 0 while it is disabled or its panel hidden.
    int GetTitlebarHeight() const;
    // The title-bar panel in use (nullptr on systems without custom title bars).
    vcl::TCustomTitleBarPanel* TitleBarPanel() const { return TTlCtrl; }
    void SetBoundsRect(const vcl::TRect& Bounds);

    FXColorSets& CustomColors() const { return *FCustomColors; }
    FXColorSets* GetCustomColors() const { return FCustomColors.get(); }
    // 0: the system's corners; 100: rounded by CornerPreferenceCustomized's radii.
    uint8_t GetCornerPreference() const { return FCornerPreference; }
    void SetCornerPreference(uint8_t Value);
    FXRoundEllipseSettings* GetCornerPreferenceCustomized() const {
        return FCornerPreferenceCustomized.get();
    }
    const FXColorSet& DrawColors() const { return *FDrawColors; }
    bool GetWindowUpdateLocked() const { return FWindowUpdateLock; }
    // True freezes the window's drawing, False lets it draw again (only on a change).
    void SetWindowUpdateLocked(bool Value);
    bool GetMicaEffect() const { return FMicaEffect; }
    void SetMicaEffect(bool Value);
    bool GetSmokeEffect() const { return FSmokeEffect; }
    // Fades the overlay in (0.1 s) or out (0.3 s) on the calling thread.
    void SetSmokeEffect(bool Value);
    bool GetAllowThemeChangeAnimation() const { return FAllowThemeChangeAnim; }
    void SetAllowThemeChangeAnimation(bool Value) { FAllowThemeChangeAnim = Value; }
    FXFormBackdropType GetBackdrop() const { return FBackdrop; }
    void SetBackdrop(FXFormBackdropType Value);
    FXBackgroundColor GetBackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    bool GetDisableTitlebarAlign() const { return FDisableTitlebarAlign; }
    // On: the controls align from the top edge, under the title bar.
    void SetDisableTitlebarAlign(bool Value);
    bool GetDisableCustomTitlebar() const { return FDisableCustomTitlebar; }
    void SetDisableCustomTitlebar(bool Value);
    bool GetManualCustomTitleBar() const { return FManualCustomTitleBar; }
    void SetManualCustomTitleBar(bool Value) { FManualCustomTitleBar = Value; }
    // The glass frame is on for the Mica and Acrylic backdrops.
    bool GlassFrameEnabled() const { return FGlassFrame; }
    // The black overlay that dims the client area while SmokeEffect is on.
    vcl::TForm& Smoke() const { return *FSmoke; }

    FXThemeChange OnThemeChange;
    FXFormProcedure OnMove;

protected:
    virtual void NotifyMoved();
    // The new client size of a resize, before the platform handles it.
    virtual void ResizeRequested(uint16_t& AWidth, uint16_t& AHeight) {}
    // The gate of a move: false ends its handling silently.
    virtual bool CanMoveTo(const vcl::TPoint& APosition) { return true; }
    // The common set-up after the designed values were read.
    virtual void InitializeForm();

    bool CloseQuery() override;
    void DoShow() override;
    void Dispatch(vcl::TMessage& Message) override;
    void AdjustClientRect(vcl::TRect& Rect) const override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

private:
    void SetPreSmokeFocus(vcl::TWinControl* Control);
    void ApplyCornerPreference();
    void ApplyTheme(TColor Background, TColor Foreground, bool UpdateChildren);
    void UpdateOwnedComponents(bool UpdateChildren);
    void SetTitleBarEnabled(bool Value);

    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    bool FWindowUpdateLock = false;
    bool FMicaEffect = false;
    bool FSmokeEffect = false;
    bool FAllowThemeChangeAnim = false;
    TColor FDestColor = vcl::clNone;
    FXFormBackdropType FBackdrop = FXFormBackdropType::Automatic;
    bool FGlassFrame = false;
    bool FTitlebarInitialized = false;
    bool FEnableTitlebar = false;
    vcl::TCustomTitleBarPanel* TTlCtrl = nullptr;
    bool FDisableTitlebarAlign = false;
    bool FDisableCustomTitlebar = false;
    bool FManualCustomTitleBar = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    bool FPostTitlebarEnableTransparentValue = false;
    bool FPostMicaBlend = false;
    uint8_t FPostMicaBlendValue = 255;
    vcl::TForm* FSmoke = nullptr;
    uint8_t FCornerPreference = 0;
    std::unique_ptr<FXRoundEllipseSettings> FCornerPreferenceCustomized;
    vcl::TWinControl* FPreSmokeFocus = nullptr;
};

// A main window.
class FXForm : public FXCustomForm {
public:
    explicit FXForm(vcl::TComponent* AOwner) : FXCustomForm(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    bool GetFullScreen() const { return FFullScreen; }
    // On: no custom title bar, no border, the whole monitor; off: border and bounds as before.
    void SetFullScreen(bool Value);
    bool GetDefaultConstraints() const { return FDefaultConstraints; }
    void SetDefaultConstraints(bool Value) { FDefaultConstraints = Value; }

protected:
    void InitializeForm() override;

private:
    bool FFullScreen = false;
    bool FDefaultConstraints = false;
    vcl::TRect FRestoredPosition;
    vcl::TFormBorderStyle FRestoredBorder = vcl::bsSizeable;
};

// A dialog centred over its parent form, which is dimmed while the dialog runs modally and follows
// the dialog when it is dragged.
class FXDialogForm : public FXCustomForm {
public:
    explicit FXDialogForm(vcl::TComponent* AOwner) : FXCustomForm(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    vcl::TModalResult ShowModal() override;

    bool AutoCenter = false;
    bool AutoSmoke = false;
    bool AutoMoveParent = false;
    vcl::TForm* ParentForm = nullptr;

protected:
    void InitializeForm() override;
    void CreateParams(vcl::TCreateParams& Params) override;
    bool CanResize(int& NewWidth, int& NewHeight) override;
    bool CanMoveTo(const vcl::TPoint& APosition) override;
    void DoShow() override;
    void Dispatch(vcl::TMessage& Message) override;

private:
    void CenterOverParent();
    bool Following() const;

    bool FCanMoveParent = false;
};

// A caption-less picker: closes when another window is activated and, with LightDismiss, on Escape
// or when it loses the focus; with FreeOnClose closing frees it.
class FXPopupForm : public FXCustomForm {
public:
    explicit FXPopupForm(vcl::TComponent* AOwner) : FXCustomForm(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    using FXCustomForm::Show;
    void Show(vcl::TPoint Position);
    // Every Show and ShowModal keeps the form inside the work area of its monitor.
    // At the executor's client point.
    void ShowAtControl(vcl::TControl* Executor, int HorizontalOffset = 0, int VerticalOffset = 0);
    void ShowAtCursor();
    using FXCustomForm::ShowModal;
    vcl::TModalResult ShowModal(vcl::TPoint Position);
    // At the executor's client point.
    vcl::TModalResult ShowModalAtControl(vcl::TControl* Executor, int HorizontalOffset = 0,
                                         int VerticalOffset = 0);
    vcl::TModalResult ShowModalAtCursor();

    bool LightDismiss = false;
    bool FreeOnClose = false;

protected:
    void InitializeForm() override;
    // Never activated by clicks; no caption, a sizing frame.
    void CreateParams(vcl::TCreateParams& Params) override;
    bool CanResize(int& NewWidth, int& NewHeight) override;
    bool CanMoveTo(const vcl::TPoint& APosition) override;
    void DoClose(vcl::TCloseAction& Action) override;
    void Dispatch(vcl::TMessage& Message) override;

private:
    bool Fixed() const;
};

} // namespace Lumo
