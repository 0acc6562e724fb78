#pragma once
// Controls: windowless objects in a tree under a form. TControl has bounds, visibility, the align
// properties and the mouse handlers; TWinControl holds child controls (z-order), tab order and
// focus, and runs the align engine. Messages reach a control through Perform/WndProc.
// Painting goes into the form's backing surface (Forms.h) through the control's canvas.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TCanvas;
class TFont;
class TWinControl;
class TCustomForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using enum TAlign;

enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using enum TAnchorKind;
using TAnchors = TSet<TAnchorKind>;

enum class TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground,
    csPannable,
    csAlignWithMargins,
    csGestures,
    csPaintBlackOpaqueOnGlass,
    csOverrideStylePaint
};
using enum TControlStyleItem;
using TControlStyle = TSet<TControlStyleItem>;

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using enum TShiftStateItem;
using TShiftState = TSet<TShiftStateItem>;
// The shift state as the mouse and key messages carry it, in the low 16 bits of a parameter.
constexpr TShiftState ShiftFromMessageBits(intptr_t bits) {
    return TShiftState::FromBits(static_cast<uint64_t>(bits) & 0xFFFF);
}

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

using TCursor = int;
// How long a picture kept only for drawing (a window's, a large control's) rests undrawn before it
// is let go (see FormPainting.cpp): a picture drawn once a second is kept.
constexpr uint32_t IdlePictureMs = 1500;
// The same for a picture that only bursts of drawing need (a list scrolled through): it goes soon
// after the burst.
constexpr uint32_t BriefPictureMs = 500;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent =
    std::function<void(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled)>;
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
// The character as UTF-8 text (one code point); setting it empty swallows the key.
using TKeyPressEvent = std::function<void(TObject* sender, std::string& key)>;
using TCanResizeEvent = std::function<void(TObject* sender, int& newWidth, int& newHeight, bool& resize)>;

// Distances on four sides. Margins (around a control, default 3) and padding (inside a
// container, default 0) share it.
class TMargins : public TPersistent {
public:
    explicit TMargins(int defaultValue = 3);
    const TClassInfo& ClassInfo() const override;
    void Assign(const TPersistent* source) override;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    void SetLeft(int value) { Set(FLeft, value); }
    void SetTop(int value) { Set(FTop, value); }
    void SetRight(int value) { Set(FRight, value); }
    void SetBottom(int value) { Set(FBottom, value); }
    void SetBounds(int left, int top, int right, int bottom);

    TNotifyEvent OnChange;

private:
    void Set(int& field, int value);
    int FLeft, FTop, FRight, FBottom;
};

class TPadding : public TMargins {
public:
    TPadding() : TMargins(0) {}
    const TClassInfo& ClassInfo() const override;
};

// Size limits of a control; 0 means no limit.
class TSizeConstraints : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    void Assign(const TPersistent* source) override;
    int MinWidth() const { return FMinWidth; }
    int MinHeight() const { return FMinHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int MaxHeight() const { return FMaxHeight; }
    void SetMinWidth(int value);
    void SetMinHeight(int value);
    void SetMaxWidth(int value);
    void SetMaxHeight(int value);
    TNotifyEvent OnChange;

private:
    void Changed();
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    const TClassInfo& ClassInfo() const override;

    // Tree.
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* value);
    // The form the control lies on (the top of its parent chain), or nullptr.
    TCustomForm* GetParentForm() const;
    // This control as a form, or nullptr: cheaper than a cast where a walk up the parents asks it
    // at every step.
    virtual TCustomForm* AsForm() const { return nullptr; }
    // Brings the control to the top (or bottom) of its parent's z-order.
    void BringToFront();
    void SendToBack();

    // Geometry, in the parent's client coordinates.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    TRect ClientRect() const { return GetClientRect(); }
    int ClientWidth() const { return GetClientRect().Width(); }
    int ClientHeight() const { return GetClientRect().Height(); }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    // Where the client area's (0, 0) lies on the screen.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    // A client point of this control in the client coordinates of parent (default: its form).
    TPoint ClientToParent(TPoint p, const TWinControl* parent = nullptr) const;
    TPoint ParentToClient(TPoint p, const TWinControl* parent = nullptr) const;

    // Layout properties.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);
    TMargins* Margins() const { return FMargins.get(); }
    void SetMargins(TMargins* value) { FMargins->Assign(value); }
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value);
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* value) { FConstraints->Assign(value); }
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool value);

    // State.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent up to a visible form.
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    // Enabled here and in every parent.
    bool IsEnabledInTree() const;
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont& Font() const { return *FFont; }
    void SetFont(const TFont& value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value) { FHint = value; }
    // Whether the control's hint is shown: its own setting, or while ParentShowHint is on (the
    // default) its parent's. Setting ShowHint turns ParentShowHint off.
    bool ShowHint() const;
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value) { FParentShowHint = value; }
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& value) { SetText(value); }
    const std::string& Text() const { return FText; }
    virtual void SetText(const std::string& value);
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Painting: Invalidate asks for a repaint of the control's area; Repaint and Update paint now.
    virtual void Invalidate();
    void Repaint();
    void Update();
    void Refresh() { Repaint(); }

    // Messages.
    intptr_t Perform(uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
    virtual void WndProc(TMessage& message);

    // Events.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TCanResizeEvent OnCanResize;

    // Called by the parent's align engine: bounds without touching the anchor rules.
    void SetAlignedBounds(int left, int top, int width, int height);
    // Paints the control itself into its form's backing surface (the form's paint pass calls it,
    // parents before children, bottom of the z-order first).
    virtual void PaintControl();
    // Draws what the control put off while its form waited to draw (TCustomForm::DrawingWaits).
    virtual void DrawAfterWait() {}
    // Whether the control has its own window in the framework's sense (a TWinControl): such
    // controls clip their lower siblings when they paint.
    virtual bool IsWindowed() const { return false; }

    // Input entry points used by the form's router.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    // Returns whether the wheel was handled; the router passes unhandled wheels to the parent.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);

protected:
    // Called when the size changed (not while reading).
    virtual void Resize();
    virtual bool CanResize(int& newWidth, int& newHeight);
    virtual bool CanAutoSize(int& newWidth, int& newHeight);
    // Clamps a new size to the constraints.
    virtual void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
    void DoConstrainedResize(int& width, int& height);
    void Loaded() override;
    virtual TRect GetClientRect() const;
    // Asks the parent (when not reading) to realign after a change of layout properties.
    void RequestAlign();
    // Re-applies the control's auto-size rule.
    virtual void AdjustSize();
    virtual void DoAutoSize() {}
    // Remembers the control's position against its parent's client size for anchoring.
    void UpdateAnchorRules();
    void Changed();

    // Default message handling: dispatch on the number.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message) {}
    virtual void VisibleChanging() {}

    // Handlers for messages; derived classes override the virtual do-methods or WndProc.
    void WMMouse(TMessage& message, uint32_t msg);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);

    // The part of the control that can be drawn now: its bounds in form coordinates, cut by the
    // client areas of its parents. Empty when not showing.
    TRect VisibleFormRect() const;

    friend class TWinControl;
    friend class TCustomForm;

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    std::unique_ptr<TMargins> FMargins;
    bool FAlignWithMargins = false;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    std::unique_ptr<TFont> FFont;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    // The published ShowHint: the control's own setting, written only when it does not follow
    // its parent.
    bool StoredShowHint() const { return !FParentShowHint && FShowHint; }
    std::string FText;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    bool FClicked = false;
    // Anchor rules: bounds and parent client size when the control was last placed explicitly.
    TRect FAnchorBounds;
    TSize FAnchorParentSize;
    bool FAnchorRulesSet = false;
};

using TControlList = std::vector<TControl*>;

// A control that holds child controls, can take the focus and aligns its children.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    const TClassInfo& ClassInfo() const override;
    bool IsWindowed() const override { return true; }
    // Whether the window hides what lies below it (a translucent child form does not).
    virtual bool IsOpaqueWindow() const { return true; }

    // Children in z-order, bottom first.
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const;
    const TControlList& ControlList() const { return FControls; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    // The top-most visible child at a client point that does not answer HTTRANSPARENT, or nullptr.
    TControl* ControlAtPos(TPoint pos, bool allowDisabled = false, bool allWinControls = false) const;
    // The deepest control at a client point (this when no child is hit), with the same rules.
    TControl* DeepControlAtPos(TPoint pos, bool allowDisabled = false);

    // Sends message to every direct child (stops when one sets a non-zero Result).
    void Broadcast(TMessage& message);
    // Calls proc for every child control.
    void NotifyControls(uint32_t msg);

    // Tab order among the parent's windowed children; -1 when not in a parent.
    int TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    // The focusable children in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;

    // Focus.
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    // The next (or previous) control in tab order after current, or nullptr.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                 bool checkParent) const;
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    // Align engine.
    TPadding* Padding() const { return FPadding.get(); }
    void SetPadding(TPadding* value) { FPadding->Assign(value); }
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel > 0; }
    void Realign();
    // The rectangle the children are aligned in: the client rectangle less the padding.
    virtual void AdjustClientRect(TRect& rect) const;
    // Places the children; control is the child whose change started the alignment (or nullptr).
    virtual void AlignControls(TControl* control, TRect& rect);
    // The extent of the children, for auto-size.
    virtual TRect GetControlExtents() const;
    bool Showing() const override;

    // The scale the controls were designed for (96 DPI: 1.0).
    double ScaleFactor() const { return FScaleFactor; }
    // Scales the children's bounds by m / d (isDpiChange: the monitor's resolution changed).
    virtual void ChangeScale(int m, int d, bool isDpiChange);
    void ChangeScale(int m, int d) { ChangeScale(m, d, false); }

    // The control's window in the framework's sense, a realized flag. A child is realized when it
    // is visible on a realized parent (after reading), or when HandleNeeded asks for it, hidden or
    // not; it stays realized while hidden and is unrealized when it leaves its parent. A form is
    // realized when its native window exists.
    virtual bool HandleAllocated() const { return FHandleAllocated; }
    // Realizes the parents, then this control and its visible children. Raises EInvalidOperation
    // when no form lies above the control.
    virtual void HandleNeeded();

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Keyboard entry points used by the form's router.
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void KeyPress(std::string& key);
    virtual void DoEnter();
    virtual void DoExit();
    // The text cursor in client coordinates (the input method shows its candidates there); empty
    // for a control without one.
    virtual TRect TextCursorRect() { return TRect(); }

    void PaintControl() override;
    void SetParent(TWinControl* value) override;

protected:
    void Loaded() override;
    void Dispatch(TMessage& message) override;
    void DoAutoSize() override;
    // Routing of a key: CN_KEYDOWN (dialog keys), then WM_KEYDOWN (handlers, with key preview).
    bool DoKeyDown(uint16_t& key, TShiftState shift);
    bool DoKeyUp(uint16_t& key, TShiftState shift);
    bool DoKeyPress(std::string& key);
    // Paints the control itself (before its children).
    virtual void PaintWindow() {}
    void AlignControl(TControl* control);
    // Realization: CreateWnd marks the control realized (it runs before the children are
    // realized); DestroyWnd clears the mark (after the children were unrealized).
    virtual void CreateWnd() { FHandleAllocated = true; }
    virtual void DestroyWnd() { FHandleAllocated = false; }
    // Realizes this control unless it is, then its visible children that are not.
    void CreateHandle();
    // Realizes the visible, not reading children of a realized control, depth first.
    void RealizeChildren();
    // Unrealizes the children, then this control.
    void DestroyHandle();
    // Realizes the control when it is visible on a realized parent and not being read.
    void UpdateRealized();

    friend class TControl;
    friend class TCustomForm;

    TControlList FControls;
    std::vector<TWinControl*> FTabList;
    std::unique_ptr<TPadding> FPadding;
    bool FTabStop = false;
    int FAlignLevel = 0;
    bool FAligning = false;
    bool FRealignPending = false;
    double FScaleFactor = 1.0;
    bool FHandleAllocated = false;
};

// A windowed control that paints itself with its canvas.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    const TClassInfo& ClassInfo() const override;
    // Draws into the form's backing surface at the control's place, clipped to its visible part.
    TCanvas& Canvas();

protected:
    virtual void Paint() {}
    // Fills the background with Color (unless csOpaque), then Paint.
    void PaintWindow() override;

private:
    std::unique_ptr<TCanvas> FCanvas;
};

// A control without children that paints itself with its canvas (labels, images).
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    const TClassInfo& ClassInfo() const override;
    TCanvas& Canvas();
    void PaintControl() override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TCanvas> FCanvas;
};

// The control that has the mouse captured (nullptr when none).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
void ReleaseCapture();

// The control under the mouse as the router last saw it.
TControl* GetMouseControl();

// Finds the control of the application at a screen point (skipping click-through, hidden and
// disabled windows), or nullptr.
TControl* FindDragTarget(TPoint screenPos, bool allowDisabled);

// The current mouse: cursor position on the screen.
struct TMouse {
    TPoint CursorPos() const;
    void SetCursorPos(TPoint p) const;
    int WheelScrollLines() const { return 3; }
};
extern TMouse Mouse;

// Geometry helpers for the align engine.
namespace align_detail {
// Applies the anchors of a control to its parent's new client size.
TRect AnchoredBounds(const TRect& original, TSize originalParent, TSize newParent, TAnchors anchors);
} // namespace align_detail

} // namespace vcl
