#pragma once
// Colour arithmetic of themed controls and forms (lighten or darken, blend, grey, contrast text,
// title-bar colouring) and the persistent colour sets. A plural set holds palettes for both themes
// and re-themes its owner when a colour or Enabled changes; a singular set holds one palette
// resolved for the current theme. Published property names are part of the stored form format.

#include "design/core/Lumo.Types.h"
#include "platform/vcl/Classes.h"

#include <array>
#include <cstdint>

namespace vcl {
class TCustomForm;
}

namespace Lumo {

// Adds Amount to each of red, green and blue (system colours resolved first), each kept in 0..255.
TColor ShiftColorChannels(TColor Color, int Amount);
// The mean of the three low bytes as stored, truncated.
int ColorChannelAverage(TColor Color);
// The resolved colour's channel mean in all three channels.
TColor ColorToGrey(TColor Color);
// Light text on a dark background, dark text on a light one.
TColor ContrastTextColor(TColor Background);
// Per channel A + Weight * (B - A) div 255: Weight 0 gives A, 255 gives B.
TColor MixColors(TColor A, TColor B, uint8_t Weight);

// The contrast ratio of two colours, 1 (equal) to 21 (black on white), from their relative
// luminance in sRGB.
double ContrastRatio(TColor A, TColor B);
// The least contrast of a text on its background, and of a glyph or a control's edge.
constexpr double TextContrast = 4.5;
constexpr double GraphicContrast = 3.0;
// Foreground where it reaches MinRatio on Background. Otherwise the nearest darker (on a light
// background) or lighter (on a dark one) shade of it that does, the other way where that way
// cannot; black or white where neither can. The background itself (an accent) stays as it is.
TColor ReadableColor(TColor Foreground, TColor Background, double MinRatio = TextContrast);
// Colours the form's custom title bar and its caption buttons from a background and a foreground.
void ApplyTitleBarColors(vcl::TCustomForm& Form, TColor Background, TColor Foreground);

// The base of every colour set: its owner (not owned) and Enabled.
class FXPersistentColor : public vcl::TPersistent {
public:
    explicit FXPersistentColor(vcl::TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
    FXPersistentColor(const FXPersistentColor&) = delete;
    FXPersistentColor& operator=(const FXPersistentColor&) = delete;

    const vcl::TClassInfo& ClassInfo() const override;
    // From another colour set: every published property of the source that this class publishes
    // too, written through this class's setters. Anything else raises the platform's conversion
    // error.
    void Assign(const vcl::TPersistent* Source) override;

    vcl::TPersistent* GetOwner() const { return FOwner; }
    bool GetEnabled() const { return FEnable; }
    // Notifies the owner when the value changes.
    void SetEnabled(bool Value);

protected:
    // Re-themes the owner when it is a themed component that is not being read from a form.
    void NotifyColorOwner() const;

private:
    vcl::TPersistent* FOwner;
    bool FEnable = false;
};

// Accent, background and foreground for the light and the dark theme.
class FXColorSets : public FXPersistentColor {
public:
    // With FocusControl the backgrounds are those of focusable controls.
    explicit FXColorSets(bool FocusControl = false);
    explicit FXColorSets(vcl::TPersistent* AOwner, bool FocusControl = false);
    const vcl::TClassInfo& ClassInfo() const override;

    // Every colour setter notifies the owner, also when the value is unchanged.
    TColor GetAccent() const { return FColors[0]; }
    void SetAccent(TColor Value) { SetColor(0, Value); }
    TColor GetLightBackGround() const { return FColors[1]; }
    void SetLightBackGround(TColor Value) { SetColor(1, Value); }
    TColor GetLightForeGround() const { return FColors[2]; }
    void SetLightForeGround(TColor Value) { SetColor(2, Value); }
    TColor GetDarkBackGround() const { return FColors[3]; }
    void SetDarkBackGround(TColor Value) { SetColor(3, Value); }
    TColor GetDarkForeGround() const { return FColors[4]; }
    void SetDarkForeGround(TColor Value) { SetColor(4, Value); }

private:
    void SetColor(int Index, TColor Value);
    std::array<TColor, 5> FColors{};
};

// The two-theme palette with the interior (content) backgrounds.
class FXCompleteColorSets : public FXColorSets {
public:
    FXCompleteColorSets();
    explicit FXCompleteColorSets(vcl::TPersistent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    TColor GetLightBackGroundInterior() const { return FLightBackGroundInterior; }
    void SetLightBackGroundInterior(TColor Value);
    TColor GetDarkBackGroundInterior() const { return FDarkBackGroundInterior; }
    void SetDarkBackGroundInterior(TColor Value);

private:
    TColor FLightBackGroundInterior = 0;
    TColor FDarkBackGroundInterior = 0;
};

// One palette resolved for the current theme.
class FXColorSet : public FXPersistentColor {
public:
    FXColorSet();
    explicit FXColorSet(vcl::TPersistent* AOwner);
    FXColorSet(const FXColorSets& Colors, bool DarkColor);
    FXColorSet(vcl::TPersistent* AOwner, const FXColorSets& Colors, bool DarkColor);
    const vcl::TClassInfo& ClassInfo() const override;

    void LoadFrom(const FXColorSets& Colors, bool DarkColor);

    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor GetBackGround() const { return FBackGround; }
    void SetBackGround(TColor Value) { FBackGround = Value; }
    TColor GetForeGround() const { return FForeGround; }
    void SetForeGround(TColor Value) { FForeGround = Value; }

private:
    TColor FAccent = 0;
    TColor FBackGround = 0;
    TColor FForeGround = 0;
};

class FXCompleteColorSet : public FXColorSet {
public:
    FXCompleteColorSet() = default;
    explicit FXCompleteColorSet(vcl::TPersistent* AOwner) : FXColorSet(AOwner) {}
    FXCompleteColorSet(const FXCompleteColorSets& Colors, bool DarkColor);
    const vcl::TClassInfo& ClassInfo() const override;

    using FXColorSet::LoadFrom;
    void LoadFrom(const FXCompleteColorSets& Colors, bool DarkColor);

    TColor GetBackGroundInterior() const { return FBackGroundInterior; }
    void SetBackGroundInterior(TColor Value) { FBackGroundInterior = Value; }

private:
    TColor FBackGroundInterior = 0;
};

// Background and foreground for the states None, Hover and Press, in both themes.
class FXColorStateSets : public FXPersistentColor {
public:
    FXColorStateSets();
    // A control's own set: every colour black until the form sets it.
    explicit FXColorStateSets(vcl::TPersistent* AOwner) : FXPersistentColor(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    TColor GetColor(bool DarkTheme, bool Foreground, FXControlState State) const;

    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    // The twelve state colours in their published order; each setter notifies the owner, also
    // when the value is unchanged.
    TColor GetLightBackgroundNone() const { return FColors[0]; }
    void SetLightBackgroundNone(TColor Value) { SetStateColor(0, Value); }
    TColor GetLightBackgroundHover() const { return FColors[1]; }
    void SetLightBackgroundHover(TColor Value) { SetStateColor(1, Value); }
    TColor GetLightBackgroundPress() const { return FColors[2]; }
    void SetLightBackgroundPress(TColor Value) { SetStateColor(2, Value); }
    TColor GetLightForeGroundNone() const { return FColors[3]; }
    void SetLightForeGroundNone(TColor Value) { SetStateColor(3, Value); }
    TColor GetLightForeGroundHover() const { return FColors[4]; }
    void SetLightForeGroundHover(TColor Value) { SetStateColor(4, Value); }
    TColor GetLightForeGroundPress() const { return FColors[5]; }
    void SetLightForeGroundPress(TColor Value) { SetStateColor(5, Value); }
    TColor GetDarkBackGroundNone() const { return FColors[6]; }
    void SetDarkBackGroundNone(TColor Value) { SetStateColor(6, Value); }
    TColor GetDarkBackGroundHover() const { return FColors[7]; }
    void SetDarkBackGroundHover(TColor Value) { SetStateColor(7, Value); }
    TColor GetDarkBackGroundPress() const { return FColors[8]; }
    void SetDarkBackGroundPress(TColor Value) { SetStateColor(8, Value); }
    TColor GetDarkForeGroundNone() const { return FColors[9]; }
    void SetDarkForeGroundNone(TColor Value) { SetStateColor(9, Value); }
    TColor GetDarkForeGroundHover() const { return FColors[10]; }
    void SetDarkForeGroundHover(TColor Value) { SetStateColor(10, Value); }
    TColor GetDarkForeGroundPress() const { return FColors[11]; }
    void SetDarkForeGroundPress(TColor Value) { SetStateColor(11, Value); }

private:
    TColor ColorAt(int Index) const { return FColors[size_t(Index)]; }
    void SetStateColor(int Index, TColor Value);
    TColor FAccent = 0;
    std::array<TColor, 12> FColors{};
};

class FXColorStateSet : public FXPersistentColor {
public:
    FXColorStateSet() = default;
    FXColorStateSet(const FXColorStateSets& AFrom, bool DarkColor);
    const vcl::TClassInfo& ClassInfo() const override;

    void LoadFrom(const FXColorStateSets& AFrom, bool DarkColor);
    TColor GetColor(bool Foreground, FXControlState State) const;

    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor GetBackgroundNone() const { return FBackground[0]; }
    void SetBackgroundNone(TColor Value) { FBackground[0] = Value; }
    TColor GetBackgroundHover() const { return FBackground[1]; }
    void SetBackgroundHover(TColor Value) { FBackground[1] = Value; }
    TColor GetBackgroundPress() const { return FBackground[2]; }
    void SetBackgroundPress(TColor Value) { FBackground[2] = Value; }
    TColor GetForeGroundNone() const { return FForeground[0]; }
    void SetForeGroundNone(TColor Value) { FForeground[0] = Value; }
    TColor GetForeGroundHover() const { return FForeground[1]; }
    void SetForeGroundHover(TColor Value) { FForeground[1] = Value; }
    TColor GetForeGroundPress() const { return FForeground[2]; }
    void SetForeGroundPress(TColor Value) { FForeground[2] = Value; }

private:
    TColor FAccent = 0;
    std::array<TColor, 3> FBackground{};
    std::array<TColor, 3> FForeground{};
};

// One colour for the states None, Hover and Press, in both themes.
class FXSingleColorStateSets : public FXPersistentColor {
public:
    FXSingleColorStateSets();
    // A control's own set: every colour black until the form sets it.
    explicit FXSingleColorStateSets(vcl::TPersistent* AOwner) : FXPersistentColor(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    TColor GetColor(bool DarkTheme, FXControlState State) const;
    // Store the three colours of one theme and notify the owner once.
    void SetLightColor(TColor None, TColor Hover, TColor Press);
    void SetDarkColor(TColor None, TColor Hover, TColor Press);

    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    // The six colours in their published order; each setter notifies the owner, also when the
    // value is unchanged.
    TColor GetLightNone() const { return FColors[0]; }
    void SetLightNone(TColor Value) { SetColor(0, Value); }
    TColor GetLightHover() const { return FColors[1]; }
    void SetLightHover(TColor Value) { SetColor(1, Value); }
    TColor GetLightPress() const { return FColors[2]; }
    void SetLightPress(TColor Value) { SetColor(2, Value); }
    TColor GetDarkNone() const { return FColors[3]; }
    void SetDarkNone(TColor Value) { SetColor(3, Value); }
    TColor GetDarkHover() const { return FColors[4]; }
    void SetDarkHover(TColor Value) { SetColor(4, Value); }
    TColor GetDarkPress() const { return FColors[5]; }
    void SetDarkPress(TColor Value) { SetColor(5, Value); }

private:
    TColor ColorAt(int Index) const { return FColors[size_t(Index)]; }
    void SetColor(int Index, TColor Value);
    TColor FAccent = 0;
    std::array<TColor, 6> FColors{};
};

class FXSingleColorStateSet : public FXPersistentColor {
public:
    FXSingleColorStateSet() = default;
    FXSingleColorStateSet(TColor ANone, TColor AHover, TColor APress);
    FXSingleColorStateSet(const FXSingleColorStateSets& Colors, bool DarkTheme);
    const vcl::TClassInfo& ClassInfo() const override;

    void LoadColors(TColor ANone, TColor AHover, TColor APress);
    // The three colours of that theme; Accent stays.
    void LoadColors(const FXSingleColorStateSets& Colors, bool DarkTheme);
    TColor GetColor(FXControlState AState) const;
    // Copies Accent and the three colours.
    void CopyFrom(const FXSingleColorStateSet& FromSet);
    // The colour of state Index (0 None, 1 Hover, 2 Press); other indices change nothing.
    void SetStateColor(int Index, TColor Value);

    TColor GetAccent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }
    TColor GetNone() const { return FColors[0]; }
    void SetNone(TColor Value) { FColors[0] = Value; }
    TColor GetHover() const { return FColors[1]; }
    void SetHover(TColor Value) { FColors[1] = Value; }
    TColor GetPress() const { return FColors[2]; }
    void SetPress(TColor Value) { FColors[2] = Value; }

private:
    TColor FAccent = 0;
    std::array<TColor, 3> FColors{};
};

} // namespace Lumo
