/*
 * Scrolls child controls by moving them, driven by two themed bars that are themselves children of
 * the box. CalcAutoRange derives each bar's Max from the children, and AdjustClientRect runs it
 * before it gives the area in which children are aligned. A new bar position, whether from the
 * user, the wheel or the timer, comes back through OnChangeValue to ScrollPositionChanged, which
 * shifts the children by the difference from the position last applied. Because the bars sit in
 * the same control list as the content, loops over the children have to leave them out.
 */
#include "design/controls/Lumo.ScrollBox.h"

#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Lumo {

using vcl::TRect;

namespace {

constexpr int NotchDelta = 120;
// The pixels one timer tick moves, and also the remaining distance at which the animation finishes
// in one go.
constexpr int TickDistance = 20;

// Gives -1, 0 or 1; the 0 keeps an axis with nothing pending still during a tick.
int Sign(int Value) {
    return (Value > 0) - (Value < 0);
}

} // namespace

// ---- FXScrollBoxScrollBar ----

const vcl::TClassInfo& FXScrollBoxScrollBar::ClassInfo() const {
    static const vcl::TClassInfo info{"FXScrollBoxScrollBar", &FXScrollbar::ClassInfo(), {}};
    return info;
}

void FXScrollBoxScrollBar::PaintContent() {
    if (IsDesigning())
        return;
    FXScrollbar::PaintContent();
}

// Works out how far the content reaches beyond the view along this bar's axis, and sets Max and
// the visibility from that. The bar finds its axis by comparing itself with the box's two
// pointers.
void FXScrollBoxScrollBar::CalcAutoRange() {
    auto* box = dynamic_cast<FXScrollBox*>(Parent());
    if (!box)
        return;
    const bool vertical = this == box->FVertScroll;
    // The bar's own thickness is taken off as room for the other bar, whether or not that one
    // shows.
    const int view = vertical ? box->Height() - Width() : box->Width() - Height();
    // Children have already been shifted by minus the position, so adding it restores their place
    // in the content. A child at Top 200 with height 50 and position 100 ends at 350.
    const int64_t position = Position();
    int64_t extent = 0, stacked = 0;
    for (vcl::TControl* c : box->ControlList()) {
        if (!c->Visible() || c == box->FVertScroll || c == box->FHorzScroll)
            continue;
        const vcl::TAlign leading = vertical ? vcl::alTop : vcl::alLeft;
        const vcl::TAlign trailing = vertical ? vcl::alBottom : vcl::alRight;
        const vcl::TAnchorKind near = vertical ? vcl::akTop : vcl::akLeft;
        const vcl::TAnchorKind far = vertical ? vcl::akBottom : vcl::akRight;
        // Counts controls whose place is fixed from the near edge. Those aligned to the far edge
        // add their size instead, because their place depends on the area being computed. Controls
        // that fill the area or are anchored to both sides are left out, since their size follows
        // the box.
        if (c->Align() == leading ||
            (c->Align() == vcl::alNone && c->Anchors().Contains(near) && !c->Anchors().Contains(far)))
            extent =
                std::max(extent, position + (vertical ? c->Top() + c->Height() : c->Left() + c->Width()));
        else if (c->Align() == trailing)
            stacked += vertical ? c->Height() : c->Width();
    }
    // The extra room applies only to content that overflows: content that fits scrolls nothing.
    const int64_t extend = vertical ? box->FExtendY : box->FExtendX;
    // With a view of 138, content ending at 300 and 100 of extra room, the range is 300 + 100 -
    // 138 = 262. Content of 120 at position 0 fits, so its range becomes 0 in spite of the extra
    // room.
    int64_t range = extent + stacked + extend - view;
    if (position == 0 && extent + stacked <= view)
        range = 0;
    // A range below the current position is not taken over. SetMax would pull the position down
    // without firing OnChangeValue, and the children and the box's FPosX or FPosY would stay
    // behind.
    if (range >= position)
        SetMax(std::max<int64_t>(range, 0));
    SetVisible(Max() > 0 && (vertical ? box->FEnableVertical : box->FEnableHorizontal));
}

// ---- FXScrollBox ----

FXScrollBox::FXScrollBox(vcl::TComponent* AOwner) : vcl::TScrollBox(AOwner) {
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    // The native bars only scroll at design time; the design system's bars take over otherwise.
    HorzScrollBar()->SetVisible(IsDesigning());
    VertScrollBar()->SetVisible(IsDesigning());

    // A bar starts hidden and with an empty range; CalcAutoRange opens it once content overflows.
    const auto makeBar = [this](FXOrientation Orientation, int Tag) {
        auto* bar = vcl::Create<FXScrollBoxScrollBar>(this);
        bar->SetOrientation(Orientation);
        bar->SetTag(Tag);
        bar->SetMax(0);
        bar->SetVisible(false);
        bar->SetParent(this);
        bar->OnChangeValue = [this](vcl::TObject* Sender) { ScrollPositionChanged(Sender); };
        return bar;
    };
    // Until both pointers are set, PositionScrollBars, AdjustClientRect and WndProc hold back, so
    // they may be called while the bars are being made.
    FVertScroll = makeBar(FXOrientation::Vertical, 0);
    FHorzScroll = makeBar(FXOrientation::Horizontal, 1);

    // The timer has no owner, so the unique_ptr alone frees it. It stays off until the wheel
    // leaves some distance to scroll.
    FAnim = std::make_unique<vcl::TTimer>(nullptr);
    FAnim->SetEnabled(false);
    FAnim->SetInterval(1);
    FAnim->SetOnTimer([this](vcl::TObject*) { ScrollAnimationTick(); });

    SetBounds(Left(), Top(), 200, 150);
    SetBorderStyle(vcl::bsNone);
    UpdateTheme(false);
    PositionScrollBars();
}

FXScrollBox::~FXScrollBox() {
    // The timer goes first because its handler uses both bars. The pointers are cleared before the
    // bars are freed, so layout or messages caused by their removal find null and hold back.
    FAnim.reset();
    auto* vert = FVertScroll;
    auto* horz = FHorzScroll;
    FVertScroll = nullptr;
    FHorzScroll = nullptr;
    vcl::Free(vert);
    vcl::Free(horz);
}

const vcl::TClassInfo& FXScrollBox::ClassInfo() const {
    using C = FXScrollBox;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXScrollBox",
        &vcl::TScrollBox::ClassInfo(),
        {Boolean("AnimateScroll", &C::AnimateScroll, &C::SetAnimateScroll, std::nullopt),
         Enum("BackgroundColor", "FXBackgroundColor", {"Background", "Content"}, &C::BackgroundColor,
              &C::SetBackgroundColor, FXBackgroundColor::Background),
         Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Boolean("KeepScrollAlignment", &C::KeepScrollAlignment, &C::SetKeepScrollAlignment, std::nullopt),
         Event("OnScroll"),
         Object<C, FXScrollBoxScrollBar>("ScrollBarHorz", "FXScrollBoxScrollBar", &C::ScrollBarHorz),
         Object<C, FXScrollBoxScrollBar>("ScrollBarVert", "FXScrollBoxScrollBar", &C::ScrollBarVert),
         Boolean("ScrollbarEnableHorizontal", &C::ScrollbarEnableHorizontal, &C::SetScrollbarEnableHorizontal,
                 true),
         Boolean("ScrollbarEnableVertical", &C::ScrollbarEnableVertical, &C::SetScrollbarEnableVertical,
                 true),
         Integer("ScrollExtendX", &C::ScrollExtendX, &C::SetScrollExtendX, 0),
         Integer("ScrollExtendY", &C::ScrollExtendY, &C::SetScrollExtendY, 100),
         Integer("ScrollSpeed", &C::ScrollSpeed, &C::SetScrollSpeed, 10)}};
    return info;
}

void FXScrollBox::Loaded() {
    vcl::TScrollBox::Loaded();
    if (!IsDesigning()) {
        FVertScroll->BringToFront();
        FHorzScroll->BringToFront();
    }
}

void FXScrollBox::WndProc(vcl::TMessage& Message) {
    vcl::TScrollBox::WndProc(Message);
    // An LParam of 1 reports an inserted control, with the control itself in WParam. During form
    // reading the bars are raised once, in Loaded, instead of after each child.
    if (Message.Msg != vcl::CM_CONTROLLISTCHANGE || Message.LParam != 1 || IsReading() || IsDesigning())
        return;
    auto* added = reinterpret_cast<vcl::TControl*>(Message.WParam);
    if (FVertScroll && FHorzScroll && added != FVertScroll && added != FHorzScroll) {
        FVertScroll->BringToFront();
        FHorzScroll->BringToFront();
    }
}

// ---- theme ----

vcl::TColor FXScrollBox::Background() {
    return FBackground == FXBackgroundColor::Content ? FDrawColors.GetBackGroundInterior()
                                                     : FDrawColors.GetBackGround();
}

void FXScrollBox::UpdateTheme(bool UpdateChildren) {
    const bool dark = GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
    if (GlobalThemeManager)
        FDrawColors.Assign(&GlobalThemeManager->SystemColor);
    // Custom colours replace the theme's; without them the box takes its parent's background so
    // that it blends in.
    if (FCustomColors->GetEnabled())
        FDrawColors.LoadFrom(*FCustomColors, dark);
    else
        FDrawColors.SetBackGround(ParentFXBackground(*this, FDrawColors.GetBackGround()));
    SetColor(Background());
    PositionScrollBars();
    // The bars belong to the box itself, so they are updated even when the caller leaves the
    // children out.
    FVertScroll->UpdateTheme(true);
    FHorzScroll->UpdateTheme(true);
    if (!UpdateChildren)
        return;
    for (vcl::TControl* c : ControlList())
        if (c != FVertScroll && c != FHorzScroll)
            if (auto* themed = dynamic_cast<IFXComponent*>(c))
                themed->UpdateTheme(UpdateChildren);
}

void FXScrollBox::SetBackgroundColor(FXBackgroundColor Value) {
    if (Value == FBackground)
        return;
    FBackground = Value;
    UpdateTheme(false);
    Invalidate();
}

// ---- layout ----

void FXScrollBox::SetScrollExtendX(int Value) {
    FExtendX = Value;
    FVertScroll->CalcAutoRange();
    FHorzScroll->CalcAutoRange();
}

void FXScrollBox::SetScrollExtendY(int Value) {
    FExtendY = Value;
    FVertScroll->CalcAutoRange();
    FHorzScroll->CalcAutoRange();
}

void FXScrollBox::PositionScrollBars() const {
    if (!FVertScroll || !FHorzScroll)
        return;
    // At design time the bars are parked just outside the top left edges, where they do not cover
    // the controls being placed.
    if (IsDesigning()) {
        FVertScroll->SetLeft(-FVertScroll->Width());
        FHorzScroll->SetTop(-FHorzScroll->Height());
        return;
    }
    // The vertical bar takes the full height and the horizontal one gives way in the corner: a box
    // 200 wide with a visible 12-pixel bar leaves it 188.
    FVertScroll->SetBounds(Width() - FVertScroll->Width(), 0, FVertScroll->Width(), Height());
    if (FVertScroll->Visible() && !FEnableVertical)
        FVertScroll->SetVisible(false);
    const int width = Width() - (FVertScroll->Visible() ? FVertScroll->Width() : 0);
    FHorzScroll->SetBounds(0, Height() - FHorzScroll->Height(), std::max(width, 0), FHorzScroll->Height());
    if (FHorzScroll->Visible() && !FEnableHorizontal)
        FHorzScroll->SetVisible(false);
}

void FXScrollBox::AdjustClientRect(TRect& Rect) const {
    if (!FVertScroll || !FHorzScroll) {
        vcl::TScrollBox::AdjustClientRect(Rect);
        return;
    }
    // The order matters: the ranges decide which bars are visible, and the placement and the area
    // below depend on that.
    FVertScroll->CalcAutoRange();
    FHorzScroll->CalcAutoRange();
    PositionScrollBars();
    if (IsDesigning()) {
        vcl::TScrollBox::AdjustClientRect(Rect);
        return;
    }
    const TRect client = ClientRect();
    int width = int(std::max<int64_t>(client.Width(), FHorzScroll->Max()));
    int height = int(std::max<int64_t>(client.Height(), FVertScroll->Max()));
    // With KeepScrollAlignment an enabled bar's room is reserved even while it is hidden, so
    // aligned children do not change size when it appears.
    if (FVertScroll->Visible() || (FKeepScrollAlign && FEnableVertical))
        width -= FVertScroll->Width();
    if (FHorzScroll->Visible() || (FKeepScrollAlign && FEnableHorizontal))
        height -= FHorzScroll->Height();
    // The negative origin carries the scroll offset into alignment. Without it a realign would put
    // aligned children back at their unscrolled places.
    Rect = vcl::Bounds(int(-FHorzScroll->Position()), int(-FVertScroll->Position()), std::max(width, 0),
                       std::max(height, 0));
}

// ---- scrolling ----

void FXScrollBox::ScrollPositionChanged(vcl::TObject* Sender) {
    if (IsDesigning() || !FVertScroll || !FHorzScroll)
        return;
    // FPosY and FPosX hold the positions the children were last moved for. Going from 0 to 40
    // gives a shift of -40, so the content moves up.
    if (Sender == FVertScroll) {
        const int position = int(FVertScroll->Position());
        ScrollContent(0, FPosY - position);
        FPosY = position;
    } else if (Sender == FHorzScroll) {
        const int position = int(FHorzScroll->Position());
        ScrollContent(FPosX - position, 0);
        FPosX = position;
    }
    if (OnScroll)
        OnScroll(this);
    // Puts the bars back at the edges, since scrolling the window's content can carry them along.
    PositionScrollBars();
}

void FXScrollBox::ScrollContent(int DX, int DY) {
    if (DX == 0 && DY == 0)
        return;
    const bool shown = HandleAllocated() && Visible();
    // Holds alignment back so that moving one child does not realign the others halfway through.
    // The catch block restores it before passing the exception on, because each disable needs its
    // enable.
    DisableAlign();
    try {
        // Windowed children move with the scrolled area while the box is on screen.
        if (shown)
            vcl::ScrollWindow(this, DX, DY);
        const vcl::TControlList children = ControlList();
        for (vcl::TControl* c : children) {
            // On screen, windowed children have already been moved by ScrollWindow, and a second
            // shift would double the distance. Off screen each child is moved here.
            if (c == FVertScroll || c == FHorzScroll || (shown && c->IsWindowed()))
                continue;
            c->SetBounds(c->Left() + DX, c->Top() + DY, c->Width(), c->Height());
        }
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
    Realign();
}

bool FXScrollBox::DoMouseWheel(vcl::TShiftState Shift, int WheelDelta, vcl::TPoint MousePos) {
    bool scrolled = false;
    if (AutoScroll() && !IsDesigning() && WheelDelta != 0) {
        const bool vertVisible = FVertScroll->Visible(), horzVisible = FHorzScroll->Visible();
        const bool shift = Shift.Contains(vcl::ssShift);
        const bool other = Shift.Contains(vcl::ssCtrl) || Shift.Contains(vcl::ssAlt);
        bool vertical = false, horizontal = false;
        // A plain wheel prefers the vertical bar and Shift the horizontal one; each falls back to
        // the other bar if that is the one showing. With Ctrl or Alt the box does not scroll.
        if (!shift && !other) {
            vertical = vertVisible || !horzVisible;
            horizontal = !vertVisible && horzVisible;
        } else if (shift && !other) {
            horizontal = horzVisible || !vertVisible;
            vertical = !horzVisible && vertVisible;
        }
        if (!vertVisible && !horzVisible)
            vertical = horizontal = false;
        if (vertical || horizontal) {
            // A notch scrolls ScrollSpeed pixels; the finer deltas of a smooth-scrolling touchpad
            // scroll their share of it, the leftover kept for the next one.
            const int64_t total = -int64_t(FScrollSpeed) * WheelDelta + FWheelRemainder;
            // At speed 25 a delta of -120 gives 3000 / 120 = 25 pixels. A delta of -10 gives 250,
            // so 2 pixels and a remainder of 10, and the next one starts from 260. Division cuts
            // toward zero, so the remainder keeps its sign in both directions.
            const int amount = int(total / NotchDelta);
            FWheelRemainder = int(total - int64_t(amount) * NotchDelta);
            FXScrollbar* bar = vertical ? static_cast<FXScrollbar*>(FVertScroll) : FHorzScroll;
            // Distance is added to what is still pending, so quick notches build up instead of
            // replacing each other.
            if (FAnimation) {
                (vertical ? FAnimY : FAnimX) += amount;
                FAnim->SetEnabled(true);
            } else {
                bar->SetPosition(bar->Position() + amount);
            }
            scrolled = true;
        }
    }
    const bool handled = vcl::TScrollBox::DoMouseWheel(Shift, WheelDelta, MousePos);
    // A wheel the box scrolled goes no further up to its parents.
    return handled || scrolled;
}

bool FXScrollBox::ScrollAnimationRunning() const {
    return FAnim && FAnim->Enabled();
}

// Moves both bars one step and takes the step off the pending distance. From 25, the tick scrolls
// 20, leaves 5, then stops and scrolls those 5. From 10, it scrolls 20, leaves -10, and the final
// correction goes back by 10.
void FXScrollBox::ScrollAnimationTick() {
    const int sx = Sign(FAnimX), sy = Sign(FAnimY);
    FAnimX -= TickDistance * sx;
    FAnimY -= TickDistance * sy;
    FVertScroll->SetPosition(FVertScroll->Position() + TickDistance * sy);
    FHorzScroll->SetPosition(FHorzScroll->Position() + TickDistance * sx);
    // At an end of the range the rest of the distance is dropped, or the timer would run on
    // against the stop.
    if (FVertScroll->Position() == 0 || FVertScroll->Position() == FVertScroll->Max())
        FAnimY = 0;
    if (FHorzScroll->Position() == 0 || FHorzScroll->Position() == FHorzScroll->Max())
        FAnimX = 0;
    if (std::abs(FAnimX) <= TickDistance && std::abs(FAnimY) <= TickDistance) {
        FAnim->SetEnabled(false);
        FVertScroll->SetPosition(FVertScroll->Position() + FAnimY);
        FHorzScroll->SetPosition(FHorzScroll->Position() + FAnimX);
        FAnimX = 0;
        FAnimY = 0;
    }
}

void FXScrollBox::DestroyAll() {
    // A copy of the list, because freeing a child takes it out of the box's own list.
    const vcl::TControlList children = ControlList();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it != FVertScroll && *it != FHorzScroll)
            vcl::Free(*it);
}

} // namespace Lumo
