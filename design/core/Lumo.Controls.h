#pragma once
// The base classes of the design system's windowed controls. FXWindowsControl paints its picture
// into one of two off-screen buffers and presents the other on its window; a transparent control
// composes its background from its parent's last picture and the pictures of the overlapping
// design-system siblings below it (by ComponentIndex). It adds opacity (multiplied through
// transparent parents), the interaction state from the mouse, a keyboard focus line, scaling, the
// theme and container protocols, the redraw helpers every setter ends with, and passes the
// design system's own messages (1536..2036) on to its children.

#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Font.h"

#include <functional>
#include <memory>
#include <vector>

namespace Lumo {

using FXControlOnPaint = std::function<void(vcl::TObject* Sender)>;

// The first and last number of the design system's own window messages.
constexpr uint32_t FXMessageFirst = 1536;
constexpr uint32_t FXMessageLast = 2036;

// What a control needs of its context menu: showing it at a screen point. The design system's
// popup menu implements it.
class IFXContextMenu {
public:
    virtual void PopupAtPoint(vcl::TPoint Point) = 0;

protected:
    ~IFXContextMenu() = default;
};

// The platform's custom control; adds nothing.
class FXCustomControl : public vcl::TCustomControl {
public:
    explicit FXCustomControl(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;
};

// A control's size as a point: X is its Width, Y its Height.
class FXControlSize : public FXPointGeneric {
public:
    explicit FXControlSize(vcl::TControl* Control);
    const vcl::TClassInfo& ClassInfo() const override;
    int GetX() const override;
    int GetY() const override;
    void SetX(int Value) override;
    void SetY(int Value) override;

private:
    vcl::TControl* FParent;
};

// A control's position as a point: X is its Left, Y its Top.
class FXControlPosition : public FXPointGeneric {
public:
    explicit FXControlPosition(vcl::TControl* Control);
    const vcl::TClassInfo& ClassInfo() const override;
    int GetX() const override;
    int GetY() const override;
    void SetX(int Value) override;
    void SetY(int Value) override;

private:
    vcl::TControl* FParent;
};

// A theme change: while one is open (they nest), the design-system controls' redraws wait, and when
// the outermost ends each control that asked is drawn once, parents before children (with the
// transparent children of a redrawn control, as a redraw cascades).
class FXThemePass {
public:
    FXThemePass();
    ~FXThemePass();
    FXThemePass(const FXThemePass&) = delete;
    FXThemePass& operator=(const FXThemePass&) = delete;
};

class FXWindowsControl : public FXCustomControl, public IFXControl, public IFXComponent {
public:
    explicit FXWindowsControl(vcl::TComponent* AOwner);
    ~FXWindowsControl() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- new virtual operations, in slot order ----
    // Puts the presented buffer on the window (opacity, focus line), then OnPaint.
    virtual void PresentBuffer();
    // Draws the control into the drawing buffer. Overrides call PaintBackground first, draw into
    // Buffer, then call this one (which fires OnPaintBuffer).
    virtual void PaintContent();
    virtual void RecalculateLayout() {}
    virtual void RefreshColors() {}
    // After WM_SIZE: RecalculateLayout unless being read.
    virtual void AfterResize();
    // After WM_MOVE.
    virtual void AfterMove() {}
    // The platform's Resize, RecalculateLayout, RedrawIfReady.
    virtual void InnerMarginsChanged();
    virtual void PaddingChanged();
    // SetBounds changed something: Redraw.
    virtual void BoundsChanged();
    // Fills ABitmap with the control's background: its Color, and unless Solid or opaque the
    // parent's picture and the lower overlapping siblings.
    virtual void ComposeBackground(vcl::TBitmap& ABitmap, bool Solid);
    // The window exists: RefreshColors, RecalculateLayout, Redraw.
    virtual void HandleReady();
    // FFocusRect := ClientRect less 2 at the right and bottom.
    virtual void ComputeFocusRect();
    virtual void TextFontChanged();
    // A right-button release at a client point: the context menu at its screen point.
    virtual void ShowContextMenu(int X, int Y);
    // Scales the text font and the margin and padding values.
    virtual void ApplyScale(float Scaling);
    // Whether a key goes on to the dialog-key handling (Tab and arrow navigation).
    virtual void FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift);
    virtual void FilterKeyUp(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {}
    // True on entry, False on exit.
    virtual void UpdateFocusLine(bool Value);
    virtual vcl::TRect GetContentRect() const;
    virtual void InteractionChanged();

public:
    virtual void DisableAllAnimations() {}
    virtual void Redraw(bool RedrawAbove);
    virtual void Redraw(FXRedrawFlags Flags);
    void DrawAfterWait() override;
    virtual void RedrawChildren();
    virtual void RedrawControlsAbove();
    bool IsContainer() override { return false; }
    vcl::TColor Background() override { return Color(); }
    void UpdateTheme(bool UpdateChildren) override;

    // ---- public operations ----
    void Redraw() override { Redraw(true); }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Inflate(int ALeft, int ATop, int AWidth, int AHeight);
    // Centres the control in its parent (nothing without one).
    void CenterInParent();
    void DrawTo(vcl::TCanvas& ACanvas, const vcl::TRect& Destination);
    // Blends the Client part of the presented picture onto ACanvas at Destination, then the
    // children that lie in Client, recursively.
    void DrawTo(const vcl::TRect& Client, vcl::TCanvas& ACanvas, const vcl::TRect& Destination);
    vcl::TColor GetParentBackgroundColor(vcl::TColor Default) const;
    // The overlapping design-system siblings above this control (higher ComponentIndex).
    std::vector<vcl::TControl*> GetControlsAbove() const;
    // The visible design-system siblings that overlap this control and lie below it (a lower
    // ComponentIndex), in the parent's list order: the order the background draws them in.
    std::vector<FXWindowsControl*> OverlappingSiblingsBelow() const;
    std::vector<vcl::TControl*> GetChildControls() const;
    std::vector<vcl::TComponent*> GetChildComponents() const;
    // Realizes this control, then every design-system child, depth first.
    void AllocateHandles();
    vcl::TRect AbsoluteRect() const { return vcl::Rect(0, 0, Width(), Height()); }
    vcl::TRect GetAbsoluteRect() const { return AbsoluteRect(); }
    vcl::TRect GetClientRectangle() const { return ClientRect(); }
    vcl::TRect ContentRect() const { return GetContentRect(); }
    // The drawing buffer's canvas.
    vcl::TCanvas& Buffer();
    // Whether the control lets its picture go once nothing has drawn or read it for AfterMs (a
    // large list at rest; by default a second and a half, as a window does with its own): the
    // picture is drawn again when it is next presented or read. Off by default.
    bool ReleasesIdlePicture() const { return FReleasesIdlePicture; }
    void SetReleasesIdlePicture(bool Value, uint32_t AfterMs = vcl::IdlePictureMs);
    // Whether the control holds its picture now (it is let go while idle), for tests.
    bool HoldsPicture() const { return !FPictureReleased; }
    // The effective opacity in per cent: Opacity times the factors of the design-system parents.
    float EffectiveOpacity() const;

    // ---- helpers of descendants ----
    // Not being read, has a parent and its window exists.
    bool IsReadyToDraw() const;
    // Whether the control or a container between it and its form is hidden: such a control is not
    // drawn and keeps no picture until it shows again.
    bool InHiddenBranch() const;
    // A hidden container whose controls are still drawn, to be shown elsewhere (a list's item
    // template): its branch counts as shown. Once set, the branch draws: it kept no pictures.
    bool DrawnWhileHidden() const { return FDrawnWhileHidden; }
    void SetDrawnWhileHidden(bool Value);
    void RedrawIfReady();
    void RelayoutAndRedrawIfReady();
    void RecolorRelayoutAndRedrawIfReady();
    // ComposeBackground into the background bitmap, then that bitmap into the drawing buffer.
    void PaintBackground(bool Solid);
    bool IsDestroyingOrOrphan() const { return IsDestroying() || !Parent(); }
    bool WindowNotCreated() const { return !FCreated; }
    bool IsDesigning() const { return ComponentState().Contains(vcl::csDesigning); }
    void SetInteractionState(FXControlState Value) { ApplyInteractionState(Value, false, true); }
    void ApplyInteractionState(FXControlState State, bool Force, bool RememberPrevious);
    static void SortControlsByIndex(std::vector<vcl::TControl*>& Controls);

    // ---- properties ----
    vcl::TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(vcl::TComponent* Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    float Opacity() const { return FOpacity; }
    // Ignored for a value outside 0..100.
    void SetOpacity(float Value);
    bool Invisible() const { return FOpacity == 0; }
    // True sets Opacity 0, False sets 100.
    void SetInvisible(bool Value);
    FXControlState InteractionState() const { return FInteraction; }
    FXControlState PreviousInteractionState() const { return FPreviousInteraction; }
    FXSideValues* InnerMarginsFill() const { return FInnerMargins.get(); }
    void SetInnerMarginsFill(FXSideValues* Value) { FInnerMargins->Assign(Value); }
    FXSideValues* MarginsFill() const { return FMargins.get(); }
    void SetMarginsFill(FXSideValues* Value) { FMargins->Assign(Value); }
    FXSideValues* PaddingFill() const { return FPadding.get(); }
    void SetPaddingFill(FXSideValues* Value) { FPadding->Assign(Value); }
    FXControlSize* Size() const { return FSize.get(); }
    void SetSize(FXControlSize* Value) { FSize->SetPoint(Value->GetPoint()); }
    FXControlPosition* Position() const { return FPosition.get(); }
    void SetPosition(FXControlPosition* Value) { FPosition->SetPoint(Value->GetPoint()); }
    vcl::TFont& TextFont() const { return *FTextFont; }
    FXFocusFlags FocusFlags() const { return FFocusFlags; }
    void SetFocusFlags(FXFocusFlags Value) { FFocusFlags = Value; }
    bool HitTest() const { return FHitTest; }
    void SetHitTest(bool Value) { FHitTest = Value; }
    bool BufferedComponent() const { return FBufferedComponent; }
    bool HasEnteredTab() const { return FHasEnteredTab; }
    bool AutoFocusLine() const { return FAutoFocusLine; }
    bool DoubleClickInProgress() const { return FDoubleClickInProgress; }
    vcl::TRect FocusRect() const { return FFocusRect; }

    FXControlOnPaint OnPaint;
    FXControlOnPaint OnPaintBuffer;

    // The window's canvas (the picture the form shows at the control's place).
    using vcl::TCustomControl::Canvas;

    // ---- platform operations ----
    void WndProc(vcl::TMessage& Message) override;
    // Nothing while being read or invisible; else PresentBuffer, then the platform's.
    void Invalidate() override;
    // Children are aligned inside the padding.
    void AlignControls(vcl::TControl* AControl, vcl::TRect& Rect) override;
    vcl::TRect GetControlExtents() const override;
    using vcl::TWinControl::ChangeScale;
    void ChangeScale(int M, int D, bool IsDpiChange) override;
    void DblClick() override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    void Loaded() override;
    // AbsoluteRect less the inner margins, never inverted.
    vcl::TRect GetClientRect() const override;
    void CreateWnd() override;
    // The platform's paint cycle: presents the last picture.
    void Paint() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

    // Whether the control's picture is one colour all over (an opaque container that draws nothing
    // of its own). At full opacity it is then kept as a single pixel, which every reader of the
    // picture stretches over the control (pictures are read with their edges extended).
    virtual bool SolidPicture() const { return false; }
    // Whether the background the control is drawn on is one colour: its own colour when opaque, the
    // part of a parent kept as one pixel that no sibling below covers, or a sibling below kept as
    // one pixel that covers it whole and has nothing on it.
    bool BackgroundIsSolid() const;

    // The control's picture: drawn in place by a redraw, presented by a paint. One buffer does
    // both, as nothing reads a control's own picture while it is being drawn.
    vcl::TBitmap& DrawingBuffer() const { return *FBuffer; }
    // The picture to present or read, drawn again first when it was let go while idle.
    vcl::TBitmap& PresentedBuffer();

    bool FAutoFocusLine = false;
    bool FHasEnteredTab = false;
    bool FBufferedComponent = true;
    vcl::TRect FFocusRect;
    bool FCreated = false;

private:
    void ResizeBuffer();
    // Draws the control's picture whole: its background, then its content.
    void DrawPicture();
    // Starts the time after which an idle picture goes again (see
    // SetReleasesIdlePicture); ReleaseIdlePicture lets it go.
    void RestartIdleRelease();
    void StopIdleRelease();
    void ReleaseIdlePicture();
    // Frees the pictures of this control and the design-system controls inside it.
    void ReleaseBuffers();
    // Draws this control and the design-system controls inside it that show, each once, parents
    // first: what a branch that shows again needs, as it kept no pictures while hidden.
    void RedrawShownBranch();
    bool FocusLineVisible() const;
    // Whether the control's drawing waits for its turn (see TCustomForm::WaitToDraw).
    bool WaitsToDraw() const;
    // Redraw(False) on each transparent, visible design-system control of the list with a size.
    static void RedrawControls(std::vector<vcl::TControl*> Controls);

    vcl::TComponent* FPopupMenu = nullptr;
    FXControlState FInteraction = FXControlState::None;
    FXControlState FPreviousInteraction = FXControlState::None;
    float FOpacity = 100;
    // What lies under a translucent control, kept only while the control is translucent.
    std::unique_ptr<vcl::TBitmap> FBackground;
    std::unique_ptr<vcl::TFont> FTextFont;
    FXFocusFlags FFocusFlags;
    bool FHitTest = true;
    bool FTransparent = true;
    bool FDrawnWhileHidden = false;
    bool FDoubleClickInProgress = false;
    std::unique_ptr<FXSideValues> FInnerMargins;
    std::unique_ptr<FXSideValues> FMargins;
    std::unique_ptr<FXSideValues> FPadding;
    std::unique_ptr<FXControlSize> FSize;
    std::unique_ptr<FXControlPosition> FPosition;
    std::unique_ptr<vcl::TBitmap> FBuffer;
    // The buffer holds a solid picture as one pixel.
    bool FSolidBuffer = false;
    bool FReleasesIdlePicture = false;
    uint32_t FIdleReleaseMs = vcl::IdlePictureMs;
    // The picture was let go while idle: the next presenting or reading draws it again.
    bool FPictureReleased = false;
    uint64_t FIdleRelease = 0; // the timer that lets the picture go
    // What Redraw was asked for while the form waited to draw.
    FXRedrawFlags FWaitingRedraw;
};

// The base of the layouts: holds child controls, opaque, no tab stop.
class FXContainerWindowsControl : public FXWindowsControl {
public:
    explicit FXContainerWindowsControl(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;
    using FXWindowsControl::Redraw;
    void Redraw(bool RedrawAbove) override { FXWindowsControl::Redraw(RedrawAbove); }
};

// The background colour a control's parent gives its children: the parent's IFXControl
// Background when it has one, else Default.
vcl::TColor ParentFXBackground(const vcl::TControl& Control, vcl::TColor Default);

} // namespace Lumo
