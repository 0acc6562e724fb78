/*
 * Draws a form's own title bar, runs its caption buttons and starts moving or resizing the window.
 * The settings live in the form's TTitleBar, and the panel draws and reacts as a bar while that is
 * enabled and names it as Control. Slots works out the buttons afresh from the right edge
 * leftwards; painting, hit testing and clicks share its order, and FHover and FPressed are indexes
 * into it. A press is remembered in MouseDown and acted on in MouseUp, or becomes a window drag in
 * MouseMove. FormMouseDown and FormMouseMove handle the form's edges, in form coordinates.
 */
#include "platform/vcl/TitleBarPanel.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

#include <cstdlib>

namespace vcl {

namespace {

// How far the pointer moves with the button down before a press on the caption moves the window.
constexpr int DragThreshold = 4;
// The caption's distance from the left edge. Windows here carry no icon of their own, so the
// caption takes the icon's place whether the bar would show one or not.
constexpr int CaptionInset = 12;
// A corner reaches this far along both edges it joins.
constexpr int CornerSize = 12;
// The size of the line glyphs of the caption buttons.
constexpr int GlyphSize = 10;
// The close button turns red under the mouse, as desktops do.
constexpr TColor CloseHoverBack = RGB(196, 43, 28);
constexpr TColor ClosePressedBack = RGB(200, 64, 49);

// Weight 0 gives a and 1 gives b; values between blend each channel, rounded to the nearest.
// Channels 100 and 200 at 0.45 give 145. ColorToRGB comes first because a system colour has no
// channels of its own to read.
TColor Mix(TColor a, TColor b, double weight) {
    a = ColorToRGB(a);
    b = ColorToRGB(b);
    auto mix = [weight](int x, int y) { return static_cast<uint8_t>(x + (y - x) * weight + 0.5); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

bool IsDark(TColor c) {
    c = ColorToRGB(c);
    // Perceived brightness in thousandths: the weights add up to 1000, so the limit is a level of
    // 128. Grey 127 is dark, grey 128 is not, and pure red at 76245 is dark.
    return GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 < 128000;
}

TColor Or(TColor value, TColor fallback) {
    // clNone stands for a colour that is not set. Nested calls make a chain in which the first set
    // colour wins.
    return value == clNone ? fallback : value;
}

TCursor CursorOf(backend::TWindowEdge edge) {
    using backend::TWindowEdge;
    switch (edge) {
    case TWindowEdge::North:
    case TWindowEdge::South:
        return crSizeNS;
    case TWindowEdge::West:
    case TWindowEdge::East:
        return crSizeWE;
    case TWindowEdge::NorthWest:
    case TWindowEdge::SouthEast:
        return crSizeNWSE;
    // North-east and south-west, which share a diagonal.
    default:
        return crSizeNESW;
    }
}

} // namespace

TCustomTitleBarPanel::TCustomTitleBarPanel(TComponent* owner) : TCustomControl(owner) {
    // The panel paints all of itself (or, on a bar too thin to draw, nothing at all).
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csAcceptsControls);
    SetBounds(0, 0, 300, 31);
}

const TClassInfo& TCustomTitleBarPanel::ClassInfo() const {
    static const TClassInfo info{"TCustomTitleBarPanel", &TCustomControl::ClassInfo(), {}};
    return info;
}

TCustomForm* TCustomTitleBarPanel::Form() const {
    // Only a direct parent counts: on any other container this is null and the panel does not act
    // as a bar.
    return dynamic_cast<TCustomForm*>(Parent());
}

bool TCustomTitleBarPanel::Active() const {
    const TCustomForm* form = Form();
    if (!form)
        return false;
    const TTitleBar& bar = form->CustomTitleBar();
    // Concerns the bar, not whether the form is the active window. When false, Slots is empty,
    // Paint draws nothing and the mouse handlers stop early. EdgeAt does not ask for it, so a bar
    // too thin to draw still leaves the form's edges usable.
    return bar.Enabled && bar.Control == this && bar.Height > 1 && Height() > 1;
}

int TCustomTitleBarPanel::TitleBarInset(const TCustomForm& form) {
    const TTitleBar& bar = form.CustomTitleBar();
    // A hidden bar, or one sitting on another parent, takes no room from the form.
    if (!bar.Enabled || !bar.Control || !bar.Control->Visible() || bar.Control->Parent() != &form)
        return 0;
    return std::max(bar.Height, 0);
}

void TCustomTitleBarPanel::PlaceOnForm() {
    TCustomForm* form = Form();
    if (!form || TitleBarInset(*form) == 0 || form->CustomTitleBar().Control != this)
        return;
    SetAlignedBounds(0, 0, form->ClientWidth(), form->CustomTitleBar().Height);
    // Above the other controls; child forms (the dimming overlay) stay above the bar.
    bool covered = false, seen = false;
    // Walks the children in their stacking order: a control that comes after this panel lies above
    // it. Child forms are meant to be there and do not count.
    for (TControl* c : form->ControlList()) {
        if (c == this)
            seen = true;
        else if (seen && !dynamic_cast<TCustomForm*>(c))
            covered = true;
    }
    // With nothing on top the order is left untouched, which avoids restacking on each placement.
    if (!covered)
        return;
    BringToFront();
    // A copy, because BringToFront reorders the list being walked. Raising the child forms in
    // their listed order keeps their order among themselves.
    const TControlList controls = form->ControlList();
    for (TControl* c : controls)
        if (dynamic_cast<TCustomForm*>(c))
            c->BringToFront();
}

std::vector<TCustomTitleBarPanel::TSlot> TCustomTitleBarPanel::Slots() const {
    std::vector<TSlot> slots;
    const TCustomForm* form = Form();
    // Active also guarantees that form is not null for the lines below.
    if (!Active())
        return slots;
    const TBorderIcons icons = form->BorderIcons();
    // Dialogs and tool windows have only the close button.
    const TFormBorderStyle style = form->BorderStyle();
    const bool sizing = style != bsDialog && style != bsToolWindow && style != bsSizeToolWin;
    // The right edge of the next button; each add moves it left by that button's width. On a bar
    // 300 wide with two 40-wide custom buttons and no others, the last one gets 260..300 and the
    // one before it 220..260.
    int right = Width();
    auto add = [&](TTitleBarButtonKind kind, int width, int custom) {
        slots.push_back({Rect(right - width, 0, right, Height()), kind, custom});
        right -= width;
    };
    if (icons.Contains(biSystemMenu))
        add(tbClose, CaptionButtonWidth, -1);
    if (sizing && icons.Contains(biMaximize))
        add(tbMaximize, CaptionButtonWidth, -1);
    if (sizing && icons.Contains(biMinimize))
        add(tbMinimize, CaptionButtonWidth, -1);
    // Added from last to first, so that on screen they read left to right in index order. Hidden
    // ones get no slot, so a slot's position differs from the button's index, which is why Custom
    // carries the latter.
    for (int i = static_cast<int>(FCustomButtons.size()) - 1; i >= 0; --i)
        if (FCustomButtons[static_cast<size_t>(i)].Visible)
            add(tbCustom, std::max(FCustomButtons[static_cast<size_t>(i)].Width, 0), i);
    return slots;
}

TRect TCustomTitleBarPanel::ButtonRect(TTitleBarButtonKind kind, int customIndex) const {
    for (const TSlot& s : Slots())
        if (s.Kind == kind && (kind != tbCustom || s.Custom == customIndex))
            return s.Rect;
    return {};
}

TRect TCustomTitleBarPanel::CaptionRect() const {
    const std::vector<TSlot> slots = Slots();
    // The last slot is the leftmost button, so the caption ends where it begins.
    return Rect(0, 0, slots.empty() ? Width() : slots.back().Rect.Left, Height());
}

int TCustomTitleBarPanel::SlotAt(TPoint p) const {
    const std::vector<TSlot> slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].Rect.Contains(p))
            return static_cast<int>(i);
    return -1;
}

// ---- painting ----

void TCustomTitleBarPanel::Paint() {
    TCustomForm* form = Form();
    if (!form || !Active())
        return;
    const TTitleBar& bar = form->CustomTitleBar();
    const bool active = form->Active();
    TCanvas& c = Canvas();

    const TColor formBack = ColorToRGB(form->Color());
    // Each state falls back to the other state's colour before the form's own, so setting one
    // background serves both.
    const TColor back = active ? Or(bar.BackgroundColor, Or(bar.InactiveBackgroundColor, formBack))
                               : Or(bar.InactiveBackgroundColor, Or(bar.BackgroundColor, formBack));
    // Without a set colour the text is white or black, whichever stands out from the background
    // just chosen.
    const TColor activeFore = Or(bar.ForegroundColor, IsDark(back) ? clWhite : clBlack);
    // Inactive text fades 45% of the way to the background: black on white becomes grey 115.
    const TColor fore = active ? activeFore : Or(bar.InactiveForegroundColor, Mix(activeFore, back, 0.45));
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(back);
    c.FillRect(Rect(0, 0, Width(), Height()));

    const std::vector<TSlot> slots = Slots();
    // Leaves 8 pixels between the caption and the leftmost button. On a narrow bar this can fall
    // left of the inset, which the width check below catches.
    const int captionRight = (slots.empty() ? Width() : slots.back().Rect.Left) - 8;
    if (bar.ShowCaption && !form->Caption().empty()) {
        c.SetFont(form->Font());
        c.Font().SetColor(fore);
        c.Brush().SetStyle(bsClear);
        TRect r = Rect(CaptionInset, 0, captionRight, Height());
        if (r.Width() > 0)
            c.TextRect(r, form->Caption(),
                       tfLeft | tfVerticalCenter | tfSingleLine | tfEndEllipsis | tfNoPrefix);
    }

    const TColor buttonBack =
        active ? Or(bar.ButtonBackgroundColor, back) : Or(bar.ButtonInactiveBackgroundColor, back);
    const TColor buttonFore =
        active ? Or(bar.ButtonForegroundColor, fore) : Or(bar.ButtonInactiveForegroundColor, fore);
    for (size_t i = 0; i < slots.size(); ++i) {
        const TSlot& s = slots[i];
        const bool enabled = s.Kind != tbCustom || FCustomButtons[static_cast<size_t>(s.Custom)].Enabled;
        // While a button is held down, no other one lights up. The held one loses its highlight
        // when the pointer slides off and regains it on return, which shows whether a release
        // would count.
        const bool hover = enabled && FHover == static_cast<int>(i) && (FPressed < 0 || FPressed == FHover);
        const bool pressed = hover && FPressed == static_cast<int>(i);
        TColor sb = buttonBack, sf = enabled ? buttonFore : Mix(buttonFore, back, 0.6);
        // The close button uses its own colours here, ahead of the bar's hover and pressed
        // settings.
        if (s.Kind == tbClose && (hover || pressed)) {
            sb = pressed ? ClosePressedBack : CloseHoverBack;
            sf = clWhite;
        } else if (pressed) {
            sb = Or(bar.ButtonPressedBackgroundColor, Mix(back, activeFore, 0.2));
            sf = Or(bar.ButtonPressedForegroundColor, buttonFore);
        } else if (hover) {
            sb = Or(bar.ButtonHoverBackgroundColor, Mix(back, activeFore, 0.1));
            sf = Or(bar.ButtonHoverForegroundColor, buttonFore);
        }
        // The bar is already filled with back, so only a differing button needs a fill.
        if (sb != back) {
            c.Brush().SetStyle(bsSolid);
            c.Brush().SetColor(sb);
            c.FillRect(s.Rect);
        }
        c.Pen().SetColor(sf);
        c.Pen().SetWidth(1);
        if (s.Kind == tbCustom) {
            // Custom captions use the panel's font; the form's caption above uses the form's.
            c.SetFont(Font());
            c.Font().SetColor(sf);
            c.Brush().SetStyle(bsClear);
            TRect r = s.Rect;
            c.TextRect(r, FCustomButtons[static_cast<size_t>(s.Custom)].Caption,
                       tfCenter | tfVerticalCenter | tfSingleLine | tfNoPrefix);
        } else {
            DrawGlyph(s.Kind, s.Rect);
        }
    }
}

void TCustomTitleBarPanel::DrawGlyph(TTitleBarButtonKind kind, const TRect& r) {
    TCanvas& c = Canvas();
    // Centres the glyph: in a button 46 by 31 it starts 18 from the left and 10 from the top.
    const int x = r.Left + (r.Width() - GlyphSize) / 2;
    const int y = r.Top + (r.Height() - GlyphSize) / 2;
    const int n = GlyphSize;
    switch (kind) {
    case tbMinimize:
        c.MoveTo(x, y + n / 2);
        c.LineTo(x + n, y + n / 2);
        break;
    case tbMaximize: {
        const TCustomForm* form = Form();
        c.Brush().SetStyle(bsClear);
        if (form && form->WindowState() == wsMaximized) {
            // Restore: a square with a second one showing behind its top right corner.
            c.Rectangle(x, y + 2, x + n - 2, y + n);
            c.MoveTo(x + 2, y + 1);
            c.LineTo(x + 2, y);
            c.LineTo(x + n - 1, y);
            c.LineTo(x + n - 1, y + n - 3);
            c.LineTo(x + n - 3, y + n - 3);
        } else {
            c.Rectangle(x, y, x + n, y + n);
        }
        break;
    }
    case tbClose:
        c.MoveTo(x, y);
        c.LineTo(x + n, y + n);
        // A line leaves out its end point, as in GDI, so this stroke starts at x + n - 1 and aims
        // at x - 1 to cover the same columns as the first one.
        c.MoveTo(x + n - 1, y);
        c.LineTo(x - 1, y + n);
        break;
    default:
        break;
    }
}

// ---- input on the bar ----

void TCustomTitleBarPanel::SetHover(int slot) {
    // MouseMove comes here for each movement, so the bar is repainted only when the slot really
    // changes.
    if (slot == FHover)
        return;
    FHover = slot;
    Invalidate();
}

void TCustomTitleBarPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Active())
        return;
    const int slot = SlotAt({x, y});
    SetHover(slot);
    if (slot >= 0) {
        // Nothing happens until the release; MouseUp compares against this slot.
        FPressed = slot;
        Invalidate();
        return;
    }
    // Reached only off the buttons, so a double click on a button does not maximize the window.
    // Clearing the drag keeps this second press from moving it.
    if (shift.Contains(ssDouble)) {
        FDragPending = false;
        ToggleMaximized();
        return;
    }
    FDragPending = true;
    // In screen coordinates, which stay comparable with later points and are what BeginMoveDrag is
    // given.
    FDragStart = ClientToScreen({x, y});
}

void TCustomTitleBarPanel::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!Active())
        return;
    // With the button held, moves can come from outside the panel; these count as no slot.
    SetHover(ClientRect().Contains({x, y}) ? SlotAt({x, y}) : -1);
    if (!FDragPending)
        return;
    // The button came up without MouseUp being seen here, so the waiting drag is dropped.
    if (!shift.Contains(ssLeft)) {
        FDragPending = false;
        return;
    }
    const TPoint p = ClientToScreen({x, y});
    // Either direction is enough: 3 pixels both ways is still a click, 4 in one of them starts the
    // move.
    if (std::abs(p.X - FDragStart.X) < DragThreshold && std::abs(p.Y - FDragStart.Y) < DragThreshold)
        return;
    // The window manager takes the pointer from here on: this control will not hear the release.
    FDragPending = false;
    ReleaseCapture();
    if (TCustomForm* form = Form(); form && form->NativeWindow())
        form->NativeWindow()->BeginMoveDrag(FDragStart);
}

void TCustomTitleBarPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    FDragPending = false;
    if (FPressed < 0)
        return;
    // Taken aside and reset before Act runs, because the action may run handlers or close the
    // form.
    const int pressed = FPressed;
    FPressed = -1;
    Invalidate();
    const std::vector<TSlot> slots = Slots();
    // Counts as a click only when released on the button that was pressed; sliding off cancels it.
    if (SlotAt({x, y}) == pressed && pressed < static_cast<int>(slots.size()))
        Act(slots[static_cast<size_t>(pressed)]);
}

void TCustomTitleBarPanel::MouseLeave() {
    TCustomControl::MouseLeave();
    SetHover(-1);
}

void TCustomTitleBarPanel::ToggleMaximized() {
    TCustomForm* form = Form();
    // Repeats the conditions under which Slots shows the maximize button, because a double click
    // on the caption comes here without passing through a slot.
    if (!form || !form->BorderIcons().Contains(biMaximize))
        return;
    const TFormBorderStyle style = form->BorderStyle();
    if (style == bsDialog || style == bsToolWindow || style == bsSizeToolWin)
        return;
    form->SetWindowState(form->WindowState() == wsMaximized ? wsNormal : wsMaximized);
}

void TCustomTitleBarPanel::Act(const TSlot& slot) {
    TCustomForm* form = Form();
    if (!form)
        return;
    switch (slot.Kind) {
    case tbMinimize:
        form->SetWindowState(wsMinimized);
        break;
    case tbMaximize:
        ToggleMaximized();
        break;
    case tbClose:
        // May free the form (and this panel) later; nothing here touches them afterwards.
        form->Close();
        break;
    case tbCustom: {
        const TTitleBarButton& b = FCustomButtons[static_cast<size_t>(slot.Custom)];
        if (b.Enabled && b.OnClick) {
            // A copy, since the handler may change FCustomButtons and so destroy the function that
            // is running.
            const TNotifyEvent handler = b.OnClick;
            handler(this);
        }
        break;
    }
    }
}

// ---- the form's edges ----

std::optional<backend::TWindowEdge> TCustomTitleBarPanel::EdgeAt(TPoint p) const {
    using backend::TWindowEdge;
    const TCustomForm* form = Form();
    // A maximized or minimized window has no edges to drag.
    if (!form || !form->CustomTitleBar().Enabled || form->CustomTitleBar().Control != this ||
        form->WindowState() != wsNormal)
        return std::nullopt;
    if (form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin)
        return std::nullopt;
    const int w = form->Width(), h = form->Height();
    if (p.X < 0 || p.Y < 0 || p.X >= w || p.Y >= h)
        return std::nullopt;
    const bool left = p.X < ResizeBorder, right = p.X >= w - ResizeBorder;
    const bool top = p.Y < ResizeBorder, bottom = p.Y >= h - ResizeBorder;
    const bool nearLeft = p.X < CornerSize, nearRight = p.X >= w - CornerSize;
    const bool nearTop = p.Y < CornerSize, nearBottom = p.Y >= h - CornerSize;
    // A corner is the border strip of one edge within CornerSize of the other. At the top row x =
    // 11 is NorthWest and x = 12 is North. Corners have to be tested before the plain edges, which
    // would otherwise claim these points.
    if ((top && nearLeft) || (left && nearTop))
        return TWindowEdge::NorthWest;
    if ((top && nearRight) || (right && nearTop))
        return TWindowEdge::NorthEast;
    if ((bottom && nearLeft) || (left && nearBottom))
        return TWindowEdge::SouthWest;
    if ((bottom && nearRight) || (right && nearBottom))
        return TWindowEdge::SouthEast;
    if (top)
        return TWindowEdge::North;
    if (bottom)
        return TWindowEdge::South;
    if (left)
        return TWindowEdge::West;
    if (right)
        return TWindowEdge::East;
    return std::nullopt;
}

bool TCustomTitleBarPanel::FormMouseDown(TMouseButton button, TPoint formPoint) {
    if (button != mbLeft)
        return false;
    const std::optional<backend::TWindowEdge> edge = EdgeAt(formPoint);
    TCustomForm* form = Form();
    // An edge is found only when there is a form, so testing edge first keeps the null form from
    // being used.
    if (!edge || !form->NativeWindow())
        return false;
    form->NativeWindow()->BeginResizeDrag(*edge, form->ClientToScreen(formPoint));
    // Tells the caller that the press has been used for resizing.
    return true;
}

void TCustomTitleBarPanel::FormMouseMove(TPoint formPoint) {
    TCustomForm* form = Form();
    // While a control has captured the mouse, the pointer's shape is left to it.
    if (!form || !form->NativeWindow() || GetCaptureControl())
        return;
    const std::optional<backend::TWindowEdge> edge = EdgeAt(formPoint);
    // Only the edges change the pointer; elsewhere it is left to the form.
    if (!edge && !FEdgeCursor)
        return;
    // Remembers that an edge cursor is showing, so that the first move off the edge restores
    // crDefault once and later moves return early.
    FEdgeCursor = edge.has_value();
    form->NativeWindow()->SetCursor(edge ? CursorOf(*edge) : crDefault);
}

} // namespace vcl
