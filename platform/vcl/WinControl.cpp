// The windowed control: its child controls in z-order, tab order and focus, the align engine that
// places the children, the keyboard messages, and the canvases the controls draw with.

#include "platform/vcl/Controls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

#include <algorithm>

namespace vcl {

// ---- TWinControl ----

const TClassInfo& TWinControl::ClassInfo() const {
    // Built once, on the first call, and shared by all instances; the link to TControl's record
    // lets a reader of the properties go on to the inherited ones.
    static const TClassInfo info{
        "TWinControl",
        &TControl::ClassInfo(),
        {props::Object("Padding", "TPadding", &TWinControl::Padding, &TWinControl::SetPadding),
         props::Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, std::nullopt),
         props::Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false)}};
    return info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner), FPadding(std::make_unique<TPadding>()) {
    // The padding object belongs to this control, so the captured pointer stays good for as long
    // as the callback can be called.
    FPadding->OnChange = [this](TObject*) { Realign(); };
}

TWinControl::~TWinControl() {
    // Marked before the children go, so that RemoveControl does not realign the remaining ones
    // after each removal.
    Destroying();
    // A form does not report to itself: its derived part is already gone when this base destructor
    // runs.
    if (TCustomForm* form = GetParentForm())
        if (form != this)
            form->ControlDestroying(this);
    // Child controls go with their parent, whoever owns them.
    while (!FControls.empty()) {
        // The loop ends because RemoveControl shortens FControls each time, which relies on every
        // entry having this control as its FParent.
        TControl* child = FControls.back();
        RemoveControl(child);
        Free(child); // a child of a parent being destroyed is destroyed with it
    }
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw rtl::EArgumentOutOfRangeException("Argument out of range");
    return FControls[static_cast<size_t>(index)];
}

// The end of FControls is the top of the z-order, so a new control starts above its siblings, and
// a windowed one last in the tab order. Both lists and FParent are set before CM_CONTROLLISTCHANGE
// goes out, so its handlers find the control in place.
void TWinControl::InsertControl(TControl* control) {
    FControls.push_back(control);
    control->FParent = this;
    if (auto* win = dynamic_cast<TWinControl*>(control))
        FTabList.push_back(win);
    // The field is set directly, so no CM_COLORCHANGED is sent for the colour taken over here.
    if (control->FParentColor)
        control->FColor = FColor;
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<intptr_t>(control), 1);
    control->UpdateAnchorRules();
    // While either side is still being read from its stream the pass is put off; Loaded realigns
    // later.
    if (!IsReading() && !control->IsReading())
        AlignControl(control);
    if (auto* win = dynamic_cast<TWinControl*>(control))
        win->UpdateRealized();
    control->Invalidate();
}

// Detaches the control without freeing it; the caller decides what becomes of it. A control of
// another parent is left alone.
void TWinControl::RemoveControl(TControl* control) {
    if (control->FParent != this)
        return;
    // Repainting is asked for and the form is told while FParent is still set, since the control's
    // place in the window is known only through its parents.
    control->Invalidate();
    if (TCustomForm* form = GetParentForm())
        form->ControlRemoved(control);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<intptr_t>(control), 0);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
    control->FParent = nullptr;
    // A window cannot stay realized without its parent; DestroyHandle takes the windows below it
    // down too. A control already in its destructor is left out.
    if (auto* win = dynamic_cast<TWinControl*>(control); win && !win->IsDestroying())
        win->DestroyHandle();
    // The remaining children take over the room the control held.
    if (!IsDestroying())
        Realign();
}

// The control counts as containing itself, and a null argument gives false, so a form's
// ActiveControl can be passed without a check.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->FParent)
        if (c == this)
            return true;
    return false;
}

// Goes from the end of the list, the topmost control, downwards, so the first match is the one the
// user sees. The position is in this control's client coordinates, like the children's bounds.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allWinControls) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!c->FVisible || (!allowDisabled && !c->FEnabled))
            continue;
        if (!c->BoundsRect().Contains(pos))
            continue;
        // WM_NCHITTEST carries screen coordinates, so the position is converted before the control
        // is asked whether it takes the mouse there.
        const TPoint screen = ClientToScreen(pos);
        if (c->Perform(WM_NCHITTEST, 0, PointToLParam(screen.X, screen.Y)) == HTTRANSPARENT)
            continue; // the mouse goes to the control below
        return c;
    }
    return nullptr;
}

// Goes down one windowed level at a time and shifts the position into each child's coordinates:
// (50, 30) over a child at (40, 10) becomes (10, 20). With no child hit it returns this control,
// never null.
TControl* TWinControl::DeepControlAtPos(TPoint pos, bool allowDisabled) {
    TControl* hit = ControlAtPos(pos, allowDisabled);
    if (!hit)
        return this;
    if (auto* win = dynamic_cast<TWinControl*>(hit))
        return win->DeepControlAtPos({pos.X - hit->FLeft, pos.Y - hit->FTop}, allowDisabled);
    return hit;
}

// Offers the message to the children from the bottom of the z-order up, and stops at the first one
// that sets a nonzero Result.
void TWinControl::Broadcast(TMessage& message) {
    // A copy: a receiver may change the list.
    const TControlList children = FControls;
    for (TControl* c : children) {
        c->WndProc(message);
        if (message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(uint32_t msg) {
    TMessage message{msg, 0, 0, 0};
    Broadcast(message);
}

// The tab order is not stored in the control: it is the index in the parent's FTabList, or -1
// without a parent. Moving one control therefore renumbers its siblings by itself.
int TWinControl::TabOrder() const {
    if (!FParent)
        return -1;
    const auto& list = FParent->FTabList;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    if (!FParent)
        return;
    auto& list = FParent->FTabList;
    // Removed before the clamp, so the limit is the count of the other controls. With four
    // controls and a value of 9, three are left and the control is put at index 3, the last place.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    value = std::clamp(value, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + value, this);
}

// Appends each control before its own descendants: a panel with two edits, followed by a button,
// gives panel, edit, edit, button. The caller's list is added to, not cleared.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Needs every control up the chain to be visible; the climb ends with false at a control that has
// no parent.
bool TWinControl::Showing() const {
    if (!FVisible)
        return false;
    if (!FParent)
        return false;
    return FParent->Showing();
}

// One hidden or disabled control among the parents, the form included, is enough to refuse the
// focus, as is having no form at all.
bool TWinControl::CanFocus() const {
    TCustomForm* form = GetParentForm();
    if (!form)
        return false;
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled)
            return false;
    return true;
}

bool TWinControl::Focused() const {
    const TCustomForm* form = GetParentForm();
    return form && form->Active() && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm();
    // Also covers a control without a form, for which CanFocus is false, so form is not null
    // below.
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    // Focusing the form itself means that none of its controls has the focus.
    if (form == this) {
        form->SetFocusedControl(nullptr);
        return;
    }
    form->SetFocusedControl(this);
}

// Walks the flattened tab order of all descendants in a circle, starting beside current, and
// returns the first control that passes the tests, or null. With checkParent only direct children
// count.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = static_cast<int>(list.size());
    int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
    // An unknown or null current is not in the list. The start is then set so that the first step
    // lands on an end: with four controls, forward goes from 3 to 0 and backward from 0 to 3.
    if (start == count)
        start = goForward ? count - 1 : 0;
    int i = start;
    for (int step = 0; step < count; ++step) {
        i = goForward ? (i + 1) % count : (i - 1 + count) % count;
        TWinControl* c = list[static_cast<size_t>(i)];
        // Back at current after a full circle, nothing else qualified. The step test matters for a
        // list of one, where the first step already lands on current and may return it.
        if (c == current && step > 0)
            break;
        if ((!checkTabStop || c->FTabStop) && (!checkParent || c->FParent == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // Without the tab stop test the search keeps to direct children; with it, controls at any
    // depth qualify. When none does, the focus stays where it is.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

void TWinControl::EnableAlign() {
    // Calls nest: only the one that brings the level back to 0 realigns, and a call without a
    // matching DisableAlign does nothing.
    if (FAlignLevel > 0 && --FAlignLevel == 0 && !IsDestroying())
        Realign();
}

// Runs the align passes for the children, then lets the control fit its own size. The control
// passed is the one that changed and wins ties in the stacking order; null means a general
// realign.
void TWinControl::AlignControl(TControl* control) {
    if (IsReading() || IsDestroying())
        return;
    // A request made during a pass, such as from a resize handler, is only noted here; the loop
    // below picks it up instead of nesting.
    if (FAlignLevel > 0 || FAligning) {
        FRealignPending = true;
        return;
    }
    int rounds = 0;
    do {
        // Cleared before the pass, so that a flag found set afterwards comes from the pass itself.
        // At most four passes run, as the counter reaches 4 after the fourth.
        FRealignPending = false;
        FAligning = true;
        try {
            TRect rect = ClientRect();
            AdjustClientRect(rect);
            AlignControls(control, rect);
        } catch (...) {
            // Left set, the flag would turn every later align request into a mere note and the
            // layout would stay frozen.
            FAligning = false;
            throw;
        }
        FAligning = false;
        // The control that moved has its say in the first pass only; later ones treat all children
        // alike.
        control = nullptr;
        // A handler that changed the layout during the pass asks for one more; a bounded number
        // of passes keeps a layout that never settles from hanging the program.
    } while (FRealignPending && ++rounds < 4);
    FRealignPending = false;
    // Comes after FAligning is cleared, so an align request that a size change brings about is
    // carried out rather than only noted.
    AdjustSize();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

void TWinControl::AdjustClientRect(TRect& rect) const {
    rect.Left += FPadding->Left();
    rect.Top += FPadding->Top();
    rect.Right -= FPadding->Right();
    rect.Bottom -= FPadding->Bottom();
}

namespace {

int Edge(const TControl* c, TAlign align, const TControl* trigger) {
    switch (align) {
    case alTop:
        return c->Top();
    case alBottom:
        // Negated so that an ascending sort puts the control nearest the bottom first: one ending
        // at 100 gives -100 and goes before one ending at 70. The right edge works the same way.
        return -(c->Top() + c->Height());
    case alLeft:
        return c->Left();
    case alRight:
        return -(c->Left() + c->Width());
    default:
        return 0;
    }
}

} // namespace

// Each aligned child takes a strip off rect and the next gets what is left, so the order of the
// kinds decides who owns the corners. In 200 x 100, an alTop child 20 high takes the full width,
// an alLeft child 50 wide then gets a height of 80, and alClient gets 150 x 80 at (50, 20).
void TWinControl::AlignControls(TControl* control, TRect& rect) {
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient, alCustom}) {
        TControlList list;
        for (TControl* c : FControls)
            if (c->FAlign == align && c->FVisible)
                list.push_back(c);
        // Controls are stacked in the order of their positions toward the edge they stick to;
        // the control that moved goes before others at the same place.
        std::stable_sort(list.begin(), list.end(), [&](const TControl* a, const TControl* b) {
            const int ea = Edge(a, align, control), eb = Edge(b, align, control);
            if (ea != eb)
                return ea < eb;
            return a == control && b != control;
        });
        for (TControl* c : list) {
            // Margins count only when the control asks for them; otherwise they are 0 and drop out
            // of the sums below.
            const int ml = c->FAlignWithMargins ? c->FMargins->Left() : 0;
            const int mt = c->FAlignWithMargins ? c->FMargins->Top() : 0;
            const int mr = c->FAlignWithMargins ? c->FMargins->Right() : 0;
            const int mb = c->FAlignWithMargins ? c->FMargins->Bottom() : 0;
            // Starts from the present bounds, so a stacked control keeps its own thickness and
            // only its position and its length along the edge are replaced.
            int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
            switch (align) {
            case alTop:
                l = rect.Left + ml;
                t = rect.Top + mt;
                w = rect.Width() - ml - mr;
                break;
            case alBottom:
                l = rect.Left + ml;
                t = rect.Bottom - mb - h;
                w = rect.Width() - ml - mr;
                break;
            case alLeft:
                l = rect.Left + ml;
                t = rect.Top + mt;
                h = rect.Height() - mt - mb;
                break;
            case alRight:
                l = rect.Right - mr - w;
                t = rect.Top + mt;
                h = rect.Height() - mt - mb;
                break;
            case alClient:
                l = rect.Left + ml;
                t = rect.Top + mt;
                w = rect.Width() - ml - mr;
                h = rect.Height() - mt - mb;
                break;
            default:
                break; // alCustom: the derived class places it
            }
            // When strips and margins have used up the room the computed size can fall below 0; it
            // is then held at 0.
            c->SetAlignedBounds(l, t, std::max(w, 0), std::max(h, 0));
            // The control's actual size (after its constraints) decides the space it takes.
            switch (align) {
            case alTop:
                // The leading margin is already part of FTop: from a rect top of 20, margins of 3
                // and a height of 10 place the control at 23 and leave the rect starting at 36.
                rect.Top = c->FTop + c->FHeight + mb;
                break;
            case alBottom:
                rect.Bottom = c->FTop - mt;
                break;
            case alLeft:
                rect.Left = c->FLeft + c->FWidth + mr;
                break;
            case alRight:
                rect.Right = c->FLeft - ml;
                break;
            default:
                break;
            }
        }
    }
    // Anchored controls follow the parent's size.
    const TRect client = ClientRect();
    for (TControl* c : FControls) {
        // Aligned controls have been placed above, and one anchored to left and top alone keeps
        // its place whatever the parent's size.
        if (c->FAlign != alNone || !c->FAnchorRulesSet || c->FAnchors == TAnchors{akLeft, akTop})
            continue;
        // Worked out from the recorded bounds and parent size rather than from the control's
        // present position.
        const TRect r = align_detail::AnchoredBounds(c->FAnchorBounds, c->FAnchorParentSize,
                                                     {client.Width(), client.Height()}, c->FAnchors);
        c->SetAlignedBounds(r.Left, r.Top, r.Width(), r.Height());
    }
}

TRect TWinControl::GetControlExtents() const {
    // The union of the children that are not stacked by alignment, margins included.
    TRect r(0, 0, 0, 0);
    // Lets the first child set the rectangle instead of being united with the initial (0, 0),
    // which would pull Left and Top to 0. Without any counted child the result is empty.
    bool any = false;
    for (const TControl* c : FControls) {
        if (!c->FVisible || (c->FAlign != alNone && c->FAlign != alCustom))
            continue;
        const int ml = c->FAlignWithMargins ? c->FMargins->Left() : 0;
        const int mt = c->FAlignWithMargins ? c->FMargins->Top() : 0;
        const int mr = c->FAlignWithMargins ? c->FMargins->Right() : 0;
        const int mb = c->FAlignWithMargins ? c->FMargins->Bottom() : 0;
        const TRect b(c->FLeft - ml, c->FTop - mt, c->FLeft + c->FWidth + mr, c->FTop + c->FHeight + mb);
        r = any ? TRect(std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
                        std::max(r.Bottom, b.Bottom))
                : b;
        any = true;
    }
    return r;
}

// Fits the control around its visible children. With padding of 5 all round, two alTop children of
// 20 and 30 and a free child ending at 40, the height is the larger of 40 + 5 and 50 + 10, so 60
// plus the frame. A control without children keeps its size.
void TWinControl::DoAutoSize() {
    if (FControls.empty())
        return;
    // Stacked children add up along their edge; free children count by their far edge, whose
    // position already holds the leading padding.
    int stackedWidth = 0, stackedHeight = 0;
    for (const TControl* c : FControls) {
        if (!c->FVisible)
            continue;
        const bool m = c->FAlignWithMargins;
        if (c->FAlign == alTop || c->FAlign == alBottom)
            stackedHeight += c->FHeight + (m ? c->FMargins->Top() + c->FMargins->Bottom() : 0);
        else if (c->FAlign == alLeft || c->FAlign == alRight)
            stackedWidth += c->FWidth + (m ? c->FMargins->Left() + c->FMargins->Right() : 0);
    }
    const TRect extents = GetControlExtents();
    // The sums above are for the client area; the frame turns them into outer sizes.
    const int frameW = FWidth - ClientWidth(), frameH = FHeight - ClientHeight();
    int w = std::max(extents.Right + FPadding->Right(), stackedWidth + FPadding->Left() + FPadding->Right()) +
            frameW;
    int h =
        std::max(extents.Bottom + FPadding->Bottom(), stackedHeight + FPadding->Top() + FPadding->Bottom()) +
        frameH;
    // A control stretched by its own alignment keeps that dimension.
    if (FAlign == alTop || FAlign == alBottom || FAlign == alClient)
        w = FWidth;
    if (FAlign == alLeft || FAlign == alRight || FAlign == alClient)
        h = FHeight;
    if (CanAutoSize(w, h))
        SetBounds(FLeft, FTop, w, h);
}

// Scales the children and everything below them; the control's own bounds are left to the caller,
// as the recursion shows. Multiplying before dividing keeps the fraction until the end: 15 at
// 144/96 gives 22, where 144/96 taken first would be 1.
void TWinControl::ChangeScale(int m, int d, bool isDpiChange) {
    if (d == 0 || m == d)
        return;
    FScaleFactor = FScaleFactor * m / d;
    // Aligning waits until all children are scaled, so no pass mixes old and new sizes;
    // EnableAlign then runs one.
    DisableAlign();
    for (TControl* c : FControls) {
        c->SetBounds(c->FLeft * m / d, c->FTop * m / d, c->FWidth * m / d, c->FHeight * m / d);
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->ChangeScale(m, d, isDpiChange);
    }
    EnableAlign();
}

// Makes the windows from the outermost parent inwards, as a child window needs its parent's; a
// chain that ends without a window or a parent throws.
void TWinControl::HandleNeeded() {
    if (HandleAllocated())
        return;
    if (!FParent)
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    // Realizing the parent realizes its visible children too, so this control may already have its
    // handle on return; CreateHandle checks for that.
    FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateHandle() {
    if (!HandleAllocated())
        CreateWnd();
    RealizeChildren();
}

void TWinControl::RealizeChildren() {
    if (!HandleAllocated())
        return;
    // A copy: realizing a child may change the list.
    const TControlList children = FControls;
    // A child that an earlier one moved to another parent is skipped.
    for (TControl* c : children)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FParent == this)
            w->UpdateRealized();
}

// Creates the window only when the control is visible and its parent has one. With RealizeChildren
// this goes down the tree and stops at hidden controls, whose branches follow when
// CM_VISIBLECHANGED arrives.
void TWinControl::UpdateRealized() {
    if (FVisible && !IsReading() && !IsDestroying() && FParent && FParent->HandleAllocated())
        CreateHandle();
}

void TWinControl::DestroyHandle() {
    // The windows inside go first, while the one that holds them still exists.
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->DestroyHandle();
    if (FHandleAllocated)
        DestroyWnd();
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Makes up for the aligning and the window creation that were held back while the control was
    // being read.
    Realign();
    UpdateRealized();
}

void TWinControl::SetParent(TWinControl* value) {
    TControl::SetParent(value);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(std::string& key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
}

// Gives the form the first look when it previews keys, then the control. A handler consumes the
// key by setting it to 0, and true tells the caller so. The test against this keeps a form from
// previewing its own keys endlessly.
bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(key, shift))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyDown(key, shift);
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(uint16_t& key, TShiftState shift) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(key, shift))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyUp(key, shift);
        if (key == 0)
            return true;
    }
    return false;
}

// Works like DoKeyDown, but the character is text, so a handler consumes it by emptying the
// string.
bool TWinControl::DoKeyPress(std::string& key) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(key))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyPress(key);
        if (key.empty())
            return true;
    }
    return false;
}

void TWinControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_KEYDOWN: {
        uint16_t key = static_cast<uint16_t>(message.WParam);
        message.Result = DoKeyDown(key, ShiftFromMessageBits(message.LParam)) ? 1 : 0;
        // The handlers may replace or clear the key; writing it back lets the sender see what they
        // made of it.
        message.WParam = key;
        return;
    }
    case WM_KEYUP: {
        uint16_t key = static_cast<uint16_t>(message.WParam);
        message.Result = DoKeyUp(key, ShiftFromMessageBits(message.LParam)) ? 1 : 0;
        message.WParam = key;
        return;
    }
    case CN_KEYDOWN: {
        // Navigation keys go to the form's dialog handling unless the control keeps them.
        const uint16_t key = static_cast<uint16_t>(message.WParam);
        intptr_t mask = 0;
        if (key == VK_TAB)
            mask = DLGC_WANTTAB;
        else if (key >= VK_LEFT && key <= VK_DOWN)
            mask = DLGC_WANTARROWS;
        else if (key == VK_RETURN || key == VK_ESCAPE || key == VK_CANCEL)
            mask = DLGC_WANTALLKEYS;
        // The control keeps a key by answering WM_GETDLGCODE with the matching bit. The default
        // answer below is 0, so Tab, the arrows, Enter and Escape go to the form first. Other keys
        // have no mask and skip this.
        if (mask != 0 && (Perform(WM_GETDLGCODE) & mask) == 0)
            if (TCustomForm* form = GetParentForm())
                if (form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0) {
                    message.Result = 1;
                    return;
                }
        message.Result = 0;
        return;
    }
    case CN_KEYUP:
        message.Result = 0;
        return;
    case CM_DIALOGKEY:
        // Passed down the tree until some control answers with a nonzero Result.
        Broadcast(message);
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case WM_GETDLGCODE:
        message.Result = 0;
        return;
    case CM_ENABLEDCHANGED:
        // A disabled control gives up the focus.
        if (!FEnabled)
            if (TCustomForm* form = GetParentForm())
                if (ContainsControl(form->ActiveControl()) && form != this)
                    form->SetFocusedControl(nullptr);
        Invalidate();
        return;
    case CM_VISIBLECHANGED:
        if (!FVisible) {
            // Hiding a parent also takes the focus from a control inside it, which is why
            // containment is tested and not equality.
            if (TCustomForm* form = GetParentForm())
                if (form != this && ContainsControl(form->ActiveControl()))
                    form->SetFocusedControl(nullptr);
        } else if (FParent) {
            // A control hidden until now may never have had a window, so it is made here if the
            // parent has one.
            UpdateRealized();
        }
        Invalidate();
        return;
    case CM_COLORCHANGED: {
        // Children that take the parent's colour follow it.
        for (TControl* c : FControls)
            if (c->FParentColor && c->FColor != FColor) {
                // The message makes the child repeat this for its own children, so the colour
                // travels down as far as ParentColor holds and stops at a child that already has
                // it.
                c->FColor = FColor;
                c->Perform(CM_COLORCHANGED);
            }
        Invalidate();
        return;
    }
    default:
        TControl::Dispatch(message);
    }
}

void TWinControl::PaintControl() {
    PaintWindow();
}

// ---- canvases of controls ----

namespace {

// The canvas of a control: draws into its form's backing surface, origin at the control's
// top-left corner, clipped to its visible part (and to the area being repainted in a paint pass).
class TControlCanvas final : public TCanvas {
public:
    explicit TControlCanvas(TControl& control) : FControl(control) {}
    // Prepares each drawing: finds the visible part, gets the form's surface and sets origin, clip
    // and exclusions for it. A null result means there is nothing to draw on, as with no form or
    // an empty clip.
    cairo_surface_t* Surface() override {
        TCustomForm* form = FControl.GetParentForm();
        if (!form)
            return nullptr;
        TRect clip = form == &FControl ? Rect(0, 0, FControl.Width(), FControl.Height())
                                       : form->VisibleRectOf(&FControl);
        // Getting the surface may paint the control's part of the window, the control included,
        // on this canvas: the drawing that asked keeps its pen, brush and font.
        TPen pen;
        TBrush brush;
        TFont font;
        // Copies are taken, since a nested paint changes the same pen, brush and font objects.
        pen.Assign(Pen());
        brush.Assign(Brush());
        font.Assign(Font());
        cairo_surface_t* surface = form->ControlDrawingSurface(clip);
        Pen().Assign(pen);
        Brush().Assign(brush);
        Font().Assign(font);
        if (!surface)
            return nullptr;
        const TPoint origin = form == &FControl ? TPoint{0, 0} : FControl.ClientToParent({0, 0}, nullptr);
        if (form->Painting())
            clip = IntersectRect(clip, form->PaintClip());
        if (clip.IsEmpty())
            return nullptr;
        // Until here the clip is in form coordinates; for an origin of (40, 10), a clip from (50,
        // 10) to (90, 30) becomes (10, 0) to (50, 20).
        clip.Offset(-origin.X, -origin.Y);
        SetOrigin(origin);
        SetClipRect(clip);
        SetClipExclusions(form == &FControl ? std::vector<TRect>{} : CoveringWindows(*form, origin, clip));
        return surface;
    }

protected:
    void SurfaceWritten() override {
        if (TCustomForm* form = FControl.GetParentForm())
            form->ControlDrew(&FControl);
    }

private:
    // A windowed control's drawing leaves out its visible windowed children and the visible
    // windowed siblings above it and above each of its parents, as child windows clip them; only
    // those that reach into clip (control coordinates) count.
    std::vector<TRect> CoveringWindows(const TCustomForm& form, TPoint origin, const TRect& clip) const {
        std::vector<TRect> rects;
        // A control without a window of its own has no windows clipped out of its drawing.
        if (!FControl.IsWindowed())
            return rects;
        auto add = [&](const TControl* c) {
            // The IsWindowed test has to come before the cast, which is valid for windowed
            // controls only.
            if (!c->Visible() || !c->IsWindowed() || !static_cast<const TWinControl*>(c)->IsOpaqueWindow())
                return;
            TRect r = form.VisibleRectOf(c);
            r.Offset(-origin.X, -origin.Y);
            if (!IntersectRect(r, clip).IsEmpty())
                rects.push_back(r);
        };
        for (const TControl* c : static_cast<const TWinControl&>(FControl).ControlList())
            add(c);
        // Climbs from the control to the form; at each level the siblings later in the list lie
        // above and may cover it.
        for (const TControl* c = &FControl; c->Parent(); c = c->Parent()) {
            const TControlList& siblings = c->Parent()->ControlList();
            auto it = std::find(siblings.begin(), siblings.end(), c);
            if (it != siblings.end())
                for (++it; it != siblings.end(); ++it)
                    add(*it);
        }
        return rects;
    }

    TControl& FControl;
};

} // namespace

std::unique_ptr<TCanvas> MakeControlCanvas(TControl& control) {
    return std::make_unique<TControlCanvas>(control);
}

const TClassInfo& TCustomControl::ClassInfo() const {
    static const TClassInfo info{"TCustomControl", &TWinControl::ClassInfo(), {}};
    return info;
}

// The canvas stores only a reference here, so passing a control still under construction does no
// harm; the form is looked up at each drawing.
TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(MakeControlCanvas(*this)) {}
TCustomControl::~TCustomControl() = default;

TCanvas& TCustomControl::Canvas() {
    return *FCanvas;
}

void TCustomControl::PaintWindow() {
    // An opaque control paints all its pixels itself, so the fill is left out; the others start
    // from their own colour.
    if (!FControlStyle.Contains(csOpaque)) {
        FCanvas->Brush().SetColor(FColor);
        FCanvas->Brush().SetStyle(bsSolid);
        FCanvas->FillRect(Rect(0, 0, FWidth, FHeight));
    }
    Paint();
}

const TClassInfo& TGraphicControl::ClassInfo() const {
    static const TClassInfo info{"TGraphicControl", &TControl::ClassInfo(), {}};
    return info;
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(MakeControlCanvas(*this)) {
    FControlStyle.Exclude(csCaptureMouse);
}
TGraphicControl::~TGraphicControl() = default;

TCanvas& TGraphicControl::Canvas() {
    return *FCanvas;
}

// Nothing is filled first, unlike in TCustomControl, so whatever lies below shows wherever Paint
// leaves pixels untouched.
void TGraphicControl::PaintControl() {
    Paint();
}

} // namespace vcl
