/*
 * Implements settings objects that publish their properties and report edits: side distances, a
 * number range, corner sizes, a point and an icon choice. Each class describes itself in a
 * ClassInfo table built on first use. FXAssignPersistent copies through such tables by property
 * name, while the side, corner and icon classes copy their fields directly in AssignTo. Values are
 * stored before OnChange fires, so a listener reads the new state. The icon class also owns a
 * picture and a bitmap whose own change events are muted while it writes to them.
 */
#include "design/core/Lumo.Classes.h"

#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Lumo {

namespace {

// Sums and products of side values stay in 32 bits: out-of-range results saturate.
int Saturate(double Value) {
    // std::clamp would pass NaN through, and converting NaN to int is undefined.
    if (std::isnan(Value))
        return 0;
    return int(
        std::clamp(Value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The 64-bit parameters let four int values add up without overflow before the result is clamped:
// 2147483647 + 10 stays 2147483647.
int Sum(int64_t A, int64_t B, int64_t C = 0, int64_t D = 0) {
    return Saturate(double(A + B + C + D));
}

// Truncates toward zero: 5 scaled by 1.5 is 7, and -5 becomes -7.
int Scale(int Value, float Scaling) {
    return Saturate(std::trunc(double(Value) * double(Scaling)));
}

using vcl::props::Event;
using vcl::props::Listed;

// The icon font when no theme manager runs.
constexpr const char* FallbackIconFont = "Segoe MDL2 Assets";

const std::vector<std::string> IconTypeNames = {"None", "Image", "BitMap", "ImageList", "SegoeIcon"};

} // namespace

// FXPersistent

const vcl::TClassInfo& FXPersistent::ClassInfo() const {
    static const vcl::TClassInfo info{
        "FXPersistent",
        &vcl::TPersistent::ClassInfo(),
        {vcl::props::Object<FXPersistent, vcl::TPersistent>("Owner", "TPersistent", &FXPersistent::Owner)}};
    return info;
}

// FXAssignPersistent

const vcl::TClassInfo& FXAssignPersistent::ClassInfo() const {
    // The qualified call picks the parent's table whatever the object's real class is. An
    // unqualified call would re-enter this initialisation.
    static const vcl::TClassInfo info{"FXAssignPersistent", &FXPersistent::ClassInfo(), {}};
    return info;
}

// Copies by name through the property writers, so their side effects apply. The list is the
// source's, so this object needs a property under each of those names. A null Source fails the
// cast and goes to the inherited Assign.
void FXAssignPersistent::Assign(const vcl::TPersistent* Source) {
    const auto* from = dynamic_cast<const FXAssignPersistent*>(Source);
    if (!from) {
        vcl::TPersistent::Assign(Source);
        return;
    }
    if (from == this)
        return;
    // Owner ties an object to its place and must not travel with a copy. It is recognised by the
    // address of its table entry, not by its name.
    const vcl::TPropInfo* owner = vcl::GetPropInfo(FXPersistent::ClassInfo(), "Owner");
    // The property readers take a mutable object; reading changes nothing.
    auto& readable = const_cast<FXAssignPersistent&>(*from);
    for (const vcl::TPropInfo* property : vcl::GetPropList(*from, vcl::tkProperties)) {
        if (property == owner)
            continue;
        vcl::SetPropValue(*this, property->Name, vcl::GetPropValue(readable, property->Name, true));
    }
}

// FXSideValues

const vcl::TClassInfo& FXSideValues::ClassInfo() const {
    using C = FXSideValues;
    using vcl::props::Integer;
    static const vcl::TClassInfo info{
        "FXSideValues",
        &FXPersistent::ClassInfo(),
        {Integer("Top", &C::GetTop, &C::SetTop), Integer("Left", &C::GetLeft, &C::SetLeft),
         Integer("Bottom", &C::GetBottom, &C::SetBottom), Integer("Right", &C::GetRight, &C::SetRight),
         Integer("Around", &C::GetAround, &C::SetAround),
         Integer("Horizontal", &C::GetHorizontal, &C::SetHorizontal),
         Integer("Vertical", &C::GetVertical, &C::SetVertical), Event("OnChange")}};
    return info;
}

// A side's full distance is its own value plus the one for its axis plus Around: Left 2,
// Horizontal 3 and Around 4 give 9.
int FXSideValues::AbsoluteLeft() const {
    return Sum(FLeft, FHorizontal, FAround);
}
int FXSideValues::AbsoluteTop() const {
    return Sum(FTop, FVertical, FAround);
}
int FXSideValues::AbsoluteRight() const {
    return Sum(FRight, FHorizontal, FAround);
}
int FXSideValues::AbsoluteBottom() const {
    return Sum(FBottom, FVertical, FAround);
}
int FXSideValues::AbsoluteHorizontal() const {
    return Sum(FLeft, FRight, FHorizontal, FAround);
}
int FXSideValues::AbsoluteVertical() const {
    return Sum(FTop, FBottom, FVertical, FAround);
}

// Moves the edges outward: Left 10 with an absolute left of 9 becomes 1. The distance is widened
// to 64 bits before negation because the lowest int has no positive counterpart.
vcl::TRect FXSideValues::RectangleExpand(const vcl::TRect& ARect) const {
    return {Sum(ARect.Left, -int64_t(AbsoluteLeft())), Sum(ARect.Top, -int64_t(AbsoluteTop())),
            Sum(ARect.Right, AbsoluteRight()), Sum(ARect.Bottom, AbsoluteBottom())};
}

// Moves the edges inward, the opposite of RectangleExpand: Left 10 with an absolute left of 9
// becomes 19.
vcl::TRect FXSideValues::RectangleInflate(const vcl::TRect& ARect) const {
    return {Sum(ARect.Left, AbsoluteLeft()), Sum(ARect.Top, AbsoluteTop()),
            Sum(ARect.Right, -int64_t(AbsoluteRight())), Sum(ARect.Bottom, -int64_t(AbsoluteBottom()))};
}

// Each field is truncated on its own and overwritten, so losses build up over repeated scaling: 5
// by 1.5 is 7, and 7 scaled back by 1/1.5 is 4. Listeners hear once, after all seven are done.
void FXSideValues::ScaleChanged(float Scaling) {
    for (int* value : {&FLeft, &FTop, &FRight, &FBottom, &FAround, &FHorizontal, &FVertical})
        *value = Scale(*value, Scaling);
    NotifyChange();
}

void FXSideValues::NotifyChange() {
    if (OnChange)
        OnChange(this);
}

// Writes the fields directly rather than through the setters, so the destination reports one
// change instead of one per side. It reports even if nothing differed, and it keeps its own
// OnChange handler.
void FXSideValues::AssignTo(vcl::TPersistent* Dest) const {
    auto* to = dynamic_cast<FXSideValues*>(Dest);
    if (!to) {
        FXPersistent::AssignTo(Dest);
        return;
    }
    to->FLeft = FLeft;
    to->FTop = FTop;
    to->FRight = FRight;
    to->FBottom = FBottom;
    to->FAround = FAround;
    to->FHorizontal = FHorizontal;
    to->FVertical = FVertical;
    to->NotifyChange();
}

// An equal value returns early, so a listener that writes the same value back does not set off
// another round.
void FXSideValues::SetValue(int& Field, int Value) {
    if (Field == Value)
        return;
    Field = Value;
    NotifyChange();
}

// FNumberRange

const vcl::TClassInfo& FNumberRange::ClassInfo() const {
    using C = FNumberRange;
    static const vcl::TClassInfo info{"FNumberRange",
                                      &FXPersistent::ClassInfo(),
                                      {vcl::props::Boolean("Enabled", &C::GetEnabled, &C::SetEnabled),
                                       vcl::props::Float("Min", &C::GetMin, &C::SetMin),
                                       vcl::props::Float("Max", &C::GetMax, &C::SetMax), Event("OnChange")}};
    return info;
}

// Unlike the side values, the setters of this class notify even when the value stays the same.
void FNumberRange::SetEnabled(bool Value) {
    FEnabled = Value;
    NotifyChange();
}

// Keeps Min from exceeding Max by dragging Max along: 0..10 with a new Min of 15 becomes 15..15.
// Both ends are settled before the listener runs, and lowering Min later does not bring the old
// Max back.
void FNumberRange::SetMin(double Value) {
    FMin = Value;
    if (Value > FMax)
        FMax = Value;
    NotifyChange();
}

// The mirror of SetMin: 0..10 with a new Max of -5 becomes -5..-5.
void FNumberRange::SetMax(double Value) {
    FMax = Value;
    if (Value < FMin)
        FMin = Value;
    NotifyChange();
}

// Does not look at FEnabled, so a caller that honours the switch has to test it first. NaN fails
// both comparisons and is returned as it is.
double FNumberRange::EnsureRange(double Value) const {
    if (Value < FMin)
        return FMin;
    if (Value > FMax)
        return FMax;
    return Value;
}

void FNumberRange::NotifyChange() {
    if (OnChange)
        OnChange(this);
}

// FXRoundEllipseSettings

const vcl::TClassInfo& FXRoundEllipseSettings::ClassInfo() const {
    using C = FXRoundEllipseSettings;
    static const vcl::TClassInfo info{
        "FXRoundEllipseSettings",
        &FXPersistent::ClassInfo(),
        {vcl::props::Integer("RoundWidth", &C::GetRoundWidth, &C::SetRoundWidth),
         vcl::props::Integer("RoundHeight", &C::GetRoundHeight, &C::SetRoundHeight), Event("OnChange")}};
    return info;
}

void FXRoundEllipseSettings::SetRoundWidth(int Value) {
    if (Value == FRoundWidth)
        return;
    FRoundWidth = Value;
    NotifyChange();
}

void FXRoundEllipseSettings::SetRoundHeight(int Value) {
    if (Value == FRoundHeight)
        return;
    FRoundHeight = Value;
    NotifyChange();
}

// Notifies once for both sizes, even if scaling left them unchanged.
void FXRoundEllipseSettings::ScaleChanged(float Scaling) {
    FRoundWidth = Scale(FRoundWidth, Scaling);
    FRoundHeight = Scale(FRoundHeight, Scaling);
    NotifyChange();
}

void FXRoundEllipseSettings::NotifyChange() {
    if (OnChange)
        OnChange(this);
}

void FXRoundEllipseSettings::AssignTo(vcl::TPersistent* Dest) const {
    auto* to = dynamic_cast<FXRoundEllipseSettings*>(Dest);
    if (!to) {
        FXPersistent::AssignTo(Dest);
        return;
    }
    to->FRoundWidth = FRoundWidth;
    to->FRoundHeight = FRoundHeight;
    to->NotifyChange();
}

// FXPointGeneric

const vcl::TClassInfo& FXPointGeneric::ClassInfo() const {
    static const vcl::TClassInfo info{"FXPointGeneric", &FXAssignPersistent::ClassInfo(), {}};
    return info;
}

vcl::TPoint FXPointGeneric::GetPoint() const {
    return {GetX(), GetY()};
}

// Goes through the two virtual-style accessors one after the other, so SetY runs when X is already
// new; code reacting inside SetX still sees the old Y.
void FXPointGeneric::SetPoint(vcl::TPoint Value) {
    SetX(Value.X);
    SetY(Value.Y);
}

// FXIconSelect

FXIconSelect::FXIconSelect(vcl::TPersistent* AOwner)
    : FXPersistent(AOwner), FPicture(std::make_unique<vcl::TPicture>()),
      FBitmap(std::make_unique<vcl::TBitmap>()) {
    FPicture->OnChange = [this](vcl::TPicture&) { HolderChanged(FXIconType::Image); };
    FBitmap->OnChange = [this](vcl::TGraphic&) { HolderChanged(FXIconType::BitMap); };
}

FXIconSelect::~FXIconSelect() {
    // The holders go with this object: their last changes reach nobody.
    FPicture->OnChange = nullptr;
    FBitmap->OnChange = nullptr;
}

const vcl::TClassInfo& FXIconSelect::ClassInfo() const {
    using C = FXIconSelect;
    static const vcl::TClassInfo info{
        "FXIconSelect",
        &FXPersistent::ClassInfo(),
        {vcl::props::Boolean("Enabled", &C::GetEnabled, &C::SetEnabled, false),
         vcl::props::Enum("IconType", "FXIconType", IconTypeNames, &C::GetIconType, &C::SetIconType,
                          FXIconType::SegoeIcon),
         Listed("SelectPicture", "TPicture"), Listed("SelectBitmap", "TBitmap"),
         vcl::props::String("SelectSegoe", &C::GetSelectSegoe, &C::SetSelectSegoe),
         vcl::props::Integer("SelectImageIndex", &C::GetSelectImageIndex, &C::SetSelectImageIndex, -1),
         Event("OnChange")}};
    return info;
}

// Switching off is stored as type None, with the current type kept in FEnabledType: BitMap becomes
// None and returns as BitMap when switched on. SetIconType does not update FEnabledType.
void FXIconSelect::SetEnabled(bool Value) {
    if (Value == GetEnabled())
        return;
    if (Value) {
        FIconType = FEnabledType;
    } else {
        FEnabledType = FIconType;
        FIconType = FXIconType::None;
    }
    Changed();
}

void FXIconSelect::SetIconType(FXIconType Value) {
    if (Value == FIconType)
        return;
    FIconType = Value;
    Changed();
}

// Assigning makes the picture fire its own OnChange. FWritingHolder mutes that, so the single
// report comes from the end of this method. Null clears the picture.
void FXIconSelect::SetSelectPicture(const vcl::TPicture* Value) {
    FWritingHolder = true;
    try {
        if (Value)
            FPicture->Assign(*Value);
        else
            FPicture->SetGraphic(nullptr);
    } catch (...) {
        // A flag left set would silence every later direct edit of the picture and bitmap.
        FWritingHolder = false;
        throw;
    }
    // Cleared before Changed, so a listener that edits the picture in response is heard.
    FWritingHolder = false;
    if (FIconType == FXIconType::Image)
        Changed();
}

// Same muting as SetSelectPicture; null shrinks the bitmap to 0 x 0.
void FXIconSelect::SetSelectBitmap(const vcl::TBitmap* Value) {
    FWritingHolder = true;
    try {
        if (Value)
            FBitmap->Assign(*Value);
        else
            FBitmap->SetSize(0, 0);
    } catch (...) {
        FWritingHolder = false;
        throw;
    }
    FWritingHolder = false;
    if (FIconType == FXIconType::BitMap)
        Changed();
}

// Stored whatever the type is, but reported only while the text is what the icon shows.
void FXIconSelect::SetSelectSegoe(const std::string& Value) {
    FSelectSegoe = Value;
    if (FIconType == FXIconType::SegoeIcon)
        Changed();
}

void FXIconSelect::SetSelectImageIndex(int Value) {
    FSelectImageIndex = Value;
    if (FIconType == FXIconType::ImageList)
        Changed();
}

// The type must come first, because SetEnabled(false) remembers the current type and sets None. In
// the reverse order, SetIconType would overwrite that None and show the icon again. Listeners may
// be called twice.
void FXIconSelect::SetTo(FXIconType AType, bool AEnabled) {
    SetIconType(AType);
    SetEnabled(AEnabled);
}

void FXIconSelect::DrawIcon(vcl::TCanvas& Canvas, const vcl::TRect& ARectangle) const {
    switch (FIconType) {
    case FXIconType::Image:
        if (FPicture->Graphic() && !FPicture->Graphic()->Empty())
            DrawGraphicMode(Canvas, ARectangle, FPicture->Graphic(), TDrawMode::CenterFit, 0, false, 255);
        break;
    case FXIconType::BitMap:
        if (!FBitmap->Empty())
            DrawGraphicMode(Canvas, ARectangle, FBitmap.get(), TDrawMode::CenterFit, 0, false, 255);
        break;
    case FXIconType::SegoeIcon:
        DrawIconText(Canvas, ARectangle);
        break;
    case FXIconType::ImageList:
    case FXIconType::None:
        break;
    }
}

void FXIconSelect::DrawIconText(vcl::TCanvas& Canvas, const vcl::TRect& ARectangle) const {
    // An empty icon text has no first character to fit: nothing to draw.
    if (FSelectSegoe.empty())
        return;
    std::vector<std::string> glyphs;
    // Splits the text into whole UTF-8 characters, with DecodeUtf8 moving i past each one. U+E700
    // takes three bytes, so i goes from 0 to 3 and the glyph is those three bytes.
    for (size_t i = 0; i < FSelectSegoe.size();) {
        const size_t start = i;
        rtl::DecodeUtf8(FSelectSegoe, i);
        glyphs.push_back(FSelectSegoe.substr(start, i - start));
    }
    // The caller's font is kept aside because name and height are changed on the shared canvas.
    vcl::TFont saved;
    saved.Assign(Canvas.Font());
    Canvas.Font().SetName(GlobalThemeManager ? GlobalThemeManager->GetIconFont() : FallbackIconFont);
    // Measured after the name is set, since the fit depends on the font. Only the first glyph is
    // measured, and the others use its height.
    Canvas.Font().SetHeight(FitFontHeight(Canvas, glyphs.front(), ARectangle.Width(), ARectangle.Height()));
    // Every glyph is centred in the same rectangle, so several characters stack into one layered
    // icon instead of forming a line of text.
    for (const std::string& glyph : glyphs) {
        vcl::TRect rect = ARectangle;
        Canvas.TextRect(rect, glyph, vcl::tfCenter | vcl::tfSingleLine | vcl::tfVerticalCenter);
    }
    Canvas.Font().Assign(saved);
}

// Empties whichever holder the current type does not show. While the icon is disabled the type is
// None, so both are emptied and enabling it again restores the type but not the image.
// HolderChanged stays quiet because the cleared holder is not the one shown.
void FXIconSelect::FreeUnusedAssets() {
    if (FIconType != FXIconType::Image && FPicture->Graphic() && !FPicture->Graphic()->Empty())
        FPicture->SetGraphic(nullptr);
    if (FIconType != FXIconType::BitMap && !FBitmap->Empty())
        FBitmap->SetSize(0, 0);
}

void FXIconSelect::AssignTo(vcl::TPersistent* Dest) const {
    auto* to = dynamic_cast<FXIconSelect*>(Dest);
    if (!to) {
        FXPersistent::AssignTo(Dest);
        return;
    }
    if (to != this) {
        to->FIconType = FIconType;
        // The flag is set on the destination, as it is the destination's holders that fire while
        // being assigned.
        to->FWritingHolder = true;
        try {
            to->FPicture->Assign(*FPicture);
            to->FBitmap->Assign(*FBitmap);
        } catch (...) {
            to->FWritingHolder = false;
            throw;
        }
        to->FWritingHolder = false;
        to->FSelectSegoe = FSelectSegoe;
        to->FSelectImageIndex = FSelectImageIndex;
    }
    // Runs for self-assignment too, where the copying is skipped and only the notification
    // remains.
    to->Changed();
}

void FXIconSelect::Changed() {
    if (OnChange)
        OnChange(this);
}

// Forwards a direct edit of the picture or bitmap only when that holder is on show and the change
// did not come from this class's own writing.
void FXIconSelect::HolderChanged(FXIconType ShownBy) {
    if (!FWritingHolder && FIconType == ShownBy)
        Changed();
}

} // namespace Lumo
