/*
 * Gives each windowed control a bitmap of its own, drawn by DrawPicture and put on the window by
 * PresentBuffer. A transparent control starts its bitmap from its parent's picture and those of
 * the overlapping siblings below, so lower pictures must be finished first and a redraw cascades
 * to children and to controls above. Redraw is the gate for this: it drops the request, leaves it
 * to the form or to the open theme pass, or draws at once. Changes to state, bounds, fonts and
 * colours end in Redraw, after colours and layout where those are affected.
 */
#include "design/core/Lumo.Controls.h"

#include "design/core/Lumo.ArrayHelpers.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.VarHelpers.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>

namespace Lumo {

using vcl::TRect;

namespace {

// The open theme passes and the controls whose redraw waits for the outermost to end.
int ThemePassDepth = 0;
// Holds plain pointers without duplicates. A control takes itself out in its destructor, so an
// entry does not outlive its control.
std::vector<FXWindowsControl*> ThemePassPending;

bool IsThemePending(const vcl::TControl* Control) {
    return std::find(ThemePassPending.begin(), ThemePassPending.end(), Control) != ThemePassPending.end();
}

void AddThemePending(FXWindowsControl* Control) {
    if (!IsThemePending(Control))
        ThemePassPending.push_back(Control);
}

// Draws the pending controls of a subtree once each, parents first; a redrawn control's transparent
// visible children are drawn with it, as Redraw's cascade does.
void DrawThemeTree(vcl::TControl* Control, bool ParentRedrawn) {
    // Works on a sorted copy of the child list, so drawing code that changes the parent's list
    // does not disturb the loops below. A control that is not an FXWindowsControl is not drawn
    // itself, but the walk still goes through it to reach pending controls deeper down.
    auto* parent = dynamic_cast<vcl::TWinControl*>(Control);
    std::vector<vcl::TControl*> children;
    if (parent) {
        children = parent->ControlList();
        FXWindowsControl::SortControlsByIndex(children);
        // A container drawn while hidden (a list's item template) is drawn into its parent: it
        // takes the new theme first.
        for (vcl::TControl* child : children)
            if (auto* fx = dynamic_cast<FXWindowsControl*>(child); fx && fx->DrawnWhileHidden())
                DrawThemeTree(child, false);
    }
    bool redrawn = false;
    if (auto* fx = dynamic_cast<FXWindowsControl*>(Control)) {
        // The same conditions as in RedrawControls: a transparent child has copied its parent's
        // old picture and must be drawn again even if it is not pending itself.
        const bool cascaded = ParentRedrawn && fx->Transparent() && (fx->Visible() || fx->IsDesigning()) &&
                              fx->Width() > 0 && fx->Height() > 0;
        if (IsThemePending(fx) || cascaded) {
            // Taken out before drawing, so the outer loop does not draw it a second time.
            // UpdateChildren is left out of the flags because the recursion below visits the
            // children. With three nested transparent controls that all change theme, separate
            // cascades would draw 3 + 2 + 1 = 6 pictures; this way it is 3.
            std::erase(ThemePassPending, fx);
            fx->Redraw(FXRedrawFlags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::Paint});
            redrawn = true;
        }
    }
    for (vcl::TControl* child : children)
        if (auto* fx = dynamic_cast<FXWindowsControl*>(child); !fx || !fx->DrawnWhileHidden())
            DrawThemeTree(child, redrawn);
}

bool IsFXMessage(uint32_t Msg) {
    return Msg >= FXMessageFirst && Msg <= FXMessageLast;
}

// Leaves the brush solid and in this colour, so later drawing on the same canvas starts from that
// brush and not from a clear one.
void FillWhole(vcl::TCanvas& Canvas, TColor Color) {
    Canvas.Brush().SetColor(Color);
    Canvas.Brush().SetStyle(vcl::bsSolid);
    Canvas.FillRect(Canvas.ClipRect());
}

} // namespace

// ---- FXCustomControl ----

const vcl::TClassInfo& FXCustomControl::ClassInfo() const {
    static const vcl::TClassInfo info{"FXCustomControl", &vcl::TCustomControl::ClassInfo(), {}};
    return info;
}

// ---- FXControlSize, FXControlPosition ----

FXControlSize::FXControlSize(vcl::TControl* Control) : FXPointGeneric(Control), FParent(Control) {}

const vcl::TClassInfo& FXControlSize::ClassInfo() const {
    using C = FXControlSize;
    // X stands for the width and Y for the height. Nothing is stored here: reads and writes go
    // straight to the control, so the values cannot drift from its real size.
    static const vcl::TClassInfo info{"FXControlSize",
                                      &FXPointGeneric::ClassInfo(),
                                      {vcl::props::Integer("X", &C::GetX, &C::SetX, std::nullopt),
                                       vcl::props::Integer("Y", &C::GetY, &C::SetY, std::nullopt)}};
    return info;
}

int FXControlSize::GetX() const {
    return FParent->Width();
}
int FXControlSize::GetY() const {
    return FParent->Height();
}
void FXControlSize::SetX(int Value) {
    FParent->SetWidth(Value);
}
void FXControlSize::SetY(int Value) {
    FParent->SetHeight(Value);
}

FXControlPosition::FXControlPosition(vcl::TControl* Control) : FXPointGeneric(Control), FParent(Control) {}

const vcl::TClassInfo& FXControlPosition::ClassInfo() const {
    using C = FXControlPosition;
    // Works as FXControlSize does, with X as the control's Left and Y as its Top.
    static const vcl::TClassInfo info{"FXControlPosition",
                                      &FXPointGeneric::ClassInfo(),
                                      {vcl::props::Integer("X", &C::GetX, &C::SetX, std::nullopt),
                                       vcl::props::Integer("Y", &C::GetY, &C::SetY, std::nullopt)}};
    return info;
}

int FXControlPosition::GetX() const {
    return FParent->Left();
}
int FXControlPosition::GetY() const {
    return FParent->Top();
}
void FXControlPosition::SetX(int Value) {
    FParent->SetLeft(Value);
}
void FXControlPosition::SetY(int Value) {
    FParent->SetTop(Value);
}

// ---- FXWindowsControl: construction ----

FXWindowsControl::FXWindowsControl(vcl::TComponent* AOwner) : FXCustomControl(AOwner) {
    // The platform's own margins take part in alignment from the start but are zero. They are
    // filled from FMargins whenever that changes, so MarginsFill is the place to set them.
    SetAlignWithMargins(true);
    Margins()->SetBounds(0, 0, 0, 0);
    // Until this object exists GetClientRect falls back to the whole control, and AlignControls
    // and GetControlExtents do the same without FPadding, because the platform can ask for them
    // while construction is still running.
    FInnerMargins = std::make_unique<FXSideValues>(this);
    FInnerMargins->OnChange = [this](vcl::TObject*) {
        Realign();
        InnerMarginsChanged();
    };
    FMargins = std::make_unique<FXSideValues>(this);
    FMargins->OnChange = [this](vcl::TObject*) {
        Margins()->SetBounds(FMargins->AbsoluteLeft(), FMargins->AbsoluteTop(), FMargins->AbsoluteRight(),
                             FMargins->AbsoluteBottom());
    };
    FPadding = std::make_unique<FXSideValues>(this);
    FPadding->OnChange = [this](vcl::TObject*) {
        Realign();
        PaddingChanged();
    };
    // Name and height are set before OnChange is attached, so setting up the font does not call
    // TextFontChanged on a half-built control. Without a theme manager the font keeps its default
    // height.
    FTextFont = std::make_unique<vcl::TFont>();
    FTextFont->SetName("Segoe UI");
    if (GlobalThemeManager)
        FTextFont->SetHeight(GlobalThemeManager->GetFormFontHeight());
    FTextFont->OnChange = [this](vcl::TFont&) { TextFontChanged(); };
    SetTabStop(true);
    SetParentColor(false);
    SetControlStyle(ControlStyle() + vcl::csCaptureMouse + vcl::csOpaque);
    Canvas().Brush().SetStyle(vcl::bsClear);
    FSize = std::make_unique<FXControlSize>(this);
    FPosition = std::make_unique<FXControlPosition>(this);
    FBackground = std::make_unique<vcl::TBitmap>(0, 0, vcl::pf32bit);
    FBuffer = std::make_unique<vcl::TBitmap>(0, 0, vcl::pf32bit);
    // Needs the bitmaps created just above. It comes last so that they match the size the control
    // has at this point.
    ResizeBuffer();
}

FXThemePass::FXThemePass() {
    ++ThemePassDepth;
}

// Passes nest when UpdateTheme calls itself for children. An inner pass lowers the count and
// leaves; the outermost brings it to 0, so the Redraw calls made from here draw at once and are
// not queued again.
FXThemePass::~FXThemePass() {
    if (--ThemePassDepth > 0)
        return;
    // A destructor must not let an exception out, as that would end the program. A failed drawing
    // is reported through the application instead, and the controls still pending are dropped.
    try {
        while (!ThemePassPending.empty()) {
            // The topmost pending control of the first one's chain starts a subtree.
            vcl::TControl* root = ThemePassPending.front();
            // Starting at the top matters because a transparent control copies its parent's
            // picture: drawn earlier, it would copy the old theme. The walk goes on past parents
            // that are not pending, since one further up may be.
            for (vcl::TControl* c = root->Parent(); c; c = c->Parent())
                if (IsThemePending(c))
                    root = c;
            DrawThemeTree(root, false);
            // DrawThemeTree has normally taken the root out already. Doing it here as well ensures
            // that the list shrinks with each turn and the loop ends.
            std::erase(ThemePassPending, root);
        }
    } catch (...) {
        ThemePassPending.clear();
        if (vcl::Application)
            vcl::Application->HandleException(std::current_exception());
    }
}

FXWindowsControl::~FXWindowsControl() {
    // The timer's callback holds this pointer, so it has to go before the object does. The same
    // reason applies to the pending list and to the popup menu's notification list, which both
    // refer to this control.
    StopIdleRelease();
    std::erase(ThemePassPending, this);
    Destroying();
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
}

const vcl::TClassInfo& FXWindowsControl::ClassInfo() const {
    using C = FXWindowsControl;
    using namespace vcl::props;
    // The last argument of a Boolean entry is the property's default and has to agree with what
    // the constructor sets, as TabStop does here with true.
    static const vcl::TClassInfo info{
        "FXWindowsControl",
        &FXCustomControl::ClassInfo(),
        {Boolean("AlignWithMargins", &vcl::TControl::AlignWithMargins, &vcl::TControl::SetAlignWithMargins,
                 true),
         Object<C, FXSideValues>("InnerMarginsFill", "FXSideValues", &C::InnerMarginsFill,
                                 &C::SetInnerMarginsFill),
         Boolean("Invisible", &C::Invisible, &C::SetInvisible, false),
         Object<C, FXSideValues>("MarginsFill", "FXSideValues", &C::MarginsFill, &C::SetMarginsFill),
         Float("Opacity", &C::Opacity, &C::SetOpacity, "Single"),
         Object<C, vcl::TComponent>("PopupMenu", "FXPopupMenu", &C::PopupMenu, &C::SetPopupMenu),
         Object<C, FXControlPosition>("Position", "FXControlPosition", &C::Position, &C::SetPosition),
         Object<C, FXControlSize>("Size", "FXControlSize", &C::Size, &C::SetSize),
         Boolean("TabStop", &vcl::TWinControl::TabStop, &vcl::TWinControl::SetTabStop, true),
         Boolean("Transparent", &C::Transparent, &C::SetTransparent, true)}};
    return info;
}

// ---- buffers and painting ----

vcl::TCanvas& FXWindowsControl::Buffer() {
    return DrawingBuffer().Canvas();
}

// Chooses the bitmap's size and decides again on each call whether one pixel is enough. A control
// of one colour at full opacity needs no more: at 300 by 200 a 32-bit picture takes 240,000 bytes,
// the single pixel 4. Negative sizes count as 0, and a bitmap that already fits is kept.
void FXWindowsControl::ResizeBuffer() {
    int w = std::max(Width(), 0), h = std::max(Height(), 0);
    FSolidBuffer =
        w > 0 && h > 0 && !IsDesigning() && SolidPicture() && PercentToAlpha(EffectiveOpacity()) == 255;
    if (FSolidBuffer)
        w = h = 1;
    vcl::TBitmap& drawing = DrawingBuffer();
    if (drawing.Width() == w && drawing.Height() == h)
        return;
    drawing.SetSize(w, h);
}

// The flag is cleared first: PresentedBuffer draws a released picture by calling this method, so a
// PaintContent that reads the buffer would otherwise start the drawing again without end. Resizing
// comes before the fill because it settles the bitmap that is drawn on, and the idle timer
// restarts last because it looks at the finished bitmap's width.
void FXWindowsControl::DrawPicture() {
    FPictureReleased = false;
    ResizeBuffer();
    FillWhole(DrawingBuffer().Canvas(), Color());
    PaintContent();
    RestartIdleRelease();
}

// The way to read the picture, for the control itself and for others that copy it. A picture given
// up while idle is drawn again here, so callers need not know about the release.
vcl::TBitmap& FXWindowsControl::PresentedBuffer() {
    if (FPictureReleased)
        DrawPicture();
    else if (FIdleRelease)
        RestartIdleRelease(); // a picture still read is not idle
    return *FBuffer;
}

// Switching this off stops the timer but does not bring back a picture already released; the next
// PresentedBuffer call does that.
void FXWindowsControl::SetReleasesIdlePicture(bool Value, uint32_t AfterMs) {
    FReleasesIdlePicture = Value;
    FIdleReleaseMs = AfterMs;
    if (Value)
        RestartIdleRelease();
    else
        StopIdleRelease();
}

// An id of 0 means that no timer is running, so calling this twice does no harm.
void FXWindowsControl::StopIdleRelease() {
    if (FIdleRelease)
        rtl::CurrentTimerService().Remove(FIdleRelease);
    FIdleRelease = 0;
}

// Moves the release to the full delay from now. With a delay of 5000 ms, a read 3000 ms after
// drawing puts the release at 8000 ms. If the service no longer knows the timer, Restart fails and
// a new one is added. Without a picture there is nothing to release and the timer stops.
void FXWindowsControl::RestartIdleRelease() {
    if (!FReleasesIdlePicture || IsDestroying() || FBuffer->Width() == 0) {
        StopIdleRelease();
        return;
    }
    rtl::TimerService& timers = rtl::CurrentTimerService();
    if (!FIdleRelease || !timers.Restart(FIdleRelease, FIdleReleaseMs))
        FIdleRelease = timers.Add(FIdleReleaseMs, [this] { ReleaseIdlePicture(); });
}

void FXWindowsControl::ReleaseIdlePicture() {
    StopIdleRelease();
    if (FPictureReleased || FBuffer->Width() == 0)
        return;
    // The size goes to 0 and the flag records why: PresentedBuffer redraws for the flag, not for
    // an empty bitmap. ReleaseBuffers empties the bitmap without setting it, so a hidden control
    // is not redrawn through this path.
    FBuffer->SetSize(0, 0);
    FPictureReleased = true;
#ifdef __GLIBC__
    // A large picture comes from the heap: its pages go back to the system now, not when the heap
    // next shrinks.
    malloc_trim(0);
#endif
}

// The full redraw: new picture, window, then the transparent children. Controls above are included
// on request.
void FXWindowsControl::Redraw(bool RedrawAbove) {
    FXRedrawFlags flags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::Paint, FXRedrawFlag::UpdateChildren};
    if (RedrawAbove)
        flags.Include(FXRedrawFlag::UpdateAbove);
    Redraw(flags);
}

// Asks three questions before drawing: can the control be drawn at all, is its form holding
// drawings back, is a theme pass open. Force skips all three, so its caller must know that drawing
// is possible. A request dropped by the first question is not remembered; CreateWnd and
// RedrawShownBranch draw the control once it has a window or is shown.
void FXWindowsControl::Redraw(FXRedrawFlags Flags) {
    if (!Flags.Contains(FXRedrawFlag::Force) &&
        (!FBufferedComponent || !Parent() || IsReading() || !HandleAllocated() || InHiddenBranch()))
        return;
    if (!Flags.Contains(FXRedrawFlag::Force)) {
        // Requests made during the wait add up. A waiting control with RedrawBuffer and Paint that
        // is then asked for UpdateAbove ends with all three, and DrawAfterWait performs them in
        // one go.
        if (vcl::TCustomForm* form = GetParentForm(); form && form->DrawingWaits()) {
            // Flags left by a wait on another form do not count.
            FWaitingRedraw = form->WaitsToDraw(this) ? FWaitingRedraw + Flags : Flags;
            form->WaitToDraw(this);
            return;
        }
    }
    if (ThemePassDepth > 0 && !Flags.Contains(FXRedrawFlag::Force)) {
        // A theme change draws every control once when it is done.
        AddThemePending(this);
        // The cast needs no check because GetControlsAbove returns only FXWindowsControl objects.
        if (Flags.Contains(FXRedrawFlag::UpdateAbove))
            for (vcl::TControl* c : GetControlsAbove())
                AddThemePending(static_cast<FXWindowsControl*>(c));
        return;
    }
    // The order is fixed: the window shows the picture just drawn, and children and controls above
    // copy that picture into their own. Cascading earlier would give them the old one.
    if (Flags.Contains(FXRedrawFlag::RedrawBuffer))
        DrawPicture();
    if (Flags.Contains(FXRedrawFlag::Paint))
        PresentBuffer();
    if (Flags.Contains(FXRedrawFlag::Invalidate))
        Invalidate();
    if (Flags.Contains(FXRedrawFlag::UpdateChildren))
        RedrawChildren();
    if (Flags.Contains(FXRedrawFlag::UpdateAbove))
        RedrawControlsAbove();
}

bool FXWindowsControl::WaitsToDraw() const {
    // The flags first: a cheap answer for the usual control, which has never waited.
    if (FWaitingRedraw.Empty())
        return false;
    const vcl::TCustomForm* form = GetParentForm();
    return form && form->WaitsToDraw(this);
}

void FXWindowsControl::DrawAfterWait() {
    // The flags are copied and cleared before Redraw, which may have to wait again and then stores
    // new ones. Clearing them afterwards would lose that second request.
    const FXRedrawFlags flags = FWaitingRedraw;
    FWaitingRedraw = {};
    if (!flags.Empty())
        Redraw(flags);
}

// Multiplies percentages up the parent chain. With 50 here, a transparent parent at 80 and above
// it an opaque one at 50, the parent yields 80 * 50 / 100 = 40 and this control 50 * 40 / 100 =
// 20. A parent of another kind has no influence.
float FXWindowsControl::EffectiveOpacity() const {
    double result = FOpacity;
    if (const auto* parent = dynamic_cast<const FXWindowsControl*>(Parent())) {
        // The chain goes on through transparent parents and stops at the first opaque one.
        const double factor = parent->Transparent() ? parent->EffectiveOpacity() : parent->Opacity();
        result = result * factor / 100;
    }
    return float(result);
}

// FHasEnteredTab becomes true on any gain of focus, not just through the Tab key. MouseDown clears
// it again after its own SetFocus, which leaves the line to focus gained without a click.
bool FXWindowsControl::FocusLineVisible() const {
    return FAutoFocusLine && Focused() && FHasEnteredTab && !IsDesigning();
}

// Puts the existing picture on the window without calling PaintContent, unless the picture was
// released. Uses the stretched pixel, a plain copy, or a mix with the background, depending on
// FSolidBuffer and the opacity.
void FXWindowsControl::PresentBuffer() {
    if (FBufferedComponent) {
        const uint8_t alpha = PercentToAlpha(EffectiveOpacity());
        if (FSolidBuffer) {
            // The one pixel over the whole control.
            Canvas().StretchDraw(vcl::Rect(0, 0, Width(), Height()), PresentedBuffer(), alpha);
        } else if (alpha == 255)
            Canvas().Draw(0, 0, PresentedBuffer());
        else {
            // PaintBackground and ReleaseBuffers can leave the background empty, and a resize can
            // leave it in the wrong size. Either way it is composed anew before the mix.
            if (FBackground->Width() != Width() || FBackground->Height() != Height()) {
                FBackground->SetSize(Width(), Height());
                ComposeBackground(*FBackground, false);
            }
            // Mixed in a separate bitmap because the window may already show this control.
            // Blending straight onto it at 50 percent would reach 75 percent on the second call
            // and more with each one after.
            vcl::TBitmap mixed(Width(), Height(), vcl::pf32bit);
            mixed.Canvas().Draw(0, 0, *FBackground);
            mixed.Canvas().Draw(0, 0, PresentedBuffer(), alpha);
            Canvas().Draw(0, 0, mixed);
        }
    }
    // The focus line goes on the window and not into the buffer. Controls that copy this picture
    // do not get the line, and it can be shown or removed by presenting again.
    if (FocusLineVisible()) {
        ComputeFocusRect();
        // ComputeFocusRect takes 2 off the right and bottom, and 1 is given back here: a client
        // width of 100 gives 98, then 99. The copy keeps FFocusRect itself unchanged.
        TRect line = FFocusRect;
        line.Right += 1;
        line.Bottom += 1;
        const TColor color =
            GlobalThemeManager ? GlobalThemeManager->SystemColor.GetForeGround() : vcl::clBlack;
        const auto pen = MakeGPPen(MakeGPColor(color, 255), 2);
        GDIRoundRect(Canvas(), FXRoundRect(line, 8, 8), nullptr, pen.get());
    }
    if (OnPaint)
        OnPaint(this);
}

void FXWindowsControl::PaintContent() {
    if (OnPaintBuffer)
        OnPaintBuffer(this);
}

// Has to run before the content that lies on it, since it covers the buffer. Below full opacity
// the background is also kept apart, because PresentBuffer needs what lies behind the control to
// mix the finished picture with.
void FXWindowsControl::PaintBackground(bool Solid) {
    if (PercentToAlpha(EffectiveOpacity()) == 255) {
        // An opaque control presents its picture alone: no copy of its background is kept.
        FBackground->SetSize(0, 0);
        ComposeBackground(DrawingBuffer(), Solid);
        return;
    }
    FBackground->SetSize(std::max(Width(), 0), std::max(Height(), 0));
    ComposeBackground(*FBackground, Solid);
    DrawingBuffer().Canvas().Draw(0, 0, *FBackground);
}

// Builds what is seen behind the control, from back to front: the parent's picture or a plain
// colour, then the siblings below. While the form is being read nothing is drawn, as parent and
// siblings may not be complete yet.
void FXWindowsControl::ComposeBackground(vcl::TBitmap& ABitmap, bool Solid) {
    if (IsReading())
        return;
    vcl::TCanvas& canvas = ABitmap.Canvas();
    vcl::TWinControl* parent = Parent();
    if (Solid || !FTransparent || !parent) {
        FillWhole(canvas, Color());
        return;
    }
    const TRect bounds = BoundsRect();
    if (auto* fxParent = dynamic_cast<FXWindowsControl*>(parent)) {
        // Child bounds and the parent's buffers share the parent's window coordinates, so the
        // picture is copied from the same place (no shift by the parent's inner margins). The copy
        // replaces what it covers: the colour shows only where it does not reach.
        const TRect common = vcl::IntersectRect(fxParent->ClientRect(), bounds);
        // Example: a parent's client area of 200 by 100 and a child at 180, 10 of 50 by 20. The
        // common part runs from 180 to 200 across, which is 0 to 20 in the child. That does not
        // cover its 50 pixels, so the colour is filled in first and the copy goes over it.
        TRect target = common;
        target.Offset(-bounds.Left, -bounds.Top);
        const TRect whole = vcl::Rect(0, 0, ABitmap.Width(), ABitmap.Height());
        if (vcl::IntersectRect(target, whole) != whole)
            FillWhole(canvas, Color());
        if (!common.IsEmpty())
            canvas.CopyRect(target, fxParent->PresentedBuffer().Canvas(), common);
    } else if (auto* themed = dynamic_cast<IFXControl*>(parent)) {
        FillWhole(canvas, themed->Background());
    } else {
        FillWhole(canvas, Color());
    }
    for (FXWindowsControl* sibling : OverlappingSiblingsBelow()) {
        // One overlap in three coordinate systems. With a sibling at 10, 10 and this control at
        // 40, 40, an overlap starting at 40, 40 is read from 30, 30 in the sibling and drawn at 0,
        // 0 here.
        const TRect common = vcl::IntersectRect(sibling->BoundsRect(), bounds);
        TRect source = common;
        source.Offset(-sibling->Left(), -sibling->Top());
        TRect target = common;
        target.Offset(-bounds.Left, -bounds.Top);
        sibling->DrawTo(source, canvas, target);
    }
}

// A lower ComponentIndex means further back. Hidden siblings and those that merely touch at an
// edge, with an empty intersection, are left out. The result keeps the parent's list order, which
// is the order ComposeBackground draws in.
std::vector<FXWindowsControl*> FXWindowsControl::OverlappingSiblingsBelow() const {
    std::vector<FXWindowsControl*> below;
    vcl::TWinControl* parent = Parent();
    if (!parent)
        return below;
    const TRect bounds = BoundsRect();
    const int index = ComponentIndex();
    for (vcl::TControl* c : parent->ControlList()) {
        if (c == this || !c->Visible() || vcl::IntersectRect(c->BoundsRect(), bounds).IsEmpty())
            continue;
        if (auto* sibling = dynamic_cast<FXWindowsControl*>(c); sibling && sibling->ComponentIndex() < index)
            below.push_back(sibling);
    }
    return below;
}

bool FXWindowsControl::BackgroundIsSolid() const {
    vcl::TWinControl* parent = Parent();
    // In these cases ComposeBackground fills with the control's own colour and looks at nothing
    // else.
    if (!FTransparent || !parent)
        return true;
    auto* fxParent = dynamic_cast<FXWindowsControl*>(parent);
    if (!fxParent)
        return dynamic_cast<IFXControl*>(parent) != nullptr;
    // The siblings below that show through, drawn in list order: the last one decides when it
    // covers the whole control with one colour and nothing on it; any other makes a picture.
    const TRect bounds = BoundsRect();
    const std::vector<FXWindowsControl*> below = OverlappingSiblingsBelow();
    if (!below.empty()) {
        const FXWindowsControl* top = below.back();
        const bool childless = std::none_of(top->ControlList().begin(), top->ControlList().end(),
                                            [](vcl::TControl* c) { return c->Visible(); });
        return top->FSolidBuffer && childless && vcl::IntersectRect(top->BoundsRect(), bounds) == bounds;
    }
    // The parent's one colour counts if it reaches under the whole control. A control that sticks
    // out of the client area shows its own colour there, which makes two.
    return fxParent->FSolidBuffer && vcl::IntersectRect(fxParent->ClientRect(), bounds) == bounds;
}

void FXWindowsControl::DrawTo(vcl::TCanvas& ACanvas, const TRect& Destination) {
    DrawTo(AbsoluteRect(), ACanvas, Destination);
}

// Draws the part Client of this control, then its visible children over it, each of which does the
// same for its own children. Nested controls therefore appear in the copy although their pictures
// are in separate bitmaps.
void FXWindowsControl::DrawTo(const TRect& Client, vcl::TCanvas& ACanvas, const TRect& Destination) {
    CopyRectAlpha(ACanvas, Destination, PresentedBuffer().Canvas(), Client,
                  PercentToAlpha(EffectiveOpacity()));
    const TRect client = ClientRect();
    for (vcl::TControl* c : ControlList()) {
        auto* child = dynamic_cast<FXWindowsControl*>(c);
        if (!child || !child->Visible() || vcl::IntersectRect(child->BoundsRect(), Client).IsEmpty())
            continue;
        TRect part = child->BoundsRect();
        part.Left = std::max(part.Left, client.Left);
        part.Top = std::max(part.Top, client.Top);
        part.Right = std::min(part.Right, client.Right);
        part.Bottom = std::min(part.Bottom, client.Bottom);
        if (part.IsEmpty())
            continue;
        TRect target = part;
        // Moves from this control's coordinates to the canvas: with Client starting at 30 and
        // Destination at 0, a child at 35 lands at 5.
        target.Offset(Destination.Left - Client.Left, Destination.Top - Client.Top);
        // The child's own picture of the clipped part: a child cut at its left or top edge
        // starts its source there, not at its corner.
        TRect source = part;
        source.Offset(-child->Left(), -child->Top());
        child->DrawTo(source, ACanvas, target);
    }
}

// The platform's paint request shows the stored picture; a change of appearance needs Redraw
// instead.
void FXWindowsControl::Paint() {
    FXCustomControl::Paint();
    PresentBuffer();
}

void FXWindowsControl::Invalidate() {
    // Shows the present picture at once and then lets the platform schedule its own repaint. It
    // does not draw a new picture, so it suits changes outside the buffer, such as the focus line.
    if (IsReading() || !Visible())
        return;
    PresentBuffer();
    FXCustomControl::Invalidate();
}

// ---- cascaded redraws ----

void FXWindowsControl::SortControlsByIndex(std::vector<vcl::TControl*>& Controls) {
    // Ascending, so the controls further back come first and those in front can copy their
    // finished pictures.
    TArrayUtils<vcl::TControl*>::Sort(Controls, [](vcl::TControl* const& A, vcl::TControl* const& B) {
        return TType<int>::Compare(A->ComponentIndex(), B->ComponentIndex());
    });
}

// Takes the list by value: sorting does not touch the caller's order, and the loop does not depend
// on the parent's live list.
void FXWindowsControl::RedrawControls(std::vector<vcl::TControl*> Controls) {
    SortControlsByIndex(Controls);
    for (vcl::TControl* c : Controls) {
        auto* control = dynamic_cast<FXWindowsControl*>(c);
        // Opaque controls keep their picture: it does not depend on what lies below. One that
        // waits to draw draws at its turn, after this drawing (see TCustomForm::WaitToDraw).
        if (control && control->Transparent() && (control->Visible() || control->IsDesigning()) &&
            control->Width() > 0 && control->Height() > 0 && !control->WaitsToDraw())
            control->Redraw(false);
    }
}

void FXWindowsControl::RedrawChildren() {
    RedrawControls(GetChildControls());
}

void FXWindowsControl::RedrawControlsAbove() {
    RedrawControls(GetControlsAbove());
}

// The counterpart of OverlappingSiblingsBelow, with a higher ComponentIndex. Hidden controls are
// included here; RedrawControls leaves them out when it draws.
std::vector<vcl::TControl*> FXWindowsControl::GetControlsAbove() const {
    std::vector<vcl::TControl*> result;
    if (!Parent())
        return result;
    const int index = ComponentIndex();
    const TRect bounds = BoundsRect();
    for (vcl::TControl* c : Parent()->ControlList())
        if (c != this && !vcl::IntersectRect(c->BoundsRect(), bounds).IsEmpty() &&
            dynamic_cast<FXWindowsControl*>(c) && c->ComponentIndex() > index)
            result.push_back(c);
    return result;
}

std::vector<vcl::TControl*> FXWindowsControl::GetChildControls() const {
    return ControlList();
}

std::vector<vcl::TComponent*> FXWindowsControl::GetChildComponents() const {
    return ComponentList();
}

// ---- redraw helpers ----

bool FXWindowsControl::InHiddenBranch() const {
    if (IsDesigning())
        return false;
    // The usual branch is shown whole: answered without asking any control what it is.
    const vcl::TControl* hidden = this;
    // This first walk does without casts. If it reaches a form or the end of the chain, no control
    // on the way is hidden and the answer is already no.
    while (hidden && !hidden->AsForm() && hidden->Visible())
        hidden = hidden->Parent();
    if (!hidden || hidden->AsForm())
        return false;
    // Goes upwards and asks for FDrawnWhileHidden before visibility, so a hidden container with
    // that flag counts as shown for itself and its content. A control hidden inside such a
    // container is met first and still counts as hidden. The form's own visibility plays no part.
    for (const vcl::TControl* c = this; c && !c->AsForm(); c = c->Parent()) {
        if (const auto* fx = dynamic_cast<const FXWindowsControl*>(c); fx && fx->FDrawnWhileHidden)
            return false;
        if (!c->Visible())
            return true;
    }
    return false;
}

void FXWindowsControl::SetDrawnWhileHidden(bool Value) {
    if (Value == FDrawnWhileHidden)
        return;
    FDrawnWhileHidden = Value;
    // Redraw has refused to draw the hidden branch until now, so its pictures are made at this
    // point. Switching the flag off leaves them as they are.
    if (Value)
        RedrawShownBranch();
}

// Frees the pictures of a branch that is no longer shown. RedrawShownBranch makes them again when
// it reappears. An idle timer still running does no harm, as ReleaseIdlePicture returns when the
// width is 0.
void FXWindowsControl::ReleaseBuffers() {
    FBuffer->SetSize(0, 0);
    FBackground->SetSize(0, 0);
    // A container drawn while hidden keeps its pictures: they are shown elsewhere at any time.
    for (vcl::TControl* c : ControlList())
        if (auto* child = dynamic_cast<FXWindowsControl*>(c); child && !child->FDrawnWhileHidden)
            child->ReleaseBuffers();
}

void FXWindowsControl::RedrawShownBranch() {
    if (InHiddenBranch() || Width() <= 0 || Height() <= 0)
        return;
    // UpdateChildren is left out because the loop below visits the children itself. That cascade
    // would skip opaque children, whose released pictures are needed here too, and would draw
    // transparent ones twice.
    Redraw(FXRedrawFlags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::Paint});
    std::vector<vcl::TControl*> children = ControlList();
    SortControlsByIndex(children);
    for (vcl::TControl* c : children)
        if (auto* child = dynamic_cast<FXWindowsControl*>(c))
            child->RedrawShownBranch();
}

bool FXWindowsControl::IsReadyToDraw() const {
    return !IsReading() && Parent() && HandleAllocated();
}

void FXWindowsControl::RedrawIfReady() {
    if (IsReadyToDraw())
        Redraw();
}

void FXWindowsControl::RelayoutAndRedrawIfReady() {
    if (!IsReadyToDraw())
        return;
    RecalculateLayout();
    Redraw();
}

void FXWindowsControl::RecolorRelayoutAndRedrawIfReady() {
    if (!IsReadyToDraw())
        return;
    // Colours and layout are inputs to the drawing, so both are brought up to date before Redraw.
    RefreshColors();
    RecalculateLayout();
    Redraw();
}

// ---- geometry ----

void FXWindowsControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool changed = ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height();
    // The list has to be taken before the move, because GetControlsAbove compares with the current
    // bounds. Those controls are redrawn after it, when this control no longer lies under them in
    // its old place. Controls above the new place are a matter for BoundsChanged.
    if (changed && !IsReading()) {
        // The controls above showed the old picture of this one.
        const std::vector<vcl::TControl*> above = GetControlsAbove();
        FXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        RedrawControls(above);
    } else {
        FXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    if (changed)
        BoundsChanged();
}

// The first two values move the corner out and the last two are the total growth. Inflate(2, 2, 4,
// 4) turns 10, 10, 50, 20 into 8, 8, 54, 24, which is 2 pixels more on each side.
void FXWindowsControl::Inflate(int ALeft, int ATop, int AWidth, int AHeight) {
    SetBounds(Left() - ALeft, Top() - ATop, Width() + AWidth, Height() + AHeight);
}

void FXWindowsControl::CenterInParent() {
    if (!Parent())
        return;
    // The division drops the half pixel: 101 and 50 give 25. A control larger than its parent gets
    // a negative position and sticks out on both sides.
    SetBounds((Parent()->Width() - Width()) / 2, (Parent()->Height() - Height()) / 2, Width(), Height());
}

TRect FXWindowsControl::GetClientRect() const {
    if (!FInnerMargins)
        return AbsoluteRect();
    TRect r = FInnerMargins->RectangleInflate(AbsoluteRect());
    // Margins larger than the control would turn the rectangle inside out. A span from 8 to 2
    // becomes 2 to 2, which is empty but still ordered for the code that computes with it.
    if (r.Left > r.Right)
        r.Left = r.Right;
    if (r.Top > r.Bottom)
        r.Top = r.Bottom;
    return r;
}

TRect FXWindowsControl::GetContentRect() const {
    return FPadding->RectangleInflate(ClientRect());
}

void FXWindowsControl::AlignControls(vcl::TControl* AControl, TRect& Rect) {
    // Rect is changed in place before the platform shares it out, so aligned children stay within
    // the padding. GetControlExtents adds the padding back when the size is worked out from the
    // children.
    if (FPadding)
        Rect = FPadding->RectangleInflate(Rect);
    FXCustomControl::AlignControls(AControl, Rect);
}

TRect FXWindowsControl::GetControlExtents() const {
    const TRect extents = FXCustomControl::GetControlExtents();
    return FPadding ? FPadding->RectangleExpand(extents) : extents;
}

void FXWindowsControl::AfterResize() {
    // Layout alone: a size set through SetBounds is redrawn by BoundsChanged.
    if (!IsReading())
        RecalculateLayout();
}

void FXWindowsControl::InnerMarginsChanged() {
    Resize();
    RecalculateLayout();
    RedrawIfReady();
}

void FXWindowsControl::PaddingChanged() {
    Resize();
    RecalculateLayout();
    RedrawIfReady();
}

void FXWindowsControl::BoundsChanged() {
    Redraw();
}

void FXWindowsControl::ComputeFocusRect() {
    FFocusRect = ClientRect();
    FFocusRect.Right -= 2;
    FFocusRect.Bottom -= 2;
}

void FXWindowsControl::TextFontChanged() {
    Redraw();
}

// ---- scaling ----

void FXWindowsControl::ChangeScale(int M, int D, bool IsDpiChange) {
    // A change from 96 to 144 dpi arrives as M = 144 and D = 96 and scales by 1.5. A D of 0 has no
    // ratio, so the control's own values then stay as they are.
    FXCustomControl::ChangeScale(M, D, IsDpiChange);
    if (D == 0)
        return;
    ApplyScale(float(M) / float(D));
    if (IsDpiChange) {
        RecalculateLayout();
        Redraw();
    }
}

void FXWindowsControl::ApplyScale(float Scaling) {
    // Rounds to the nearest whole number, and halves to the even one in the default rounding mode:
    // -13 * 1.5 = -19.5 becomes -20, while -11 * 1.5 = -16.5 becomes -16.
    FTextFont->SetHeight(int(std::nearbyint(double(FTextFont->Height()) * Scaling)));
    FInnerMargins->ScaleChanged(Scaling);
    FMargins->ScaleChanged(Scaling);
    FPadding->ScaleChanged(Scaling);
    RecalculateLayout();
}

// ---- window life ----

void FXWindowsControl::Loaded() {
    FXCustomControl::Loaded();
}

void FXWindowsControl::CreateWnd() {
    // The window has to exist first: Redraw in HandleReady drops the request as long as no handle
    // is allocated.
    FXCustomControl::CreateWnd();
    FCreated = true;
    HandleReady();
}

void FXWindowsControl::HandleReady() {
    RefreshColors();
    RecalculateLayout();
    Redraw();
}

void FXWindowsControl::AllocateHandles() {
    // Goes from parent to child, since a child window is created inside its parent's window.
    HandleNeeded();
    for (vcl::TControl* c : GetChildControls())
        if (auto* child = dynamic_cast<FXWindowsControl*>(c))
            child->AllocateHandles();
}

void FXWindowsControl::UpdateTheme(bool UpdateChildren) {
    // Collects the Redraw calls of this control and of all the calls nested below. The drawing
    // happens when the outermost pass object is destroyed, on either way out of the method, so
    // colours and layouts are already updated by then.
    FXThemePass pass;
    RefreshColors();
    RecalculateLayout();
    Redraw(false);
    if (!UpdateChildren)
        return;
    for (vcl::TControl* c : GetChildControls())
        if (auto* themed = dynamic_cast<IFXComponent*>(c))
            themed->UpdateTheme(UpdateChildren);
    // A control that is both a child and owned here is updated twice, but the pending list takes
    // it once, so it is not drawn twice for that.
    for (vcl::TComponent* c : GetChildComponents())
        if (auto* themed = dynamic_cast<IFXComponent*>(c))
            themed->UpdateTheme(UpdateChildren);
}

TColor FXWindowsControl::GetParentBackgroundColor(TColor Default) const {
    return ParentFXBackground(*this, Default);
}

// ---- properties ----

void FXWindowsControl::SetPopupMenu(vcl::TComponent* Value) {
    if (Value == FPopupMenu)
        return;
    // The notification registration follows the pointer: the old menu must not report to this
    // control any more, and the new one must, so that Notification can clear FPopupMenu when the
    // menu is freed first.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
}

void FXWindowsControl::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    FXCustomControl::Notification(AComponent, Operation);
    if (Operation == vcl::opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void FXWindowsControl::SetTransparent(bool Value) {
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    Redraw();
}

void FXWindowsControl::SetOpacity(float Value) {
    // Values outside 0 to 100 are ignored and not clamped. The condition is written as a negation
    // so that NaN, which fails both comparisons, is refused as well.
    if (Value == FOpacity || !(Value >= 0 && Value <= 100))
        return;
    FOpacity = Value;
    RedrawIfReady();
}

void FXWindowsControl::SetInvisible(bool Value) {
    if (Value == Invisible())
        return;
    // The earlier opacity is not remembered: a control at 40 that is made invisible and then
    // visible again comes back at 100.
    FOpacity = Value ? 0 : 100;
    RedrawIfReady();
}

// ---- input ----

void FXWindowsControl::ApplyInteractionState(FXControlState State, bool Force, bool RememberPrevious) {
    // An unchanged state causes no redraw unless Force is set. The previous state is saved before
    // the new one replaces it, and InteractionChanged runs last so that it sees both.
    if (State == FInteraction && !Force)
        return;
    if (RememberPrevious)
        FPreviousInteraction = FInteraction;
    FInteraction = State;
    InteractionChanged();
}

void FXWindowsControl::InteractionChanged() {
    Redraw();
}

void FXWindowsControl::MouseEnter() {
    SetInteractionState(FXControlState::Hover);
    FXCustomControl::MouseEnter();
}

void FXWindowsControl::MouseLeave() {
    SetInteractionState(FXControlState::None);
    FXCustomControl::MouseLeave();
}

void FXWindowsControl::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXCustomControl::MouseDown(Button, Shift, X, Y);
    // The press happened on the control, whatever hover state the last crossing left.
    if (FInteraction != FXControlState::Press && Button == vcl::mbLeft)
        SetInteractionState(FXControlState::Press);
    // SetFocus leads to DoEnter, which switches the focus line on. The block below must therefore
    // come after it.
    if (FInteraction == FXControlState::Press && CanFocus() && !Focused())
        SetFocus();
    // A click takes away the keyboard focus line that the focus change has just set.
    if (FHasEnteredTab) {
        FHasEnteredTab = false;
        if (FAutoFocusLine)
            Redraw();
    }
}

void FXWindowsControl::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXCustomControl::MouseUp(Button, Shift, X, Y);
    // DblClick sets this flag and the release of the button ends it.
    FDoubleClickInProgress = false;
    if (FInteraction == FXControlState::Press)
        SetInteractionState(FXControlState::Hover);
    if (Button == vcl::mbRight)
        ShowContextMenu(X, Y);
}

void FXWindowsControl::DblClick() {
    FDoubleClickInProgress = true;
    FXCustomControl::DblClick();
}

void FXWindowsControl::ShowContextMenu(int X, int Y) {
    // The cast gives null for a missing menu as well as for one without this interface, and then
    // nothing opens. X and Y are relative to the control.
    if (auto* menu = dynamic_cast<IFXContextMenu*>(FPopupMenu))
        menu->PopupAtPoint(ClientToScreen({X, Y}));
}

void FXWindowsControl::DoEnter() {
    FXCustomControl::DoEnter();
    UpdateFocusLine(true);
}

void FXWindowsControl::DoExit() {
    FXCustomControl::DoExit();
    UpdateFocusLine(false);
}

void FXWindowsControl::UpdateFocusLine(bool Value) {
    if (!FAutoFocusLine)
        return;
    FHasEnteredTab = Value;
    // Presenting again is enough, because the line is not part of the picture.
    Invalidate();
}

// Can take permission away but does not grant it. With just CatchTab set, Tab clears Allow while
// the arrow keys and other keys leave it as it was.
void FXWindowsControl::FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {
    if (FFocusFlags.Empty())
        return;
    FXFocusFlag flag;
    switch (Key) {
    case vcl::VK_TAB:
        flag = FXFocusFlag::CatchTab;
        break;
    case vcl::VK_LEFT:
        flag = FXFocusFlag::CatchLeft;
        break;
    case vcl::VK_UP:
        flag = FXFocusFlag::CatchUp;
        break;
    case vcl::VK_RIGHT:
        flag = FXFocusFlag::CatchRight;
        break;
    case vcl::VK_DOWN:
        flag = FXFocusFlag::CatchDown;
        break;
    default:
        return;
    }
    if (FFocusFlags.Contains(flag))
        Allow = false;
}

// ---- messages ----

void FXWindowsControl::WndProc(vcl::TMessage& Message) {
    // The cases call the inherited handling themselves, mostly before their own work so that it
    // sees the new state. The colour and font cases leave it out.
    switch (Message.Msg) {
    case vcl::WM_NCHITTEST:
        FXCustomControl::WndProc(Message);
        if (!FHitTest && !IsDesigning())
            Message.Result = vcl::HTTRANSPARENT; // the mouse goes to what lies below
        break;
    case vcl::CN_KEYDOWN:
    case vcl::CN_KEYUP: {
        bool allow = true;
        const auto key = static_cast<uint16_t>(Message.WParam);
        // LParam carries the modifiers as the bits of a shift state. The comparison for F10 (VK_F1
        // + 9) is exact, so Ctrl+Shift+F10 does not open the menu and goes through the filters
        // like other keys.
        const auto shift = vcl::TShiftState::FromBits(static_cast<uint64_t>(Message.LParam));
        // The Menu key and Shift+F10 open the context menu, as a right click does.
        if (Message.Msg == vcl::CN_KEYDOWN &&
            (key == vcl::VK_APPS || (key == vcl::VK_F1 + 9 && shift == vcl::TShiftState{vcl::ssShift}))) {
            // Below the text cursor where the control has one, else in its middle.
            const vcl::TRect caret = TextCursorRect();
            if (caret.IsEmpty())
                ShowContextMenu(Width() / 2, Height() / 2);
            else
                ShowContextMenu(caret.Left, caret.Bottom);
            Message.Result = 1;
            break;
        }
        if (Message.Msg == vcl::CN_KEYDOWN)
            FilterKeyDown(allow, key, shift);
        else
            FilterKeyUp(allow, key, shift);
        if (allow)
            FXCustomControl::WndProc(Message);
        else
            Message.Result = 0; // the key goes to the control's own handling
        break;
    }
    case vcl::CM_ENABLEDCHANGED:
        FXCustomControl::WndProc(Message);
        // A hover or press state from before the change would otherwise stay, as a disabled window
        // gets no mouse messages to end it.
        SetInteractionState(FXControlState::None);
        if (FBufferedComponent) {
            UpdateTheme(false);
            Redraw();
        }
        break;
    case vcl::CM_VISIBLECHANGED:
        FXCustomControl::WndProc(Message);
        // Hidden controls are still drawn in the designer, so their pictures are neither released
        // nor rebuilt there.
        if (IsDesigning())
            break;
        if (Visible())
            RedrawShownBranch();
        else if (!FDrawnWhileHidden)
            ReleaseBuffers();
        break;
    case vcl::CM_COLORCHANGED:
    case vcl::CM_FONTCHANGED:
        // Controls set Color inside PaintContent; the platform's repaint is not wanted.
        break;
    case vcl::WM_MOVE:
        FXCustomControl::WndProc(Message);
        AfterMove();
        break;
    case vcl::WM_SIZE:
        // The inherited handling comes first so that the layout is computed from the new size.
        FXCustomControl::WndProc(Message);
        AfterResize();
        break;
    default:
        FXCustomControl::WndProc(Message);
        break;
    }
    // The design system's own messages reach the controls at every depth.
    if (IsFXMessage(Message.Msg))
        Broadcast(Message);
}

// ---- FXContainerWindowsControl ----

FXContainerWindowsControl::FXContainerWindowsControl(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    SetTabStop(false);
    SetControlStyle(ControlStyle() + vcl::csAcceptsControls);
    // An opaque container keeps its picture when something below it changes, and the opacity chain
    // of its children ends at it.
    SetTransparent(false);
}

const vcl::TClassInfo& FXContainerWindowsControl::ClassInfo() const {
    using C = FXContainerWindowsControl;
    using namespace vcl::props;
    // TabStop is listed again because its default differs from the base class, in step with the
    // constructor.
    static const vcl::TClassInfo info{
        "FXContainerWindowsControl",
        &FXWindowsControl::ClassInfo(),
        {Object<C, FXSideValues>("PaddingFill", "FXSideValues", &C::PaddingFill, &C::SetPaddingFill),
         Boolean("TabStop", &vcl::TWinControl::TabStop, &vcl::TWinControl::SetTabStop, false)}};
    return info;
}

TColor ParentFXBackground(const vcl::TControl& Control, TColor Default) {
    // Looks at the direct parent only. A missing parent, or one without the interface, gives
    // Default.
    if (auto* themed = dynamic_cast<IFXControl*>(Control.Parent()))
        return themed->Background();
    return Default;
}

} // namespace Lumo
