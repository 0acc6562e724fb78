#pragma once
// The design system's popup menu: a non-visual tree of items. Each open level shows in a
// borderless, stay-on-top window of its own that the level's component owns; the window closes
// when it loses the activation. An item list streams as a count and one component stream per item.

#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Components.h"
#include "design/core/Lumo.Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rtl {
class TStream;
}

namespace vcl {
class TForm;
class TTimer;
} // namespace vcl

namespace Lumo {

class FXPopupItem;
class FXPopupContainer;
class FXPopupComponent;
class FXPopupMenu;
class FXBlurMaterial;

using TOnBeforePopup = std::function<void(vcl::TObject* Sender, bool& CanPopup, vcl::TPoint Point)>;
using TOnItemClick = std::function<void(vcl::TObject* Sender, FXPopupComponent* Item, int Index)>;

// The ordered items of one container. Streams as the binary value "Item": a 32-bit count, then
// one component stream per item.
class FXPopupItems : public FXPersistent {
public:
    explicit FXPopupItems(FXPopupContainer* AOwner);
    ~FXPopupItems() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Appends; the list's owner becomes the item's owner.
    void Add(FXPopupItem* AItem);
    FXPopupItem* AddNew();
    // Removes the entry; frees the item when AndFree. An index out of range changes nothing.
    void Delete(int Index, bool AndFree = true);
    // Removes every entry from the last to the first (freeing each when AndFree).
    void Clear(bool AndFree = true);
    // Forgets an item without freeing it.
    void Remove(const vcl::TComponent* AItem);
    int Count() const { return int(FItems.size()); }
    FXPopupItem* GetItem(int Index) const;
    int IndexOf(const std::string& AText) const;
    int IndexOf(const FXPopupItem* AItem) const;

    void DefineProperties(vcl::TFiler& Filer) override;

private:
    void ReadData(rtl::TStream& Stream);
    void WriteData(rtl::TStream& Stream);

    FXPopupContainer* FContainer;
    std::vector<FXPopupItem*> FItems;
};

// What items and menus share: the item properties and the children.
class FXPopupContainer : public FXComponent {
public:
    explicit FXPopupContainer(vcl::TComponent* AOwner);
    ~FXPopupContainer() override;
    const vcl::TClassInfo& ClassInfo() const override;

    FXPopupItem* GetMenuItem(int Index) const { return FItems->GetItem(Index); }
    int GetMenuItemCount() const { return FItems->Count(); }
    bool HasSubItems() const { return FItems->Count() > 0; }
    // One component stream (signature and component) of this container.
    void SaveToStream(rtl::TStream& Stream);
    void LoadFromStream(rtl::TStream& Stream);

    // ---- properties ----
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    const std::string& Shortcut() const { return FShortCut; }
    void SetShortcut(const std::string& Value) { FShortCut = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Checked() const { return FChecked; }
    // Checking a radio item unchecks the run of radio items around it in its owner's list.
    void SetChecked(bool Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value) { FRadioItem = Value; }
    bool IsDefault() const { return FDefault; }
    void SetIsDefault(bool Value) { FDefault = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    FXPopupItems* Items() const { return FItems.get(); }
    void SetItems(FXPopupItems* Value) {}
    bool IsSeparator() const { return FText == "-"; }
    void SetIsSeparator(bool Value);
    // The index in the owner's item list; -1 when the owner is no container or does not list it.
    int MenuIndex() const;
    // The item's row in its parent's window (client coordinates); empty while hidden.
    vcl::TRect Bounds() const { return FBounds; }

    vcl::TNotifyEvent OnClick;
    vcl::TNotifyEvent OnHover;
    vcl::TNotifyEvent OnCheck;

protected:
    friend class FXPopupComponent;
    friend class FXPopupItems;
    // An item freed by someone else leaves the list.
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
    std::string FText;
    std::string FHint;
    bool FAutoCheck = false;
    bool FChecked = false;
    bool FEnabled = true;
    bool FDefault = false;
    bool FRadioItem = false;
    bool FVisible = true;
    std::unique_ptr<FXIconSelect> FImage;
    std::unique_ptr<FXPopupItems> FItems;
    std::string FShortCut;
    vcl::TRect FBounds;
};

// A container that can open its own window.
class FXPopupComponent : public FXPopupContainer {
public:
    explicit FXPopupComponent(vcl::TComponent* AOwner);
    ~FXPopupComponent() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // Frees the window when FreeMem (and forgets it); hides it when it exists and shows.
    void CloseMenu(bool FreeMem);
    // This window, then every parent popup's window up to the root.
    void CloseWindowsBackwards();
    // This window when CloseSelf, then the open sub-menu's, recursively.
    void CloseWindowsForward(bool CloseSelf);
    bool IsContainer() { return true; }
    vcl::TColor Background() const { return FDrawColors->GetBackGround(); }
    void UpdateTheme(bool UpdateChildren) override;

    // The window (created on first opening) and whether it shows.
    vcl::TForm* Window() const { return FForm; }
    FXBlurMaterial* GlassBlur() const { return FGlassBlur; }
    bool IsOpen() const;
    // The hovered row, -1 for none.
    int HoverIndex() const { return FHoverOver; }
    FXPopupComponent* ParentPopup() const { return FParentPopup; }
    FXPopupMenu* ParentMenu() const { return FParentMenu; }
    // The open sub-menu of this level, or nullptr.
    FXPopupComponent* OpenSubMenu() const;
    // Whether the opening animation still runs.
    bool Opening() const { return FAnim->Status() != FXTaskStatus::Stopped; }
    int NormalWidth() const { return FNormalWidth; }
    int NormalHeight() const { return FNormalHeight; }
    FXColorSet& DrawColors() const { return *FDrawColors; }

    // ---- properties ----
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXAnimateSelection AnimationType() const { return FAnimType; }
    void SetAnimationType(FXAnimateSelection Value) { FAnimType = Value; }
    int MinimumWidth() const { return FMinimumWidth; }
    void SetMinimumWidth(int Value) { FMinimumWidth = Value; }
    bool FlatMenu() const { return FFlatMenu; }
    void SetFlatMenu(bool Value) { FFlatMenu = Value; }
    bool EnableRadius() const { return FEnableRadius; }
    void SetEnableRadius(bool Value) { FEnableRadius = Value; }
    bool EnableBorder() const { return FEnableBorder; }
    void SetEnableBorder(bool Value) { FEnableBorder = Value; }

    // ---- input of the window (also what the tests drive) ----
    void HandleMouseMove(int X, int Y);
    void HandleMouseDown();
    void HandleMouseUp();
    void HandleKeyDown(uint16_t& Key);
    // Runs row Index of this level: checks, closes, fires the events.
    void ExecuteItem(int Index);
    // Opens the sub-menu of row Index beside its row.
    void OpenItem(int Index);

protected:
    // Opens this level's window at a screen point.
    void OpenAt(vcl::TPoint Point);

protected:
    // Unbinds the events of the windows of this level and every level below, so that a tree
    // being freed hears nothing from its closing windows.
    void DetachWindows();

private:
    friend class FXBlurMaterial;
    void CreateWindow();
    // Keeps the window above the form the menu is opened from (a running dialog first).
    void FollowOwnerForm();
    void FreeWindow();
    void PlaceWindow();
    void StartOpenAnimation();
    void AnimationStep();
    // Draws the rows on Canvas for a window Width wide; sets the rows' bounds and the sizes.
    void PaintItems(vcl::TCanvas& Canvas, int Width, int Height);
    void Measure();
    void Repaint();
    void SetHover(int Index);
    void OpenItemByKeyboard(int Index);
    void WindowDeactivated();
    void WindowActivated();
    // The next row from the hovered one in Direction that the keyboard may stop on, or -1.
    int NextKeyboardRow(int Direction) const;
    bool KeyboardCanStop(int Index) const;

    vcl::TOwned<FXIntAnim> FAnim;
    FXAnimateSelection FAnimType = FXAnimateSelection::Linear;
    bool FAnimGoesUpwards = false;
    // The window's bottom edge while an upward opening grows.
    int FAnimBottom = 0;
    int FMinimumWidth = 0;

protected:
    FXPopupComponent* FParentPopup = nullptr;
    FXPopupMenu* FParentMenu = nullptr;

private:
    int FNormalHeight = 0;
    int FNormalWidth = 0;
    vcl::TPoint FDropPoint;
    vcl::TForm* FForm = nullptr;
    // Fills the window; the rows are painted on it.
    FXBlurMaterial* FGlassBlur = nullptr;
    std::unique_ptr<FXColorSets> FCustomColors;
    // Its own set, or (for a sub-menu) its owner's, shared.
    std::unique_ptr<FXColorSet> FOwnColors;
    FXColorSet* FDrawColors = nullptr;
    int FHoverOver = -1;
    bool FItemPressed = false;
    bool FFlatMenu = false;
    bool FEnableRadius = true;
    bool FEnableBorder = true;
};

class FXPopupItem : public FXPopupComponent {
public:
    explicit FXPopupItem(vcl::TComponent* AOwner) : FXPopupComponent(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;
};

class FXPopupMenu : public FXPopupComponent, public IFXContextMenu {
public:
    explicit FXPopupMenu(vcl::TComponent* AOwner);
    ~FXPopupMenu() override;
    const vcl::TClassInfo& ClassInfo() const override;

    void Popup(int X, int Y) { PopupAtPoint(vcl::TPoint{X, Y}); }
    void PopupAtCursor();
    void PopupAtPoint(vcl::TPoint Point) override;

    bool CloseOnCheck() const { return FCloseOnCheck; }
    void SetCloseOnCheck(bool Value) { FCloseOnCheck = Value; }
    bool CloseOnExecute() const { return FCloseOnExecute; }
    void SetCloseOnExecute(bool Value) { FCloseOnExecute = Value; }
    bool CloseOnNoExecuteClick() const { return FCloseOnNoExecuteClick; }
    void SetCloseOnNoExecuteClick(bool Value) { FCloseOnNoExecuteClick = Value; }

    vcl::TNotifyEvent OnPopup;
    TOnBeforePopup OnBeforePopup;
    TOnItemClick OnItemClick;

private:
    friend class FXPopupComponent;
    // A window of the chain lost the activation. The check runs a moment later, when the
    // activation has reached the window it went to (the window system reports the loss first).
    void ScheduleFocusCheck();
    // Closes every level when none of them has the activation.
    void CheckFocusLoss();

    vcl::TOwned<vcl::TTimer> FFocusCheck;

    bool FCloseOnCheck = false;
    bool FCloseOnExecute = true;
    bool FCloseOnNoExecuteClick = true;
};

// Registers the menu's classes with the component streaming.
void InitializePopupMenu();

} // namespace Lumo
