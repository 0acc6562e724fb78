/*
 * Implements the common base of visual controls: geometry, parent links, alignment requests,
 * inherited properties, invalidation and mouse input. Setters typically ignore an unchanged value,
 * store a new one and report it through Perform, which runs WndProc and Dispatch, where messages
 * turn into repaints or event methods. SetBounds is the centre of the geometry: it applies the
 * limits, stores the bounds, renews the anchor base and asks for alignment. While csReading is set
 * these reactions are held back, and Loaded catches up on anchors and automatic size. Mouse
 * capture and hover are two program-wide pointers.
 */
#include "platform/vcl/Controls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

#include <algorithm>

namespace vcl {

namespace {

// Neither pointer owns its control; ~TControl clears them, as they would otherwise dangle.
TControl* CaptureControl = nullptr;
TControl* MouseControl = nullptr;

const std::vector<std::string> AlignNames{"alNone",  "alTop",    "alBottom", "alLeft",
                                          "alRight", "alClient", "alCustom"};
const std::vector<std::string> AnchorNames{"akLeft", "akTop", "akRight", "akBottom"};

} // namespace

TMouse Mouse;

// ---- TMargins, TPadding, TSizeConstraints ----

TMargins::TMargins(int defaultValue)
    : FLeft(defaultValue), FTop(defaultValue), FRight(defaultValue), FBottom(defaultValue) {}

const TClassInfo& TMargins::ClassInfo() const {
    static const TClassInfo info{"TMargins",
                                 &TPersistent::ClassInfo(),
                                 {props::Integer("Left", &TMargins::Left, &TMargins::SetLeft, 3),
                                  props::Integer("Top", &TMargins::Top, &TMargins::SetTop, 3),
                                  props::Integer("Right", &TMargins::Right, &TMargins::SetRight, 3),
                                  props::Integer("Bottom", &TMargins::Bottom, &TMargins::SetBottom, 3)}};
    return info;
}

const TClassInfo& TPadding::ClassInfo() const {
    // Lists the four sides again over the inherited accessors, so that their default is 0 here
    // instead of the 3 of TMargins.
    static const TClassInfo info{"TPadding",
                                 &TMargins::ClassInfo(),
                                 {props::Integer("Left", &TMargins::Left, &TMargins::SetLeft, 0),
                                  props::Integer("Top", &TMargins::Top, &TMargins::SetTop, 0),
                                  props::Integer("Right", &TMargins::Right, &TMargins::SetRight, 0),
                                  props::Integer("Bottom", &TMargins::Bottom, &TMargins::SetBottom, 0)}};
    return info;
}

void TMargins::Assign(const TPersistent* source) {
    // The cast also yields null for a null source, which then ends in the error raised by
    // TPersistent::Assign.
    if (const auto* m = dynamic_cast<const TMargins*>(source)) {
        SetBounds(m->FLeft, m->FTop, m->FRight, m->FBottom);
        return;
    }
    TPersistent::Assign(source);
}

void TMargins::SetBounds(int left, int top, int right, int bottom) {
    // All four sides change under one OnChange; separate setters would notify for each side, and
    // each notice can cause an alignment.
    if (left == FLeft && top == FTop && right == FRight && bottom == FBottom)
        return;
    FLeft = left;
    FTop = top;
    FRight = right;
    FBottom = bottom;
    if (OnChange)
        OnChange(this);
}

void TMargins::Set(int& field, int value) {
    if (field == value)
        return;
    field = value;
    if (OnChange)
        OnChange(this);
}

const TClassInfo& TSizeConstraints::ClassInfo() const {
    static const TClassInfo info{
        "TSizeConstraints",
        &TPersistent::ClassInfo(),
        {props::Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight),
         props::Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth),
         props::Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight),
         props::Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)}};
    return info;
}

void TSizeConstraints::Assign(const TPersistent* source) {
    if (const auto* c = dynamic_cast<const TSizeConstraints*>(source)) {
        // Copied directly instead of through the setters, so the four limits take effect together
        // with one Changed and no intermediate pair is adjusted.
        FMinWidth = c->FMinWidth;
        FMinHeight = c->FMinHeight;
        FMaxWidth = c->FMaxWidth;
        FMaxHeight = c->FMaxHeight;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// A maximum below the minimum lifts the minimum (and the other way round), so Min <= Max holds.
void TSizeConstraints::SetMinWidth(int value) {
    value = std::max(value, 0);
    if (value == FMinWidth)
        return;
    FMinWidth = value;
    // A maximum of 0 means no limit and is left alone. With a maximum of 100, a new minimum of 150
    // raises the maximum to 150.
    if (FMaxWidth > 0 && FMaxWidth < value)
        FMaxWidth = value;
    Changed();
}
void TSizeConstraints::SetMinHeight(int value) {
    value = std::max(value, 0);
    if (value == FMinHeight)
        return;
    FMinHeight = value;
    if (FMaxHeight > 0 && FMaxHeight < value)
        FMaxHeight = value;
    Changed();
}
void TSizeConstraints::SetMaxWidth(int value) {
    value = std::max(value, 0);
    if (value == FMaxWidth)
        return;
    FMaxWidth = value;
    // With a minimum of 150, a new maximum of 100 brings the minimum down to 100. A new maximum of
    // 0 removes the limit and leaves the minimum as it is.
    if (value > 0 && FMinWidth > value)
        FMinWidth = value;
    Changed();
}
void TSizeConstraints::SetMaxHeight(int value) {
    value = std::max(value, 0);
    if (value == FMaxHeight)
        return;
    FMaxHeight = value;
    if (value > 0 && FMinHeight > value)
        FMinHeight = value;
    Changed();
}
void TSizeConstraints::Changed() {
    if (OnChange)
        OnChange(this);
}

// ---- TControl ----

const TClassInfo& TControl::ClassInfo() const {
    // The four bounds are given no default. ShowHint is read through StoredShowHint, because
    // ShowHint() may answer with the parent's value.
    static const TClassInfo info{
        "TControl",
        &TComponent::ClassInfo(),
        {props::Enum("Align", "TAlign", AlignNames, &TControl::Align, &TControl::SetAlign, alNone),
         props::Boolean("AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins,
                        false),
         props::Set("Anchors", "TAnchors", AnchorNames, &TControl::Anchors, &TControl::SetAnchors,
                    TAnchors{akLeft, akTop}),
         props::Boolean("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize, false),
         props::String("Caption", &TControl::Caption, &TControl::SetCaption),
         props::Color("Color", &TControl::Color, &TControl::SetColor),
         props::Object("Constraints", "TSizeConstraints", &TControl::Constraints, &TControl::SetConstraints),
         props::Integer("Cursor", &TControl::Cursor, &TControl::SetCursor, 0),
         props::Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
         props::Integer("Height", &TControl::Height, &TControl::SetHeight, std::nullopt),
         props::String("Hint", &TControl::Hint, &TControl::SetHint),
         props::Integer("Left", &TControl::Left, &TControl::SetLeft, std::nullopt),
         props::Object("Margins", "TMargins", &TControl::Margins, &TControl::SetMargins),
         props::Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false),
         props::Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true),
         props::Boolean("ShowHint", &TControl::StoredShowHint, &TControl::SetShowHint, false),
         props::Integer("Top", &TControl::Top, &TControl::SetTop, std::nullopt),
         props::Boolean("Visible", &TControl::Visible, &TControl::SetVisible, true),
         props::Integer("Width", &TControl::Width, &TControl::SetWidth, std::nullopt)}};
    return info;
}

TControl::TControl(TComponent* owner)
    : TComponent(owner), FMargins(std::make_unique<TMargins>(3)),
      FConstraints(std::make_unique<TSizeConstraints>()), FFont(std::make_unique<TFont>()) {
    // Margins affect the layout only while AlignWithMargins is on, so other changes need no
    // alignment.
    FMargins->OnChange = [this](TObject*) {
        if (FAlignWithMargins)
            RequestAlign();
    };
    // Setting the current bounds again sends them through the new limits: a width of 50 grows to
    // 80 when the minimum becomes 80. Nothing happens if the size already fits.
    FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
    FFont->OnChange = [this](TFont&) { Perform(CM_FONTCHANGED); };
}

TControl::~TControl() {
    // Marked before leaving the parent, so an AdjustSize reached during the removal does nothing.
    Destroying();
    if (CaptureControl == this)
        CaptureControl = nullptr;
    if (MouseControl == this)
        MouseControl = nullptr;
    if (FParent)
        FParent->RemoveControl(this);
}

TCustomForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c->FParent)
        c = c->FParent;
    // Only the topmost control is asked. It need not be a form, so callers test the result for
    // null.
    return c->AsForm();
}

void TControl::SetParent(TWinControl* value) {
    if (value == FParent)
        return;
    if (value == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    // Checked before anything changes, so a refused parent leaves the control where it was. A
    // cycle would make every walk up the parents, such as ClientOrigin, endless.
    for (const TControl* p = value; p; p = p->FParent)
        if (p == this)
            throw EInvalidOperation("A control cannot have one of its children as its parent");
    // The old parent is left first; a null value stops here and leaves the control without a
    // parent.
    if (FParent)
        FParent->RemoveControl(this);
    if (value)
        value->InsertControl(this);
}

void TControl::BringToFront() {
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The order of FControls is the stacking order from back to front, so the end of the list is
    // the front.
    list.push_back(this);
    FParent->RequestAlign();
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
    FParent->RequestAlign();
    Invalidate();
}

bool TControl::CanResize(int& newWidth, int& newHeight) {
    bool result = true;
    if (OnCanResize)
        OnCanResize(this, newWidth, newHeight, result);
    return result;
}

bool TControl::CanAutoSize(int& newWidth, int& newHeight) {
    return true;
}

void TControl::ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {}

void TControl::DoConstrainedResize(int& width, int& height) {
    int minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
    int maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
    // The local copies let an override tighten the limits for this one resize without changing the
    // stored constraints.
    ConstrainedResize(minW, minH, maxW, maxH);
    // The minimum is applied after the maximum and so wins if an override makes them conflict:
    // with a maximum of 100 and a minimum of 120, a width of 200 becomes 100, then 120. A limit of
    // 0 is skipped.
    if (maxW > 0 && width > maxW)
        width = maxW;
    if (minW > 0 && width < minW)
        width = minW;
    if (maxH > 0 && height > maxH)
        height = maxH;
    if (minH > 0 && height < minH)
        height = minH;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Designed values are taken as they come; limits read later could otherwise distort a size
    // that was read earlier.
    if (!IsReading()) {
        DoConstrainedResize(width, height);
        // Asked only for a real change of size. A refusal keeps the old size, but a new position
        // still takes effect.
        if ((width != FWidth || height != FHeight) && !CanResize(width, height)) {
            width = FWidth;
            height = FHeight;
        }
    }
    const bool moved = left != FLeft || top != FTop;
    const bool sized = width != FWidth || height != FHeight;
    if (!moved && !sized)
        return;
    // Called before and after the change: first for the area being left, at the end for the area
    // now covered.
    Invalidate();
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    // Bounds computed by the aligning parent are a result of the anchor rules and must not become
    // their new base; bounds set from elsewhere do.
    if (!FParent || !FParent->FAligning)
        UpdateAnchorRules();
    // The stored bounds are enough during reading; messages, events and alignment would run
    // against a half-built tree.
    if (IsReading())
        return;
    if (moved)
        Perform(WM_MOVE, 0, PointToLParam(left, top));
    if (sized) {
        // Children are laid out before WM_SIZE and OnResize, so handlers see them at their new
        // places.
        if (auto* win = dynamic_cast<TWinControl*>(this))
            win->Realign();
        Perform(WM_SIZE, 0, PointToLParam(width, height));
        Resize();
    }
    // Skipped while the parent is aligning, since the request would start the alignment again from
    // inside itself.
    if (FParent && !FParent->FAligning)
        RequestAlign();
    Invalidate();
}

void TControl::SetAlignedBounds(int left, int top, int width, int height) {
    SetBounds(left, top, width, height);
}

void TControl::SetClientWidth(int value) {
    // The difference between outer and client width is kept: at width 200 with a client width of
    // 190, asking for 300 gives 310.
    SetWidth(FWidth - ClientWidth() + value);
}

void TControl::SetClientHeight(int value) {
    SetHeight(FHeight - ClientHeight() + value);
}

TRect TControl::GetClientRect() const {
    return Rect(0, 0, FWidth, FHeight);
}

TPoint TControl::ClientOrigin() const {
    if (!FParent)
        return {FLeft, FTop};
    // Adds up the positions to the top, whose own position counts as the screen position. A button
    // at (5, 5) in a panel at (10, 20) on a form at (100, 50) starts at (115, 75).
    const TPoint p = FParent->ClientOrigin();
    return {p.X + FLeft, p.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint p) const {
    const TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
    const TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

TPoint TControl::ClientToParent(TPoint p, const TWinControl* parent) const {
    const TControl* c = this;
    // With a null parent the sum ends at the topmost control and leaves out that control's own
    // position, giving its client coordinates: (0, 0) of a button at (5, 5) in a panel at (10, 20)
    // becomes (15, 25). A parent that is not an ancestor gives the same result.
    while (c->FParent && c != parent) {
        p.X += c->FLeft;
        p.Y += c->FTop;
        c = c->FParent;
        if (!parent && !c->FParent)
            break;
    }
    return p;
}

TPoint TControl::ParentToClient(TPoint p, const TWinControl* parent) const {
    // The mapping is a pure shift, so subtracting the mapped origin reverses it.
    const TPoint zero = ClientToParent({0, 0}, parent);
    return {p.X - zero.X, p.Y - zero.Y};
}

void TControl::SetAlign(TAlign value) {
    if (value == FAlign)
        return;
    const TAlign old = FAlign;
    FAlign = value;
    // An aligned control keeps its anchors at the sides it is attached to.
    switch (value) {
    case alTop:
        FAnchors = {akLeft, akTop, akRight};
        break;
    case alBottom:
        FAnchors = {akLeft, akRight, akBottom};
        break;
    case alLeft:
        FAnchors = {akLeft, akTop, akBottom};
        break;
    case alRight:
        FAnchors = {akRight, akTop, akBottom};
        break;
    case alClient:
        FAnchors = {akLeft, akTop, akRight, akBottom};
        break;
    default:
        // Reached for alNone and alCustom. Leaving an aligned state restores the left and top
        // anchors, while going from alNone to alCustom keeps anchors that were set by hand.
        if (old != alNone)
            FAnchors = {akLeft, akTop};
        break;
    }
    // Needed for alNone too, as the space the control gives up may go to its siblings.
    RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
    if (value == FAnchors)
        return;
    FAnchors = value;
    // The present bounds become the base for the new anchors, so changing them does not move the
    // control by itself.
    UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool value) {
    if (value == FAlignWithMargins)
        return;
    FAlignWithMargins = value;
    RequestAlign();
}

void TControl::SetAutoSize(bool value) {
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    if (value)
        AdjustSize();
}

void TControl::AdjustSize() {
    if (!IsReading() && !IsDestroying() && FAutoSize)
        DoAutoSize();
}

void TControl::RequestAlign() {
    if (FParent && !IsReading())
        FParent->AlignControl(this);
}

void TControl::UpdateAnchorRules() {
    if (!FParent || IsReading())
        return;
    // Bounds and parent size are taken at the same moment, the pair that AnchoredBounds expects.
    // Measuring from this base instead of from the last layout keeps rounding from adding up over
    // many resizes.
    FAnchorBounds = BoundsRect();
    const TRect client = FParent->ClientRect();
    FAnchorParentSize = {client.Width(), client.Height()};
    FAnchorRulesSet = true;
}

void TControl::Loaded() {
    TComponent::Loaded();
    // Does what UpdateAnchorRules declined to do during reading. ReadComponent has cleared
    // csReading by now; otherwise this call would return at once.
    UpdateAnchorRules();
    AdjustSize();
}

void TControl::Changed() {
    Invalidate();
}

void TControl::Resize() {
    if (OnResize)
        OnResize(this);
}

bool TControl::Showing() const {
    if (!FVisible)
        return false;
    if (!FParent)
        return false;
    return FParent->Showing();
}

void TControl::SetVisible(bool value) {
    if (value == FVisible)
        return;
    // Comes before the flag changes, so an exception raised there leaves the visibility as it was.
    VisibleChanging();
    // A control being hidden must be invalidated while it still counts as visible, because
    // VisibleFormRect is empty afterwards; one being shown is invalidated after the change for the
    // same reason.
    if (!value)
        Invalidate();
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    if (value)
        Invalidate();
    RequestAlign();
}

void TControl::SetEnabled(bool value) {
    if (value == FEnabled)
        return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED);
}

bool TControl::IsEnabledInTree() const {
    // One disabled ancestor is enough to disable the control, whatever its own flag says.
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled)
            return false;
    return true;
}

void TControl::SetColor(TColor value) {
    if (value == FColor)
        return;
    FColor = value;
    // A colour of its own ends the following of the parent. Setting the colour the control already
    // has returns earlier and leaves ParentColor unchanged.
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
    if (value == FParentColor)
        return;
    FParentColor = value;
    // Only switching on copies the colour. Switching off keeps the current one, and without a
    // parent just the flag is stored.
    if (value && FParent) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
    }
}

void TControl::SetFont(const TFont& value) {
    FFont->Assign(value);
}

bool TControl::ShowHint() const {
    // The parent is asked only if there is one to follow; the question climbs until a control uses
    // its own flag.
    return FParentShowHint && FParent ? FParent->ShowHint() : FShowHint;
}

void TControl::SetShowHint(bool value) {
    // There is no early return for an equal value, since even then the control has to stop
    // following its parent.
    FShowHint = value;
    FParentShowHint = false;
}

void TControl::SetCursor(TCursor value) {
    if (value == FCursor)
        return;
    FCursor = value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetText(const std::string& value) {
    if (value == FText)
        return;
    FText = value;
    Perform(CM_TEXTCHANGED);
}

bool TControl::MouseCapture() const {
    return CaptureControl == this;
}

void TControl::SetMouseCapture(bool value) {
    if (value)
        SetCaptureControl(this);
    else if (CaptureControl == this)
        ReleaseCapture();
}

TRect TControl::VisibleFormRect() const {
    if (!FVisible)
        return {};
    // Starts in the parent's client coordinates; each round moves the rectangle one level up and
    // clips it to that parent. A button spanning 5 to 85 in a panel at 10 that is 50 wide shifts
    // to 15 to 95 and is cut to 15 to 60.
    TRect r = BoundsRect();
    const TControl* c = this;
    while (c->FParent) {
        const TWinControl* p = c->FParent;
        if (!p->FVisible)
            return {};
        if (!p->FParent)
            break; // the form: its client area starts at (0, 0)
        r.Offset(p->FLeft, p->FTop);
        r = IntersectRect(r, p->BoundsRect());
        if (r.IsEmpty())
            return {};
        c = p;
    }
    // Without a parent there is nothing to clip against, so the result is the whole control in its
    // own coordinates.
    if (!FParent)
        return Rect(0, 0, FWidth, FHeight);
    const TWinControl* top = FParent;
    while (top->FParent)
        top = top->FParent;
    // The loop stops before clipping to the topmost control, so that is done here, from (0, 0).
    return IntersectRect(r, Rect(0, 0, top->FWidth, top->FHeight));
}

void TControl::Invalidate() {
    // The form's Left and Top are not part of its client coordinates, so its own rectangle starts
    // at zero.
    if (TCustomForm* form = GetParentForm())
        form->InvalidateFormRect(form == this ? Rect(0, 0, FWidth, FHeight) : VisibleFormRect());
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Update() {
    if (TCustomForm* form = GetParentForm())
        form->PaintPending();
}

void TControl::PaintControl() {}

intptr_t TControl::Perform(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    // Handled directly, without a queue: the effects are complete on return, and a message that
    // nobody answers gives 0.
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    Dispatch(message);
}

void TControl::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        WMMouse(message, message.Msg);
        break;
    case WM_MOUSEMOVE:
        MouseMove(ShiftFromMessageBits(message.WParam), LParamX(message.LParam), LParamY(message.LParam));
        break;
    case WM_MOUSEWHEEL: {
        // The turn is in the upper 16 bits and is signed; without the cast to int16_t, 0xFF88
        // would read as 65416 instead of -120.
        const int delta = static_cast<int16_t>((message.WParam >> 16) & 0xFFFF);
        const TShiftState shift = ShiftFromMessageBits(message.WParam & 0xFFFF);
        message.Result =
            DoMouseWheel(shift, delta, {LParamX(message.LParam), LParamY(message.LParam)}) ? 1 : 0;
        break;
    }
    case CM_MOUSEENTER:
        MouseEnter();
        break;
    case CM_MOUSELEAVE:
        MouseLeave();
        break;
    case WM_NCHITTEST:
        message.Result = HTCLIENT;
        break;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        // For these changes the base class only repaints; a derived class that must do more
        // handles the message before it gets here.
        Invalidate();
        break;
    default:
        DefaultHandler(message);
        break;
    }
}

void TControl::WMMouse(TMessage& message, uint32_t msg) {
    const int x = LParamX(message.LParam), y = LParamY(message.LParam);
    TShiftState shift = ShiftFromMessageBits(message.WParam);
    // The range tests rely on the down, up and double-click messages of a button having
    // consecutive numbers.
    const TMouseButton button = (msg >= WM_RBUTTONDOWN && msg <= WM_RBUTTONDBLCLK)   ? mbRight
                                : (msg >= WM_MBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) ? mbMiddle
                                                                                     : mbLeft;
    const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
    // A double click arrives in place of the second press, so it also counts as one: it captures
    // the mouse, arms the click and ends in MouseDown.
    const bool down = dbl || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    if (down) {
        // With the capture, the release can be delivered here even if the pointer has left the
        // control.
        if (FControlStyle.Contains(csCaptureMouse))
            SetMouseCapture(true);
        if (button == mbLeft && FControlStyle.Contains(csClickEvents))
            FClicked = true;
        if (dbl && FControlStyle.Contains(csDoubleClicks)) {
            shift.Include(ssDouble);
            if (button == mbLeft)
                DblClick();
        }
        MouseDown(button, shift, x, y);
        return;
    }
    // Hold on to the click state: the up handler may free the control (a form closing itself).
    const bool clicked = button == mbLeft && FClicked;
    if (button == mbLeft)
        FClicked = false;
    // The capture lasts until no button is held: releasing the left button while the right one is
    // down keeps it. It ends before MouseUp, so a handler may take a new capture.
    if (CaptureControl == this && !shift.Contains(ssLeft) && !shift.Contains(ssRight) &&
        !shift.Contains(ssMiddle))
        ReleaseCapture();
    MouseUp(button, shift, x, y);
    // A click needs both halves on this control: pressing here and letting go outside gives
    // MouseUp but no Click.
    if (clicked && ClientRect().Contains({x, y}))
        Click();
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseEnter() {
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave() {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    // The handler for either direction runs only if OnMouseWheel left the turn unhandled. A delta
    // of 0 goes to neither and stays unhandled.
    if (!handled) {
        if (wheelDelta < 0)
            handled = DoMouseWheelDown(shift, mousePos);
        else if (wheelDelta > 0)
            handled = DoMouseWheelUp(shift, mousePos);
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

// ---- capture and hover ----

TControl* GetCaptureControl() {
    return CaptureControl;
}

void SetCaptureControl(TControl* control) {
    // The previous holder is replaced without being told.
    CaptureControl = control;
}

void ReleaseCapture() {
    CaptureControl = nullptr;
}

TControl* GetMouseControl() {
    return MouseControl;
}

namespace detail {
void SetMouseControl(TControl* control) {
    // Changes the pointer only; it sends neither CM_MOUSEENTER nor CM_MOUSELEAVE.
    MouseControl = control;
}
} // namespace detail

// ---- anchors ----

TRect align_detail::AnchoredBounds(const TRect& original, TSize originalParent, TSize newParent,
                                   TAnchors anchors) {
    TRect r = original;
    // The growth is measured from the recorded parent size, not from the last one, and is negative
    // when the parent shrinks.
    const int dx = newParent.cx - originalParent.cx;
    const int dy = newParent.cy - originalParent.cy;
    const bool left = anchors.Contains(akLeft), right = anchors.Contains(akRight);
    const bool top = anchors.Contains(akTop), bottom = anchors.Contains(akBottom);
    // If the parent grows from 400 to 500, a control at 10 to 110 becomes 10 to 210 with both
    // anchors, 110 to 210 with the right one alone, 60 to 160 with neither, and stays put with the
    // left one alone. Halving drops the fraction, so a growth of 5 moves it by 2.
    if (left && right)
        r.Right += dx;
    else if (right)
        r.Offset(dx, 0);
    else if (!left)
        r.Offset(dx / 2, 0);
    if (top && bottom)
        r.Bottom += dy;
    else if (bottom)
        r.Offset(0, dy);
    else if (!top)
        r.Offset(0, dy / 2);
    // A shrinking parent can push the right edge past the left: 10 to 60 with a change of -100
    // would end at -40. The edge stops at 10, giving width 0 rather than a negative one.
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

} // namespace vcl
