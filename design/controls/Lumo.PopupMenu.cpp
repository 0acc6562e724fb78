/*
 * Builds popup menus as a tree in which an item is itself a menu level, able to open its own
 * window for its sub-items. Opening creates the window on first use, measures the rows by a trial
 * paint and shows the window; its show event then places it and starts the animation. The blur
 * material's paint event calls PaintItems, which also records the row rectangles that mouse
 * handling tests against. Mouse and keyboard meet in FHoverOver, from which a row is executed or
 * opened. Levels share the topmost level's colours by pointer, and a timer closes the chain once
 * none of its windows is active.
 */
#include "design/controls/Lumo.PopupMenu.h"

#include "design/controls/Lumo.BlurMaterial.h"

#include "design/core/Lumo.GDI.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Streaming.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lumo {

namespace {

// These code points lie in Unicode's private use area, so they are drawn with the icon font set,
// not with the menu's text font.
constexpr const char* GlyphCheck = "\xEE\x9C\xBE";   // U+E73E
constexpr const char* GlyphRadio = "\xEE\xA4\x95";   // U+E915
constexpr const char* GlyphSubMenu = "\xEE\x9D\xAC"; // U+E76C
// The dark tint over the blurred screen: light text keeps 4.5:1 even over a white screen.
constexpr int DarkGlassTintOpacity = 170;
// Also the provisional width of a new window, before the rows have been measured.
constexpr int MinimumMenuWidth = 215;
constexpr int RowHeight = 35;
// Milliseconds between a window's loss of the activation and the check of the menu's chain.
constexpr uint32_t FocusCheckDelay = 100;

// Halves go to the even neighbour in the default rounding mode: -12.5 becomes -12.
int Round(double Value) {
    return int(std::nearbyint(Value));
}

bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

} // namespace

// ---- FXPopupItems ----

FXPopupItems::FXPopupItems(FXPopupContainer* AOwner) : FXPersistent(AOwner), FContainer(AOwner) {}

FXPopupItems::~FXPopupItems() = default;

const vcl::TClassInfo& FXPopupItems::ClassInfo() const {
    static const vcl::TClassInfo info{"FXPopupItems", &FXPersistent::ClassInfo(), {}};
    return info;
}

// The container becomes the item's owner, leaving any former owner first. An item it already owns
// is just appended, and null is ignored.
void FXPopupItems::Add(FXPopupItem* AItem) {
    if (!AItem)
        return;
    if (AItem->Owner() != FContainer) {
        if (vcl::TComponent* old = AItem->Owner())
            old->RemoveComponent(AItem);
        FContainer->InsertComponent(AItem);
    }
    FItems.push_back(AItem);
}

FXPopupItem* FXPopupItems::AddNew() {
    auto* item = vcl::Create<FXPopupItem>(FContainer);
    FItems.push_back(item);
    return item;
}

// An index out of range is ignored. The entry leaves the list before the item is freed, so the
// removal notice that follows finds nothing more to erase. Without AndFree the item lives on,
// still owned by the container.
void FXPopupItems::Delete(int Index, bool AndFree) {
    if (Index < 0 || Index >= Count())
        return;
    FXPopupItem* item = FItems[size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    if (AndFree)
        vcl::Free(item);
}

// Runs from the end, so that an erased entry does not shift those still to be visited.
void FXPopupItems::Clear(bool AndFree) {
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i, AndFree);
}

// Drops the entry without freeing the item. AItem is compared and not dereferenced, which allows a
// component that is already being destroyed; one that is not listed changes nothing.
void FXPopupItems::Remove(const vcl::TComponent* AItem) {
    std::erase_if(FItems, [AItem](const FXPopupItem* item) {
        return static_cast<const vcl::TComponent*>(item) == AItem;
    });
}

// Throws on a bad index, where Delete quietly ignores one.
FXPopupItem* FXPopupItems::GetItem(int Index) const {
    if (Index < 0 || Index >= Count())
        throw rtl::EArgumentOutOfRangeException("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[size_t(Index)];
}

// An exact, case-sensitive comparison; with duplicate texts the first one wins, and -1 means not
// found.
int FXPopupItems::IndexOf(const std::string& AText) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->Text() == AText)
            return i;
    return -1;
}

int FXPopupItems::IndexOf(const FXPopupItem* AItem) const {
    const auto it = std::find(FItems.begin(), FItems.end(), AItem);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// The whole list is stored as one binary block. The final true has it written even when the list
// is empty, as a count of zero.
void FXPopupItems::DefineProperties(vcl::TFiler& Filer) {
    Filer.DefineBinaryProperty(
        "Item", [this](rtl::TStream& S) { ReadData(S); }, [this](rtl::TStream& S) { WriteData(S); }, true);
}

// Layout: the count as four bytes, lowest first, then the items one after another, each with its
// own signature. Three items begin with 03 00 00 00. ReadData depends on exactly this order.
void FXPopupItems::WriteData(rtl::TStream& Stream) {
    const int32_t count = int32_t(FItems.size());
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(count) >> (8 * i));
    Stream.WriteBuffer(bytes, 4);
    for (FXPopupItem* item : FItems) {
        vcl::TWriter writer(Stream);
        writer.WriteRootComponent(item);
    }
}

void FXPopupItems::ReadData(rtl::TStream& Stream) {
    uint8_t bytes[4];
    Stream.ReadBuffer(bytes, 4);
    uint32_t raw = 0;
    for (int i = 0; i < 4; ++i)
        raw |= uint32_t(bytes[i]) << (8 * i);
    // The product below is taken in 64 bits so that a large count cannot overflow. A count of 100
    // with 200 bytes left asks for 400 and is rejected.
    const int32_t count = int32_t(raw);
    // Each entry needs at least its signature: a count the data cannot hold is damage.
    if (count < 0 || int64_t(count) * 4 > Stream.Size() - Stream.Position())
        throw rtl::EReadError("Invalid item count " + std::to_string(count));
    // Cleared after the count has passed its check, so a bad count leaves the current items as
    // they were.
    Clear();
    for (int i = 0; i < count; ++i) {
        FXPopupItem* item = AddNew();
        vcl::TReader reader(Stream, 4096);
        // WriteRootComponent put a signature before each item; it has to be consumed before the
        // component itself can be read.
        reader.ReadSignature();
        reader.ReadComponent(item);
    }
}

// ---- FXPopupContainer ----

FXPopupContainer::FXPopupContainer(vcl::TComponent* AOwner) : FXComponent(AOwner) {
    FImage = std::make_unique<FXIconSelect>(this);
    FItems = std::make_unique<FXPopupItems>(this);
    FText = Name();
}

FXPopupContainer::~FXPopupContainer() {
    // Done in the body, while FItems exists and removal notices still reach this class's
    // Notification.
    FItems->Clear();
}

const vcl::TClassInfo& FXPopupContainer::ClassInfo() const {
    static const vcl::TClassInfo info{"FXPopupContainer", &FXComponent::ClassInfo(), {}};
    return info;
}

// Keeps the list free of dangling pointers when an item is destroyed by other means than Delete.
void FXPopupContainer::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    FXComponent::Notification(AComponent, Operation);
    // The item is past its own destructors here: it is matched by address.
    if (Operation == vcl::opRemove)
        FItems->Remove(AComponent);
}

// Copies into the image object held here, which itself stays the same. Null and the object itself
// are ignored.
void FXPopupContainer::SetImage(FXIconSelect* Value) {
    if (Value && Value != FImage.get())
        FImage->Assign(Value);
}

// A separator is an item whose text is "-": setting true overwrites the text, and setting false
// changes nothing.
void FXPopupContainer::SetIsSeparator(bool Value) {
    if (Value)
        FText = "-";
}

// Looked up in the owner's list on each call, so it follows insertions and deletions. The result
// is -1 for anything but an item listed by an owning container.
int FXPopupContainer::MenuIndex() const {
    auto* owner = dynamic_cast<FXPopupContainer*>(Owner());
    auto* self = dynamic_cast<const FXPopupItem*>(this);
    if (!owner || !self)
        return -1;
    return owner->Items()->IndexOf(self);
}

// A radio group is an unbroken run of radio items in the owner's list. With radio rows A, B, C,
// then a plain row and a radio row D, checking B clears A and C but not D. Unchecking leaves the
// neighbours alone.
void FXPopupContainer::SetChecked(bool Value) {
    FChecked = Value;
    if (!Value || !FRadioItem)
        return;
    auto* owner = dynamic_cast<FXPopupContainer*>(Owner());
    const int index = MenuIndex();
    if (!owner || index < 0)
        return;
    FXPopupItems& list = *owner->Items();
    for (int i = index - 1; i >= 0 && list.GetItem(i)->FRadioItem; --i)
        list.GetItem(i)->FChecked = false;
    for (int i = index + 1; i < list.Count() && list.GetItem(i)->FRadioItem; ++i)
        list.GetItem(i)->FChecked = false;
}

void FXPopupContainer::SaveToStream(rtl::TStream& Stream) {
    vcl::TWriter writer(Stream);
    writer.WriteRootComponent(this);
}

// The counterpart of SaveToStream: the signature must be read before the component.
void FXPopupContainer::LoadFromStream(rtl::TStream& Stream) {
    vcl::TReader reader(Stream, 4096);
    reader.ReadSignature();
    reader.ReadComponent(this);
}

// ---- FXPopupComponent ----

FXPopupComponent::FXPopupComponent(vcl::TComponent* AOwner) : FXPopupContainer(AOwner) {
    FAnim = vcl::Make<FXIntAnim>();
    FAnim->SetKind(FXAnimationKind::ReverseExpo);
    FAnim->SetLatencyAdjustments(true);
    FAnim->SetLatencyCanSkipSteps(true);
    FAnim->SetDuration(0.15f);
    // Starting values; StartOpenAnimation sets the range that fits the animation type before it
    // runs.
    FAnim->SetStartValue(0);
    FAnim->SetEndValue(255);
    FAnim->SetOnStep([this](vcl::TObject*, int, int) { AnimationStep(); });
    FCustomColors = std::make_unique<FXColorSets>(this);
    FOwnColors = std::make_unique<FXColorSet>(this);
    // Points at this level's own set for now. UpdateTheme redirects it to the owner's set when the
    // owner is a popup level too.
    FDrawColors = FOwnColors.get();
    // Applies to items created directly under a menu. Deeper levels take the animation type from
    // their owner in UpdateTheme when they are opened.
    if (auto* menu = dynamic_cast<FXPopupMenu*>(AOwner)) {
        FAnimType = menu->AnimationType();
        FCustomColors->Assign(menu->CustomColors());
    }
}

FXPopupComponent::~FXPopupComponent() {
    // The window handlers capture this object, so they are cut off before anything is taken apart.
    DetachWindows();
    // The callback is cleared before stopping, so that stopping cannot run a step on a
    // half-destroyed level.
    FAnim->SetOnStep(nullptr);
    FAnim->Stop();
    // The items go first: their windows must not outlive the colours they share.
    FItems->Clear();
    FreeWindow();
    // Released last because FreeWindow still stops the animation.
    FAnim.reset();
}

// Walks down through the items as well, since sub-levels hold windows whose handlers call back
// into their levels.
void FXPopupComponent::DetachWindows() {
    if (FForm) {
        FForm->OnShow = nullptr;
        FForm->OnDeactivate = nullptr;
        FForm->OnActivate = nullptr;
        FForm->OnKeyDown = nullptr;
    }
    for (int i = 0; i < GetMenuItemCount(); ++i)
        GetMenuItem(i)->DetachWindows();
}

void FXPopupComponent::FreeWindow() {
    if (!FForm)
        return;
    FAnim->Stop();
    // Both pointers are cleared before the form is freed, so that code reached during its
    // destruction sees no window. The blur material is owned by the form and goes with it.
    vcl::TForm* form = FForm;
    FForm = nullptr;
    FGlassBlur = nullptr;
    vcl::Free(form);
}

const vcl::TClassInfo& FXPopupComponent::ClassInfo() const {
    static const vcl::TClassInfo info{"FXPopupComponent", &FXPopupContainer::ClassInfo(), {}};
    return info;
}

// A closed window is usually hidden and kept, so its mere existence does not mean the menu is
// open.
bool FXPopupComponent::IsOpen() const {
    return FForm && FForm->Visible();
}

// Returns the first item whose own window is showing, or null at the end of the open chain.
FXPopupComponent* FXPopupComponent::OpenSubMenu() const {
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        FXPopupItem* item = GetMenuItem(i);
        if (item->HasSubItems() && item->IsOpen())
            return item;
    }
    return nullptr;
}

// A level owned by another level borrows that level's colour set by pointer; a topmost level fills
// its own. Enabled custom colours win there, then the theme's; with neither, the set keeps its
// values.
void FXPopupComponent::UpdateTheme(bool UpdateChildren) {
    if (auto* owner = dynamic_cast<FXPopupComponent*>(Owner())) {
        FAnimType = owner->FAnimType;
        FDrawColors = owner->FDrawColors;
    } else {
        FDrawColors = FOwnColors.get();
        if (FCustomColors->GetEnabled())
            FDrawColors->LoadFrom(*FCustomColors, IsDarkTheme());
        else if (GlobalThemeManager) {
            FDrawColors->SetBackGround(GlobalThemeManager->SystemColor.GetBackGroundInterior());
            FDrawColors->SetForeGround(GlobalThemeManager->SystemColor.GetForeGround());
            FDrawColors->SetAccent(GlobalThemeManager->GetAccentColor());
        }
    }
    if (FCustomColors->GetEnabled() && FGlassBlur)
        FGlassBlur->SetCustomColors(FCustomColors.get());
    if (FGlassBlur && !IsReading())
        Repaint();
    // Levels that are closed are left out: OpenItem updates a level just before opening it.
    if (IsOpen() && UpdateChildren)
        for (int i = 0; i < GetMenuItemCount(); ++i)
            GetMenuItem(i)->UpdateTheme(UpdateChildren);
}

// ---- windows ----

void FXPopupComponent::CloseMenu(bool FreeMem) {
    // FreeWindow clears FForm, so the hiding below is then skipped. Without FreeMem the window is
    // kept for the next OpenAt.
    if (FreeMem)
        FreeWindow();
    if (FForm && FForm->Visible())
        FForm->Hide();
}

// Climbs from this level to the topmost one, closing each level and whatever is open below it. A
// level that is its own parent ends the climb, which would otherwise not terminate.
void FXPopupComponent::CloseWindowsBackwards() {
    for (FXPopupComponent* level = this; level; level = level->FParentPopup) {
        level->CloseWindowsForward(true);
        if (level->FParentPopup == level)
            break;
    }
}

// A sub-level's open state depends on its own window, so it is still found after this level has
// been hidden. CloseSelf false closes just the levels below.
void FXPopupComponent::CloseWindowsForward(bool CloseSelf) {
    if (CloseSelf)
        CloseMenu(false);
    if (FXPopupComponent* sub = OpenSubMenu())
        sub->CloseWindowsForward(true);
}

// Builds the window without showing it; OpenAt calls this when no window exists and reuses the
// window afterwards.
void FXPopupComponent::CreateWindow() {
    FForm = vcl::Create<vcl::TForm>(this);
    FForm->SetWindowKind(vcl::backend::TWindowKind::PopupMenu);
    FForm->SetPosition(vcl::poDesigned);
    FForm->SetAlphaBlend(true);
    FForm->SetText("Popup Menu");
    FForm->SetBorderStyle(vcl::bsNone);
    FForm->SetFormStyle(vcl::fsStayOnTop);
    // Lets the form see key presses before a child control does, so HandleKeyDown gets them
    // wherever the focus lies inside the window.
    FForm->SetKeyPreview(true);
    if (GlobalThemeManager) {
        FForm->Font().SetName(GlobalThemeManager->GetFormFont());
        FForm->Font().SetHeight(GlobalThemeManager->GetFormFontHeight());
    }
    // Placement hangs on the show event, so a call to Show also positions the window and starts
    // its animation.
    FForm->OnShow = [this](vcl::TObject*) { PlaceWindow(); };
    FForm->OnDeactivate = [this](vcl::TObject*) { WindowDeactivated(); };
    FForm->OnActivate = [this](vcl::TObject*) { WindowActivated(); };
    FForm->OnKeyDown = [this](vcl::TObject*, uint16_t& Key, vcl::TShiftState) { HandleKeyDown(Key); };
    FForm->SetBounds(FDropPoint.X, FDropPoint.Y, MinimumMenuWidth, RowHeight);

    // The window's corners are cut along the border's curve.
    if (FEnableRadius)
        FForm->SetRoundCorners(15, 15);

    // The window's background: a blurred capture of the screen below it, or a plain fill for a
    // flat menu. The rows are painted on its buffer and its mouse events drive the menu.
    FXPopupMenu* root = FParentMenu ? FParentMenu : dynamic_cast<FXPopupMenu*>(this);
    // The topmost menu decides on blur or flat fill and on the custom colours, so that the windows
    // of one chain look alike.
    FGlassBlur = vcl::Create<FXBlurMaterial>(FForm);
    FGlassBlur->SetVersion(root && root->FlatMenu() ? FXBlurVersion::None : FXBlurVersion::Screenshot);
    FGlassBlur->SetCustomColors(root ? root->CustomColors() : FCustomColors.get());
    // The capture is taken on request, by PlaceWindow, once the window has its final position.
    FGlassBlur->SetRefreshMode(FXGlassRefreshMode::Manual);
    FGlassBlur->SetDarkTintOpacity(DarkGlassTintOpacity);
    FGlassBlur->OnPaintBuffer = [this](vcl::TObject*) {
        PaintItems(FGlassBlur->Buffer(), FGlassBlur->Width(), FGlassBlur->Height());
    };
    FGlassBlur->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState, int X, int Y) {
        HandleMouseMove(X, Y);
    };
    // A press and a release act on the row under them, whatever row the last move left hovered.
    FGlassBlur->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
        HandleMouseMove(X, Y);
        HandleMouseDown();
    };
    FGlassBlur->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
        HandleMouseMove(X, Y);
        HandleMouseUp();
    };
    // A press released outside the window would otherwise leave the row drawn as pressed when the
    // pointer returns.
    FGlassBlur->OnMouseEnter = [this](vcl::TObject*) {
        FItemPressed = false;
        Repaint();
    };
    FGlassBlur->SetParent(FForm);
    FGlassBlur->SetAlign(vcl::TAlign::alClient);
}

// A trial paint on a bitmap one pixel high: PaintItems computes FNormalWidth and FNormalHeight
// from the texts and fonts, and OpenAt needs both before the window is shown.
void FXPopupComponent::Measure() {
    vcl::TBitmap scratch;
    scratch.SetSize(std::max(1, FForm ? FForm->Width() : MinimumMenuWidth), 1);
    PaintItems(scratch.Canvas(), scratch.Width(), 1);
}

void FXPopupComponent::OpenAt(vcl::TPoint Point) {
    FDropPoint = Point;
    // No row is hovered when a level opens.
    FHoverOver = -1;
    if (!FForm)
        CreateWindow();
    // Needs the window, as does Measure, which takes the font from it.
    FollowOwnerForm();
    Measure();
    // Fully transparent until the animation, or the instant case, raises the opacity; otherwise
    // the window could flash at its full size.
    FForm->SetAlphaBlendValue(0);
    FForm->SetBounds(Point.X, Point.Y, FNormalWidth, FNormalHeight);
    FForm->Show();
    FForm->SetFocus();
}

void FXPopupComponent::FollowOwnerForm() {
    // The window stays above the form the menu belongs to (the active one when it has none).
    vcl::TCustomForm* ownerForm = nullptr;
    for (vcl::TComponent* c = FParentMenu ? FParentMenu->Owner() : Owner(); c && !ownerForm; c = c->Owner())
        ownerForm = dynamic_cast<vcl::TCustomForm*>(c);
    // While a dialog runs modally only it takes input: a menu opened from it stays above it.
    if (!vcl::ModalForms().empty())
        ownerForm = vcl::ModalForms().back();
    // Tested last, so that for a sub-menu the parent level's window overrides both the owner form
    // and a modal one.
    if (FParentPopup && FParentPopup != this && FParentPopup->FForm)
        ownerForm = FParentPopup->FForm;
    if (ownerForm) {
        FForm->SetPopupMode(vcl::pmExplicit);
        FForm->SetPopupParent(ownerForm);
    } else {
        FForm->SetPopupParent(nullptr);
        FForm->SetPopupMode(vcl::pmAuto);
    }
}

// Starts from the drop point and flips at the cursor when the menu would leave the work area. With
// a right edge of 1920, a width of 215 and both drop point and cursor at 1900, the menu would end
// at 2115, so its left becomes 1685.
void FXPopupComponent::PlaceWindow() {
    int left = FDropPoint.X;
    int top = FDropPoint.Y;
    const vcl::TPoint cursor = vcl::Screen ? vcl::Screen->CursorPos() : FDropPoint;
    vcl::TRect work = vcl::Screen ? vcl::Screen->DesktopRect() : vcl::TRect{};
    if (vcl::Screen)
        if (vcl::TMonitor* monitor = vcl::Screen->MonitorFromPoint(FDropPoint))
            work = monitor->WorkareaRect();
    left = std::max(left, work.Left);
    top = std::max(top, work.Top);
    // Too far right or down: left of or above the cursor; where that leaves the work area too, at
    // its far edge.
    if (left + FNormalWidth > work.Right) {
        left = cursor.X - FNormalWidth;
        if (left < work.Left)
            left = work.Right - FNormalWidth;
    }
    if (top + FNormalHeight > work.Bottom) {
        top = cursor.Y - FNormalHeight;
        if (top < work.Top)
            top = work.Bottom - FNormalHeight;
    }
    // Never off the monitor's work area, whatever the cursor.
    left = std::max(work.Left, std::min(left, work.Right - FNormalWidth));
    // The outer max is applied last, so a menu taller than the work area keeps its top edge
    // visible.
    top = std::max(work.Top, std::min(top, work.Bottom - FNormalHeight));
    // Has to precede the capture, which depends on where the window lies.
    FForm->SetBounds(left, top, FNormalWidth, FNormalHeight);
    // The glass reads the screen under the menu's whole place, before the window shows on it.
    if (FGlassBlur)
        FGlassBlur->SyncroniseImage();
    StartOpenAnimation();
}

void FXPopupComponent::StartOpenAnimation() {
    FAnim->Stop();
    // True when placement moved the window above the drop point. The bottom edge is then
    // remembered, so the steps can keep it fixed.
    FAnimGoesUpwards = FDropPoint.Y > FForm->Top();
    const int bottom = FForm->Top() + FNormalHeight;
    switch (FAnimType) {
    // No animation runs here, so the opacity that OpenAt set to 0 is raised at once.
    case FXAnimateSelection::Instant:
        FForm->SetBounds(FForm->Left(), FForm->Top(), FNormalWidth, FNormalHeight);
        FForm->SetAlphaBlendValue(255);
        Repaint();
        return;
    case FXAnimateSelection::Opacity:
        FForm->SetBounds(FForm->Left(), FForm->Top(), FNormalWidth, FNormalHeight);
        FAnim->SetStartValue(0);
        FAnim->SetEndValue(255);
        break;
    case FXAnimateSelection::Linear:
    case FXAnimateSelection::Square:
        // Height is what these two types animate: a menu 400 pixels high grows from 50 to 400.
        FAnim->SetStartValue(FNormalHeight / 8);
        FAnim->SetEndValue(FNormalHeight);
        break;
    }
    FAnimBottom = bottom;
    FAnim->Start();
}

void FXPopupComponent::AnimationStep() {
    if (!FForm)
        return;
    // The value is an opacity for the Opacity type and a height for Linear and Square, matching
    // the range set in StartOpenAnimation.
    const int v = FAnim->CurrentValue();
    int left = FForm->Left(), top = FForm->Top(), width = FForm->Width(), height = FForm->Height();
    switch (FAnimType) {
    case FXAnimateSelection::Instant:
        break;
    case FXAnimateSelection::Opacity:
        FForm->SetAlphaBlendValue(uint8_t(std::clamp(v, 0, 255)));
        return;
    case FXAnimateSelection::Linear:
        width = FNormalWidth;
        height = v;
        break;
    // The width grows in step with the height, from a base of 50. For a full size of 250 by 400, a
    // height of 200 gives 200 / 400 * 200 + 50 = 150, and the last step gives exactly 250. The max
    // guards the division against zero.
    case FXAnimateSelection::Square: {
        const int end = std::max(1, FAnim->EndValue());
        height = v;
        width = int(std::trunc(double(v) / end * (FNormalWidth - 50))) + 50;
        break;
    }
    }
    // A menu that opens upwards grows from its bottom edge.
    if (FAnimGoesUpwards)
        top = FAnimBottom - v;
    FForm->SetBounds(left, top, width, height);
    // Makes the window visible at its first small size, after OpenAt left it transparent.
    FForm->SetAlphaBlendValue(255);
    Repaint();
}

void FXPopupComponent::Repaint() {
    // Without a visible window there is nothing to refresh; the next opening paints anew.
    if (FGlassBlur && FForm && FForm->Visible())
        FGlassBlur->Redraw();
}

// ---- painting ----

void FXPopupComponent::PaintItems(vcl::TCanvas& Canvas, int Width, int Height) {
    // Paints and measures in one pass: besides drawing, it sets each item's FBounds and this
    // level's FNormalWidth and FNormalHeight. Measure relies on that, so a change to a row's
    // layout here also changes the window's size and the mouse hit areas.
    const TColor fore = FDrawColors->GetForeGround();
    const bool dark = IsDarkTheme();
    // Opacity of the hover highlight. Pressing weakens it from 40 to 20 in the dark theme and
    // strengthens it from 20 to 40 in the light one.
    const uint8_t highlight = dark ? (FItemPressed ? 20 : 40) : (FItemPressed ? 40 : 20);
    if (FForm)
        Canvas.Font().Assign(FForm->Font());
    Canvas.Font().SetColor(fore);
    Canvas.Pen().SetColor(fore);
    Canvas.Brush().SetStyle(vcl::bsClear);
    // Rows change the canvas font for glyphs, bold text and shortcuts; this copy restores it after
    // each use.
    const vcl::TFont baseFont = Canvas.Font();
    // The font's height, whichever way it is given (pixels or, negative, character height).
    const int baseHeight = baseFont.Height();
    const std::string iconFont = GlobalThemeManager ? GlobalThemeManager->GetIconFont() : std::string();

    // Settled over all items before any row is drawn, because one icon or check shifts the text of
    // the other rows too. Hidden items count as well.
    bool hasIcons = false, hasChecks = false;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        FXPopupItem* item = GetMenuItem(i);
        hasIcons = hasIcons || item->Image()->GetEnabled();
        hasChecks = hasChecks ||
                    (!item->HasSubItems() && (item->AutoCheck() || item->RadioItem() || item->Checked()));
    }

    const auto drawText = [&Canvas](int X, int Y, int H, const std::string& Text) {
        const int w = Canvas.TextWidth(Text);
        vcl::TRect r = vcl::Rect(X, Y, X + w, Y + H);
        Canvas.TextRect(r, Text, vcl::tfCenter | vcl::tfSingleLine | vcl::tfVerticalCenter | vcl::tfNoClip);
        return w;
    };

    int y = 5;
    int normalWidth = MinimumMenuWidth;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        FXPopupItem* item = GetMenuItem(i);
        // Hidden items and separators keep this empty rectangle, so the hit test in
        // HandleMouseMove passes them by.
        item->FBounds = vcl::TRect{};
        if (!item->Visible())
            continue;
        if (item->IsSeparator()) {
            GDIFillRect(Canvas, vcl::Rect(10, y, Width - 10, y + 1), fore, 100, false);
            // A separator takes one pixel of height, not a full row.
            y += 1;
            continue;
        }
        int x = 20;
        // A disabled row is muted towards the menu's background, in both themes.
        const TColor textColor = item->Enabled() ? fore : MixColors(fore, FDrawColors->GetBackGround(), 100);
        if (i == FHoverOver) {
            const vcl::TGPSolidBrush brush(MakeGPColor(fore, highlight));
            // The highlight is 31 pixels high inside the 35-pixel row, leaving two free above and
            // below.
            GDIRoundRect(Canvas, FXRoundRect(vcl::Rect(10, y + 2, Width - 10, y + 33), 15), &brush, nullptr,
                         false);
        }
        if (!item->HasSubItems() && item->Checked()) {
            const std::string glyph = item->RadioItem() ? GlyphRadio : GlyphCheck;
            Canvas.Font().SetName(iconFont);
            Canvas.Font().SetStyle({});
            FitFontHeight(Canvas, glyph, 20, RowHeight);
            Canvas.Font().SetColor(textColor);
            // Centred in a column 20 pixels wide: a glyph 12 pixels wide at x 20 is drawn at 24. x
            // itself moves on afterwards, for checked and unchecked rows alike.
            drawText(x + (20 - Canvas.TextWidth(glyph)) / 2, y, RowHeight, glyph);
            Canvas.Font().Assign(baseFont);
        }
        if (hasChecks)
            x += 35;
        if (item->Image()->GetEnabled()) {
            Canvas.Font().Assign(baseFont);
            Canvas.Font().SetColor(textColor);
            item->Image()->DrawIcon(Canvas, vcl::Rect(x, y, x + 20, y + RowHeight));
        }
        // Without a check column, rows lacking an icon are indented as well, so the texts line up
        // at 20 + 35 = 55. With a check column, the text starts at 55 without an icon and at 90
        // with one.
        if (item->Image()->GetEnabled() || (hasIcons && !hasChecks))
            x += 35;

        Canvas.Font().Assign(baseFont);
        if (item->IsDefault())
            Canvas.Font().SetStyle({vcl::fsBold});
        Canvas.Font().SetColor(textColor);
        // From here x adds up the width the row needs. A text of 100 pixels without columns gives
        // 20 + 100 + 20 = 140; a shortcut of 40 brings it to 200, still under the minimum of 215.
        x += drawText(x, y, RowHeight, item->Text()) + 20;
        Canvas.Font().Assign(baseFont);

        if (!item->Shortcut().empty() && !item->HasSubItems()) {
            Canvas.Font().SetHeight(Round(baseHeight * 2.5 / 3));
            Canvas.Font().SetColor(textColor);
            // Measured after the font has been reduced, since the right alignment depends on the
            // width actually drawn.
            const int w = Canvas.TextWidth(item->Shortcut());
            drawText(Width - 20 - w, y, RowHeight, item->Shortcut());
            x += w + 20;
            Canvas.Font().Assign(baseFont);
        }
        if (item->HasSubItems()) {
            Canvas.Font().SetName(iconFont);
            Canvas.Font().SetHeight(Round(baseHeight * 2.8 / 3));
            Canvas.Font().SetColor(fore);
            const int w = Canvas.TextWidth(GlyphSubMenu);
            drawText(Width - 20 - w, y, RowHeight, GlyphSubMenu);
            x += w + 20;
            Canvas.Font().Assign(baseFont);
        }
        // The window takes the widest row, so that no text is cut.
        normalWidth = std::max(normalWidth, x);
        // The rectangle covers the full row height, so neighbouring rows leave no gap in which the
        // hover would drop out.
        item->FBounds = vcl::Rect(10, y, Width - 10, y + RowHeight);
        y += RowHeight;
    }
    // Five pixels of margin at the top and bottom: three rows give 5 + 3 * 35 + 5 = 115, and a
    // separator adds one.
    FNormalHeight = y + 5;

    // Drawn after the rows, so that the border lies on top of them.
    if (FEnableRadius && FEnableBorder) {
        const vcl::TGPPen pen(MakeGPColor(FDrawColors->GetAccent(), 255), 1);
        GDIRoundRect(Canvas, FXRoundRect(vcl::Rect(0, 0, Width - 1, Height - 1), 29, 29), nullptr, &pen,
                     false);
    }
    FNormalWidth = std::max(normalWidth, FMinimumWidth);
}

// ---- input ----

void FXPopupComponent::SetHover(int Index) {
    // Used for keyboard movement: unlike HandleMouseMove it neither opens a sub-menu nor raises
    // OnHover.
    FHoverOver = Index;
    Repaint();
}

// Tests the point against the rectangles left by the latest PaintItems. Entering a new row
// triggers the side effects below; further moves within it just repaint.
void FXPopupComponent::HandleMouseMove(int X, int Y) {
    int index = -1;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        FXPopupItem* item = GetMenuItem(i);
        if (item->Enabled() && item->Bounds().Contains(vcl::TPoint{X, Y})) {
            index = i;
            break;
        }
    }
    const bool changed = index != FHoverOver;
    FHoverOver = index;
    if (changed && index >= 0) {
        FXPopupItem* item = GetMenuItem(index);
        // Activating this window can run WindowActivated, which closes an open sub-menu. The open
        // state is therefore asked for after this step, not before.
        if (FForm && !FForm->Active())
            FForm->SetFocus();
        if (FXPopupComponent* sub = OpenSubMenu(); sub && sub != item)
            sub->CloseWindowsForward(true);
        if (item->OnHover)
            item->OnHover(item);
        if (item->HasSubItems() && !item->IsOpen())
            OpenItem(index);
    }
    Repaint();
}

void FXPopupComponent::HandleMouseDown() {
    FItemPressed = true;
    Repaint();
}

void FXPopupComponent::HandleMouseUp() {
    FItemPressed = false;
    Repaint();
    // The release handler has just updated the hover, so -1 means the button came up off any
    // usable row and the press is simply dropped.
    if (FHoverOver < 0 || FHoverOver >= GetMenuItemCount())
        return;
    const int index = FHoverOver;
    FXPopupItem* item = GetMenuItem(index);
    if (item->HasSubItems()) {
        if (!item->IsOpen())
            OpenItem(index);
        return;
    }
    ExecuteItem(index);
}

// Index must be a valid row. These are the keyboard's counterparts to the empty rectangles and the
// Enabled test that hold the mouse off such rows.
bool FXPopupComponent::KeyboardCanStop(int Index) const {
    const FXPopupItem* item = GetMenuItem(Index);
    return item->Visible() && item->Enabled() && !item->IsSeparator();
}

// Skips unusable rows and does not wrap around. From row 0 with a separator at 1, moving down
// gives 2. With no hover, -1, moving down starts at row 0 and moving up finds nothing.
int FXPopupComponent::NextKeyboardRow(int Direction) const {
    for (int i = FHoverOver + Direction; i >= 0 && i < GetMenuItemCount(); i += Direction)
        if (KeyboardCanStop(i))
            return i;
    return -1;
}

void FXPopupComponent::HandleKeyDown(uint16_t& Key) {
    // The hovered row is checked again, because an item may have been hidden, disabled or removed
    // since it was hovered.
    const bool valid = FHoverOver >= 0 && FHoverOver < GetMenuItemCount() && KeyboardCanStop(FHoverOver);
    switch (Key) {
    case vcl::VK_RETURN:
    case vcl::VK_SPACE:
        if (valid && !GetMenuItem(FHoverOver)->HasSubItems())
            ExecuteItem(FHoverOver);
        else if (valid)
            OpenItemByKeyboard(FHoverOver);
        break;
    case vcl::VK_ESCAPE:
    case vcl::VK_LEFT:
        // On a sub-level both keys go back one level. On the topmost level Escape closes the menu,
        // and Left is consumed without effect.
        if (FParentPopup && FParentPopup != this) {
            // The parent level takes the keyboard first, so that the chain never seems to lose it.
            if (FParentPopup->FForm)
                FParentPopup->FForm->SetFocus();
            CloseMenu(false);
        } else if (Key == vcl::VK_ESCAPE)
            CloseMenu(false);
        break;
    case vcl::VK_RIGHT:
        if (valid && GetMenuItem(FHoverOver)->HasSubItems())
            OpenItemByKeyboard(FHoverOver);
        break;
    case vcl::VK_UP:
    case vcl::VK_DOWN:
        if (const int next = NextKeyboardRow(Key == vcl::VK_UP ? -1 : 1); next >= 0)
            SetHover(next);
        break;
    default:
        return;
    }
    // Marks the key as handled. Keys the switch does not know return earlier and keep their value.
    Key = 0;
}

void FXPopupComponent::OpenItemByKeyboard(int Index) {
    FXPopupItem* item = GetMenuItem(Index);
    OpenItem(Index);
    // The sub-menu takes the keyboard on its first usable row.
    item->FHoverOver = -1;
    // With the hover at -1 the search begins at row 0; if no row is usable the hover stays at -1.
    // The window is already showing, hence the repaint that follows.
    item->FHoverOver = item->NextKeyboardRow(1);
    item->Repaint();
}

// The order is fixed: the check state changes first, then the menu closes or repaints, then
// OnItemClick and OnClick run. The handlers thus see the new state.
void FXPopupComponent::ExecuteItem(int Index) {
    if (Index < 0 || Index >= GetMenuItemCount())
        return;
    FXPopupItem* item = GetMenuItem(Index);
    if (item->HasSubItems())
        return;
    if (item->AutoCheck()) {
        // Choosing a radio item that is already checked changes nothing and raises no OnCheck.
        bool toggled = true;
        if (!item->RadioItem())
            item->SetChecked(!item->Checked());
        else if (!item->Checked())
            item->SetChecked(true);
        else
            toggled = false;
        if (toggled && item->OnCheck)
            item->OnCheck(item);
    }
    FXPopupMenu* root = FParentMenu;
    // An OnClick handler puts CloseOnExecute in charge, even for an item that checks itself.
    // Without a handler, CloseOnCheck decides for such items and CloseOnNoExecuteClick for the
    // rest. With the property table's defaults, a plain check item leaves the menu open and other
    // items close it.
    bool close;
    if (item->OnClick)
        close = !root || root->CloseOnExecute();
    else if (item->AutoCheck())
        close = root && root->CloseOnCheck();
    else
        close = !root || root->CloseOnNoExecuteClick();
    if (close)
        CloseWindowsBackwards();
    else
        Repaint();
    // The chain has already been hidden if it was to close, so a window opened by a handler does
    // not appear beneath the menu.
    if (root && root->OnItemClick)
        root->OnItemClick(root, item, Index);
    if (item->OnClick)
        item->OnClick(item);
}

void FXPopupComponent::OpenItem(int Index) {
    if (Index < 0 || Index >= GetMenuItemCount() || !FForm)
        return;
    FXPopupItem* item = GetMenuItem(Index);
    // Copied before OpenAt, because CreateWindow reads the radius setting when it shapes the
    // window.
    item->FEnableRadius = FEnableRadius;
    item->FEnableBorder = FEnableBorder;
    if (!item->HasSubItems())
        return;
    // Brings in this level's colours and animation type before the sub-menu is measured and shown.
    item->UpdateTheme(false);
    // This link is what the backward closing, the Left key and the window stacking follow.
    item->FParentPopup = this;
    item->FParentMenu = FParentMenu;
    const vcl::TPoint rowTop = FForm->ClientToScreen(vcl::TPoint{0, item->Bounds().Top});
    // The sub-menu overlaps this window by 10 pixels: with the left at 100 and a width of 215 it
    // starts at 305, and its top is level with the row.
    item->OpenAt(vcl::TPoint{FForm->Left() + FForm->Width() - 10, rowTop.Y});
}

// Losing the activation to an open sub-menu is normal. Otherwise the decision is delayed, because
// the activation may be moving to another window of the same chain.
void FXPopupComponent::WindowDeactivated() {
    if (OpenSubMenu())
        return;
    if (FParentMenu)
        FParentMenu->ScheduleFocusCheck();
}

// Returning to this level closes the levels below it, while this one stays open.
void FXPopupComponent::WindowActivated() {
    if (OpenSubMenu())
        CloseWindowsForward(false);
}

// ---- FXPopupItem ----

const vcl::TClassInfo& FXPopupItem::ClassInfo() const {
    using C = FXPopupItem;
    using B = FXPopupContainer;
    using namespace vcl::props;
    // MenuIndex has no setter because it is derived from the owner's list.
    static const vcl::TClassInfo info{
        "FXPopupItem",
        &FXPopupComponent::ClassInfo(),
        {Boolean<B>("AutoCheck", &B::AutoCheck, &B::SetAutoCheck, false),
         Boolean<B>("Checked", &B::Checked, &B::SetChecked, false),
         Boolean<B>("Enabled", &B::Enabled, &B::SetEnabled, true), String<B>("Hint", &B::Hint, &B::SetHint),
         Object<B, FXIconSelect>("Image", "FXIconSelect", &B::Image, &B::SetImage),
         Boolean<B>("IsDefault", &B::IsDefault, &B::SetIsDefault, false),
         Boolean<B>("IsSeparator", &B::IsSeparator, &B::SetIsSeparator, std::nullopt),
         Object<B, FXPopupItems>("Items", "FXPopupItems", &B::Items, &B::SetItems),
         Integer<B, int>("MenuIndex", &B::MenuIndex, nullptr, std::nullopt), Event("OnCheck"),
         Event("OnClick"), Event("OnHover"), Boolean<B>("RadioItem", &B::RadioItem, &B::SetRadioItem, false),
         String<B>("Shortcut", &B::Shortcut, &B::SetShortcut), String<B>("Text", &B::Text, &B::SetText),
         Boolean<B>("Visible", &B::Visible, &B::SetVisible, true)}};
    (void)sizeof(C);
    return info;
}

// ---- FXPopupMenu ----

FXPopupMenu::FXPopupMenu(vcl::TComponent* AOwner) : FXPopupComponent(AOwner) {
    SetAnimationType(FXAnimateSelection::Linear);
    // A menu is the root of its own chain; OpenItem hands this pointer on to the sub-levels.
    FParentMenu = this;
    FFocusCheck = vcl::Make<vcl::TTimer>();
    FFocusCheck->SetEnabled(false);
    FFocusCheck->SetInterval(FocusCheckDelay);
    FFocusCheck->SetOnTimer([this](vcl::TObject*) {
        // Switched off on its first tick, so one scheduled check runs once.
        FFocusCheck->SetEnabled(false);
        CheckFocusLoss();
    });
    // Fills the colour set now, before the first opening; the sub-levels will share it.
    UpdateTheme(false);
}

FXPopupMenu::~FXPopupMenu() {
    // Must come before the timer is released: a late deactivation would call ScheduleFocusCheck,
    // which dereferences it.
    DetachWindows();
    FFocusCheck.reset();
}

// Switching off and on restarts the interval, so several deactivations in quick succession lead to
// one check after the last of them.
void FXPopupMenu::ScheduleFocusCheck() {
    FFocusCheck->SetEnabled(false);
    FFocusCheck->SetEnabled(true);
}

const vcl::TClassInfo& FXPopupMenu::ClassInfo() const {
    using C = FXPopupMenu;
    using P = FXPopupComponent;
    using namespace vcl::props;
    // A default here tells streaming which value may be left out; it does not set the field. The
    // constructor therefore sets Linear itself, and the two must agree.
    static const vcl::TClassInfo info{
        "FXPopupMenu",
        &FXPopupComponent::ClassInfo(),
        {Enum<P>("AnimationType", "FXAnimateSelection", {"Instant", "Opacity", "Linear", "Square"},
                 &P::AnimationType, &P::SetAnimationType, FXAnimateSelection::Linear),
         Boolean<C>("CloseOnCheck", &C::CloseOnCheck, &C::SetCloseOnCheck, false),
         Boolean<C>("CloseOnExecute", &C::CloseOnExecute, &C::SetCloseOnExecute, true),
         Boolean<C>("CloseOnNoExecuteClick", &C::CloseOnNoExecuteClick, &C::SetCloseOnNoExecuteClick, true),
         Object<P, FXColorSets>("CustomColors", "FXColorSets", &P::CustomColors, &P::SetCustomColors),
         Boolean<P>("EnableBorder", &P::EnableBorder, &P::SetEnableBorder, true),
         Boolean<P>("EnableRadius", &P::EnableRadius, &P::SetEnableRadius, true),
         Boolean<P>("FlatMenu", &P::FlatMenu, &P::SetFlatMenu, false),
         Object<FXPopupContainer, FXPopupItems>("Items", "FXPopupItems", &FXPopupContainer::Items,
                                                &FXPopupContainer::SetItems),
         Integer<P, int>("MinimumWidth", &P::MinimumWidth, &P::SetMinimumWidth, std::nullopt),
         Event("OnBeforePopup", "TOnBeforePopup"), Event("OnItemClick", "TOnItemClick"), Event("OnPopup")}};
    return info;
}

void FXPopupMenu::PopupAtCursor() {
    PopupAtPoint(vcl::Screen ? vcl::Screen->CursorPos() : vcl::TPoint{});
}

void FXPopupMenu::PopupAtPoint(vcl::TPoint Point) {
    bool canPopup = true;
    // The handler can veto the popup by clearing canPopup; then no window opens and OnPopup is not
    // raised.
    if (OnBeforePopup)
        OnBeforePopup(this, canPopup, Point);
    if (!canPopup)
        return;
    // A focus check left from the last closing must not close the menu it opens now.
    FFocusCheck->SetEnabled(false);
    OpenAt(Point);
    if (OnPopup)
        OnPopup(this);
}

// The chain is collected up front, because closing a level changes what OpenSubMenu returns. One
// active window keeps the whole chain open; otherwise it closes from the deepest level back to the
// menu. A closed menu gives an empty chain and nothing happens.
void FXPopupMenu::CheckFocusLoss() {
    std::vector<FXPopupComponent*> chain;
    for (FXPopupComponent* level = this; level && level->IsOpen(); level = level->OpenSubMenu())
        chain.push_back(level);
    for (FXPopupComponent* level : chain)
        if (level->Window()->Active())
            return;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->CloseMenu(false);
}

// Makes the classes known by name, so that streaming can find them; it has to run before stored
// menus are loaded.
void InitializePopupMenu() {
    vcl::RegisterClass<FXPopupContainer>("FXPopupContainer");
    vcl::RegisterClass<FXPopupItem>("FXPopupItem");
    vcl::RegisterClass<FXPopupMenu>("FXPopupMenu");
}

} // namespace Lumo
