#pragma once
// The persistent sub-objects that controls publish as nested properties (form files hold them as
// dotted keys such as "MarginsFill.Around" or "Image.Enabled"): side values for margins and
// padding, a numeric range, rounded-corner radii, an abstract point and the icon choice. Each one
// reports a change through OnChange with itself as sender; the owner binds that event and decides
// what a change means. None of them knows its owner's type.

#include "design/core/Lumo.Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Picture.h"

#include <memory>
#include <string>

namespace vcl {
class TCanvas;
}

namespace Lumo {

// The root of the persistent sub-objects: remembers the object that created it (not owned).
class FXPersistent : public vcl::TPersistent {
public:
    explicit FXPersistent(vcl::TPersistent* AOwner) : FOwner(AOwner) {}
    FXPersistent(const FXPersistent&) = delete;
    FXPersistent& operator=(const FXPersistent&) = delete;

    const vcl::TClassInfo& ClassInfo() const override;

    // Published read-only: a copy keeps its own owner.
    vcl::TPersistent* Owner() const { return FOwner; }

private:
    vcl::TPersistent* FOwner;
};

// Copies itself from another object of this family by published property name.
class FXAssignPersistent : public FXPersistent {
public:
    using FXPersistent::FXPersistent;
    const vcl::TClassInfo& ClassInfo() const override;

    // From an FXAssignPersistent: every published property of the source except events, sorted
    // by name, read as a variant (enumerations and sets as text) and written to this object's
    // property of the same name; one this object lacks raises rtl::EPropertyError and stops the
    // copy. The owner is each object's own and is not copied. From anything else: the platform's
    // assignment (rtl::EConvertError).
    void Assign(const vcl::TPersistent* Source) override;
};

// Distances for the four sides of a rectangle. Around adds to all four sides, Horizontal to left
// and right, Vertical to top and bottom.
class FXSideValues : public FXPersistent {
public:
    explicit FXSideValues(vcl::TPersistent* AOwner) : FXPersistent(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    // Setters store and notify only when the value differs.
    int GetLeft() const { return FLeft; }
    void SetLeft(int Value) { SetValue(FLeft, Value); }
    int GetTop() const { return FTop; }
    void SetTop(int Value) { SetValue(FTop, Value); }
    int GetRight() const { return FRight; }
    void SetRight(int Value) { SetValue(FRight, Value); }
    int GetBottom() const { return FBottom; }
    void SetBottom(int Value) { SetValue(FBottom, Value); }
    int GetAround() const { return FAround; }
    void SetAround(int Value) { SetValue(FAround, Value); }
    int GetHorizontal() const { return FHorizontal; }
    void SetHorizontal(int Value) { SetValue(FHorizontal, Value); }
    int GetVertical() const { return FVertical; }
    void SetVertical(int Value) { SetValue(FVertical, Value); }

    int AbsoluteLeft() const;
    int AbsoluteTop() const;
    int AbsoluteRight() const;
    int AbsoluteBottom() const;
    // Left + Right + Horizontal + Around: each term once.
    int AbsoluteHorizontal() const;
    // Top + Bottom + Vertical + Around: each term once.
    int AbsoluteVertical() const;

    // The rectangle grown outward (Expand) or shrunk inward (Inflate) by the absolute sides. The
    // result may invert; the callers clamp.
    vcl::TRect RectangleExpand(const vcl::TRect& ARect) const;
    vcl::TRect RectangleInflate(const vcl::TRect& ARect) const;

    // Every value times Scaling, truncated toward zero; then one notification.
    void ScaleChanged(float Scaling);

    virtual void NotifyChange();

    vcl::TNotifyEvent OnChange;

protected:
    // Onto side values: all seven values, then the destination's NotifyChange.
    void AssignTo(vcl::TPersistent* Dest) const override;

private:
    void SetValue(int& Field, int Value);

    int FLeft = 0;
    int FTop = 0;
    int FRight = 0;
    int FBottom = 0;
    int FAround = 0;
    int FHorizontal = 0;
    int FVertical = 0;
};

// An optional pair of numeric bounds. Min <= Max always holds: the last bound set wins.
class FNumberRange : public FXPersistent {
public:
    explicit FNumberRange(vcl::TPersistent* AOwner) : FXPersistent(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    bool GetEnabled() const { return FEnabled; }
    // Notifies every time, changed or not.
    void SetEnabled(bool Value);
    double GetMin() const { return FMin; }
    // Raises Max to Value when Value is above it.
    void SetMin(double Value);
    double GetMax() const { return FMax; }
    // Lowers Min to Value when Value is below it.
    void SetMax(double Value);

    // Value clamped into Min..Max (callers test Enabled first).
    double EnsureRange(double Value) const;

    virtual void NotifyChange();

    vcl::TNotifyEvent OnChange;

private:
    bool FEnabled = false;
    double FMin = 0;
    double FMax = 0;
};

// The two radii of a rounded corner.
class FXRoundEllipseSettings : public FXPersistent {
public:
    explicit FXRoundEllipseSettings(vcl::TPersistent* AOwner) : FXPersistent(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    // Setters store and notify only on a change.
    int GetRoundWidth() const { return FRoundWidth; }
    void SetRoundWidth(int Value);
    int GetRoundHeight() const { return FRoundHeight; }
    void SetRoundHeight(int Value);

    // Both radii times Scaling, truncated toward zero; then one notification.
    void ScaleChanged(float Scaling);

    virtual void NotifyChange();

    vcl::TNotifyEvent OnChange;

protected:
    // Onto round settings: both radii, then the destination's NotifyChange.
    void AssignTo(vcl::TPersistent* Dest) const override;

private:
    int FRoundWidth = 0;
    int FRoundHeight = 0;
};

// An integer point read from and written to somewhere else (a control's size or position).
class FXPointGeneric : public FXAssignPersistent {
public:
    using FXAssignPersistent::FXAssignPersistent;
    const vcl::TClassInfo& ClassInfo() const override;

    virtual vcl::TPoint GetPoint() const;
    // SetX, then SetY.
    virtual void SetPoint(vcl::TPoint Value);
    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    virtual void SetX(int Value) = 0;
    virtual void SetY(int Value) = 0;
};

// Which icon a control shows and where it comes from: a picture, a bitmap, an image-list index or
// icon-font characters. Disabling remembers the type and enabling restores it.
class FXIconSelect : public FXPersistent {
public:
    // The icon text a new choice starts with (U+E734, one character).
    static constexpr const char* DefaultIconText = "\xEE\x9C\xB4";

    explicit FXIconSelect(vcl::TPersistent* AOwner);
    ~FXIconSelect() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // True while IconType is not None. False remembers the type and sets None; True restores the
    // remembered type. Notifies only on a change.
    bool GetEnabled() const { return FIconType != FXIconType::None; }
    void SetEnabled(bool Value);
    FXIconType GetIconType() const { return FIconType; }
    // Notifies only on a change.
    void SetIconType(FXIconType Value);

    // The holders always exist. Assigning copies into them (nullptr empties them); the choice
    // notifies when its type shows that holder, also when the held picture changes by itself.
    vcl::TPicture* GetSelectPicture() const { return FPicture.get(); }
    void SetSelectPicture(const vcl::TPicture* Value);
    vcl::TBitmap* GetSelectBitmap() const { return FBitmap.get(); }
    void SetSelectBitmap(const vcl::TBitmap* Value);
    // Icon-font characters drawn on top of each other; notifies while IconType is SegoeIcon.
    const std::string& GetSelectSegoe() const { return FSelectSegoe; }
    void SetSelectSegoe(const std::string& Value);
    // Notifies while IconType is ImageList.
    int GetSelectImageIndex() const { return FSelectImageIndex; }
    void SetSelectImageIndex(int Value);

    // IconType, then Enabled.
    void SetTo(FXIconType AType, bool AEnabled);

    // Image and BitMap: the graphic centred and shrunk to fit (aspect kept), opaque. SegoeIcon: every
    // character of the icon text centred on one line in the theme's icon font, layered on each
    // other, at the largest height at which the first one fits; the canvas font colour is used and
    // the canvas font restored. ImageList and None: nothing.
    void DrawIcon(vcl::TCanvas& Canvas, const vcl::TRect& ARectangle) const;

    // Empties the picture holder unless the type is Image and the bitmap holder unless it is
    // BitMap; the holders stay.
    void FreeUnusedAssets();

    vcl::TNotifyEvent OnChange;

protected:
    // Onto an icon choice: the type, picture, bitmap, icon text and image index (not the
    // remembered type), then the destination's OnChange.
    void AssignTo(vcl::TPersistent* Dest) const override;

private:
    void Changed();
    void DrawIconText(vcl::TCanvas& Canvas, const vcl::TRect& ARectangle) const;
    void HolderChanged(FXIconType ShownBy);

    FXIconType FIconType = FXIconType::None;
    FXIconType FEnabledType = FXIconType::SegoeIcon;
    std::unique_ptr<vcl::TPicture> FPicture;
    std::unique_ptr<vcl::TBitmap> FBitmap;
    std::string FSelectSegoe = DefaultIconText;
    int FSelectImageIndex = 0;
    // While this object writes into a holder itself, the holder's own change is not reported.
    bool FWritingHolder = false;
};

} // namespace Lumo
