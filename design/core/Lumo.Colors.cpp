/*
 * Derives colours by channel arithmetic and holds the themed palettes that controls publish. The
 * plural sets keep light and dark colours in one object, mostly in a flat array whose index
 * encodes theme, role and state; the singular sets are loaded from them for one theme and do not
 * follow later changes. Setters of the plural sets that are defined here store first and then call
 * NotifyColorOwner, which makes a themed owner refresh unless it is still being read. Each
 * ClassInfo lists the published properties, and Assign copies between different set classes by
 * matching those names.
 */
#include "design/core/Lumo.Colors.h"

#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.TypeInfo.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

namespace {

// The lowest byte is red, so this value reads as red 0x00, green 0x78 and blue 0xD4.
constexpr TColor DefaultAccent = 0xD47800;

// Shift 0 takes red, 8 green and 16 blue. The mask drops the top byte, so a caller that wants the
// real channels of a system colour resolves it with ColorToRGB first.
int Channel(TColor color, int shift) {
    return (color >> shift) & 0xFF;
}

// Clamps before narrowing to a byte; without that, 256 would wrap to 0 and turn a bright channel
// dark.
TColor FromChannels(int r, int g, int b) {
    return vcl::RGB(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                    uint8_t(std::clamp(b, 0, 255)));
}

// A published colour whose getter and setter take the index of a colour that one setter serves.
template <class C>
vcl::TPropInfo IndexedColor(const char* name, int index, TColor (C::*get)(int) const,
                            void (C::*set)(int, TColor)) {
    // The index is captured in both accessors, so a single getter and setter pair can serve a
    // whole array of colours under separate names. The static casts require that the property is
    // only applied to objects of class C.
    vcl::TPropInfo p;
    p.Name = name;
    p.Kind = vcl::tkInteger;
    p.TypeName = "TColor";
    p.GetOrd = [get, index](const vcl::TObject& o) {
        return int64_t((static_cast<const C&>(o).*get)(index));
    };
    p.SetOrd = [set, index](vcl::TObject& o, int64_t v) { (static_cast<C&>(o).*set)(index, TColor(v)); };
    return p;
}

vcl::TPropInfo EnabledProperty() {
    return vcl::props::Boolean("Enabled", &FXPersistentColor::GetEnabled, &FXPersistentColor::SetEnabled);
}

// Writes the source's value of a property into the destination's property of the same name.
void CopyProperty(const vcl::TPropInfo& from, const vcl::TObject& source, vcl::TObject& dest) {
    // The first accessor present tells the kind of the property and which write call matches it. A
    // property with none of these four getters is passed over silently.
    if (from.GetOrd)
        vcl::SetOrdProp(dest, from.Name, from.GetOrd(source));
    else if (from.GetFloat)
        vcl::SetFloatProp(dest, from.Name, from.GetFloat(source));
    else if (from.GetStr)
        vcl::SetStrProp(dest, from.Name, from.GetStr(source));
    else if (from.GetObj)
        vcl::SetObjectProp(dest, from.Name, from.GetObj(source));
}

// The array index of a state; a value outside the enumeration counts as None.
size_t StateIndex(FXControlState state) {
    // States index groups of three colours, so the result must stay within 0..2; a state of 3, for
    // example, reads the None entry instead of running into the next group.
    const int i = int(state);
    return i >= 0 && i < 3 ? size_t(i) : 0;
}

} // namespace

// Every channel moves by the same amount and stops at its own limit, so the hue can drift near the
// ends: red 240, green 100 and blue 20 shifted by 30 become 255, 130 and 50.
TColor ShiftColorChannels(TColor Color, int Amount) {
    const TColor c = vcl::ColorToRGB(Color);
    // In 64 bits: an extreme Amount must clamp, not overflow.
    const auto shift = [Amount](int channel) {
        return int(std::clamp<int64_t>(int64_t(channel) + Amount, 0, 255));
    };
    return FromChannels(shift(Channel(c, 0)), shift(Channel(c, 8)), shift(Channel(c, 16)));
}

int ColorChannelAverage(TColor Color) {
    // Dividing by 3.0 and casting drops the fraction: channels 255, 255 and 254 give 254.67 and
    // thus 254.
    return int((Channel(Color, 0) + Channel(Color, 8) + Channel(Color, 16)) / 3.0);
}

TColor ColorToGrey(TColor Color) {
    const TColor c = vcl::ColorToRGB(Color);
    const int g = (Channel(c, 0) + Channel(c, 8) + Channel(c, 16)) / 3;
    return FromChannels(g, g, g);
}

TColor ContrastTextColor(TColor Background) {
    // A mean of exactly 150 still counts as dark. The default accent has a mean of (0 + 120 + 212)
    // / 3 = 110 and so gets the light text.
    return ColorChannelAverage(Background) <= 150 ? TColor(0xF3F3F3) : TColor(0x202020);
}

TColor MixColors(TColor A, TColor B, uint8_t Weight) {
    // The product is computed in int, at most 255 * 255, so the byte weight cannot overflow it.
    // The division truncates toward zero: from 200 to 100 at weight 128 the step is -12800 / 255 =
    // -50, giving 150.
    const auto mix = [Weight](int a, int b) { return a + (Weight * (b - a)) / 255; };
    return FromChannels(mix(Channel(A, 0), Channel(B, 0)), mix(Channel(A, 8), Channel(B, 8)),
                        mix(Channel(A, 16), Channel(B, 16)));
}

// The lighter colour goes on top of the fraction, so the order of the arguments does not matter.
// The 0.05 added to both sides keeps black from dividing by zero and yields 1.05 / 0.05 = 21 for
// white against black.
double ContrastRatio(TColor A, TColor B) {
    const auto luminance = [](TColor color) {
        const TColor c = vcl::ColorToRGB(color);
        const auto linear = [](int channel) {
            const double v = channel / 255.0;
            // Undoes the sRGB transfer curve, because luminance weights apply to linear light.
            // Channels up to 10 (10 / 255 = 0.039) fall on the straight part, and 11 and above use
            // the power curve.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(Channel(c, 0)) + 0.7152 * linear(Channel(c, 8)) +
               0.0722 * linear(Channel(c, 16));
    };
    const double a = luminance(A), b = luminance(B);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Searches shades in small steps from the foreground toward black or white and returns the first
// that reaches the ratio, so the result stays close to the wanted colour. The returned colour is
// resolved even when the foreground passes unchanged.
TColor ReadableColor(TColor Foreground, TColor Background, double MinRatio) {
    const TColor fore = vcl::ColorToRGB(Foreground);
    if (ContrastRatio(fore, Background) >= MinRatio)
        return fore;
    // Black and white reach the same contrast on a background of luminance about 0.18 (a
    // channel mean of about 118): darker shades first above it, lighter ones below.
    const bool darkFirst = ContrastRatio(0x000000, Background) >= ContrastRatio(0xFFFFFF, Background);
    // The target with the higher contrast comes first. The better of black and white reaches at
    // least about 4.58 on any background, so the default ratio of 4.5 is met at the latest when
    // the first target itself is tried.
    for (const TColor target :
         {darkFirst ? TColor(0x000000) : TColor(0xFFFFFF), darkFirst ? TColor(0xFFFFFF) : TColor(0x000000)})
        for (int step = 1; step <= 32; ++step) {
            // Weights run 8, 16, up to 248; step 32 would be 256, which wraps to 0 as a byte and
            // would give the foreground again. Capped at 255, the last step is the target itself.
            const TColor shade = MixColors(fore, target, uint8_t(std::min(255, step * 8)));
            if (ContrastRatio(shade, Background) >= MinRatio)
                return shade;
        }
    // Reached only for a ratio that neither black nor white attains, which takes a MinRatio above
    // about 4.58; the better of the two is the best available answer.
    return darkFirst ? TColor(0x000000) : TColor(0xFFFFFF);
}

void ApplyTitleBarColors(vcl::TCustomForm& Form, TColor Background, TColor Foreground) {
    // Bright colours are darkened and dark ones lightened, so a step moves away from the near end
    // of the range instead of being clamped there. A background of 0xF3F3F3 (mean 243) gets -30
    // and its pressed button becomes 213 per channel.
    const int backStep = ColorChannelAverage(Background) >= 100 ? -30 : 30;
    const int foreStep = ColorChannelAverage(Foreground) >= 100 ? -30 : 30;
    // Half the foreground's step, 15 either way, so hovering changes less than pressing. With a
    // dark foreground it is +15, and a background channel of 243 ends at 255 through the clamp.
    const int hoverStep = foreStep / 2;
    vcl::TTitleBar& bar = Form.CustomTitleBar();
    bar.BackgroundColor = Background;
    bar.InactiveBackgroundColor = Background;
    bar.ButtonBackgroundColor = Background;
    bar.ButtonInactiveBackgroundColor = Background;
    // The hover background moves by the foreground's step, the pressed one by the background's.
    bar.ButtonHoverBackgroundColor = ShiftColorChannels(Background, hoverStep);
    bar.ButtonPressedBackgroundColor = ShiftColorChannels(Background, backStep);
    bar.ForegroundColor = Foreground;
    bar.ButtonForegroundColor = Foreground;
    bar.ButtonHoverForegroundColor = ShiftColorChannels(Foreground, hoverStep);
    bar.InactiveForegroundColor = ShiftColorChannels(Foreground, foreStep);
    bar.ButtonInactiveForegroundColor = ShiftColorChannels(Foreground, foreStep);
    bar.ButtonPressedForegroundColor = ShiftColorChannels(Foreground, foreStep);
}

// FXPersistentColor

const vcl::TClassInfo& FXPersistentColor::ClassInfo() const {
    // The base publishes no property of its own, not even Enabled; each derived class that wants
    // it stored adds EnabledProperty to its list.
    static const vcl::TClassInfo info{"FXPersistentColor", &vcl::TPersistent::ClassInfo(), {}};
    return info;
}

void FXPersistentColor::Assign(const vcl::TPersistent* Source) {
    // A null Source fails this cast too and goes to the platform's assignment.
    if (!dynamic_cast<const FXPersistentColor*>(Source)) {
        vcl::TPersistent::Assign(Source);
        return;
    }
    // The list comes from the source's run-time class, and names this class lacks are skipped, so
    // sets of different shape can be assigned: from an FXColorSet to an FXColorSets only Accent
    // matches. Because setters do the writing, a plural destination may refresh its owner once per
    // colour rather than once per copy.
    for (const vcl::TPropInfo* from : vcl::GetPropList(*Source, vcl::tkProperties))
        if (HasPublishedProperty(this, from->Name))
            CopyProperty(*from, *Source, *this);
}

void FXPersistentColor::SetEnabled(bool Value) {
    if (Value == FEnable)
        return;
    // Stored before the notification, because the owner may read the set again while it updates
    // its theme.
    FEnable = Value;
    NotifyColorOwner();
}

// A set without an owner, or with one that does not implement IFXComponent, stays silent here,
// since the cast then gives null.
void FXPersistentColor::NotifyColorOwner() const {
    auto* themed = dynamic_cast<IFXComponent*>(FOwner);
    if (!themed)
        return;
    // While a form is being read, its stored colours arrive one by one through the setters, and
    // each would otherwise trigger a theme update on a half-loaded owner. An owner that is no
    // TComponent has no reading state and is always updated.
    const auto* component = dynamic_cast<const vcl::TComponent*>(FOwner);
    if (component && component->IsReading())
        return;
    themed->UpdateTheme(true);
}

// FXColorSets

FXColorSets::FXColorSets(bool FocusControl) : FXColorSets(nullptr, FocusControl) {}

FXColorSets::FXColorSets(vcl::TPersistent* AOwner, bool FocusControl) : FXPersistentColor(AOwner) {
    // The order is accent, light background, light foreground, dark background, dark foreground,
    // as the indexed getters expect. Writing the array directly avoids notifying an owner that may
    // still be under construction.
    FColors = {DefaultAccent, FocusControl ? 0xFBFBFB : 0xF3F3F3, 0x1B1B1A,
               FocusControl ? 0x2B2B2B : 0x202020, 0xFFFFFF};
}

const vcl::TClassInfo& FXColorSets::ClassInfo() const {
    using C = FXColorSets;
    static const vcl::TClassInfo info{
        "FXColorSets",
        &FXPersistentColor::ClassInfo(),
        {EnabledProperty(), vcl::props::Color("Accent", &C::GetAccent, &C::SetAccent),
         vcl::props::Color("LightBackGround", &C::GetLightBackGround, &C::SetLightBackGround),
         vcl::props::Color("LightForeGround", &C::GetLightForeGround, &C::SetLightForeGround),
         vcl::props::Color("DarkBackGround", &C::GetDarkBackGround, &C::SetDarkBackGround),
         vcl::props::Color("DarkForeGround", &C::GetDarkForeGround, &C::SetDarkForeGround)}};
    return info;
}

// No range check: the callers are the five colour setters, which pass the constants 0 to 4.
void FXColorSets::SetColor(int Index, TColor Value) {
    FColors[size_t(Index)] = Value;
    NotifyColorOwner();
}

// FXCompleteColorSets

FXCompleteColorSets::FXCompleteColorSets() : FXCompleteColorSets(nullptr) {}

// The outer backgrounds are the non-focusable ones, while the interior defaults equal those that
// FXColorSets uses for focusable controls.
FXCompleteColorSets::FXCompleteColorSets(vcl::TPersistent* AOwner) : FXColorSets(AOwner, false) {
    FLightBackGroundInterior = 0xFBFBFB;
    FDarkBackGroundInterior = 0x2B2B2B;
}

const vcl::TClassInfo& FXCompleteColorSets::ClassInfo() const {
    using C = FXCompleteColorSets;
    // Lists just the two interior colours; the others belong to the parent class and are reached
    // through its information.
    static const vcl::TClassInfo info{
        "FXCompleteColorSets",
        &FXColorSets::ClassInfo(),
        {vcl::props::Color("LightBackGroundInterior", &C::GetLightBackGroundInterior,
                           &C::SetLightBackGroundInterior),
         vcl::props::Color("DarkBackGroundInterior", &C::GetDarkBackGroundInterior,
                           &C::SetDarkBackGroundInterior)}};
    return info;
}

void FXCompleteColorSets::SetLightBackGroundInterior(TColor Value) {
    FLightBackGroundInterior = Value;
    NotifyColorOwner();
}

void FXCompleteColorSets::SetDarkBackGroundInterior(TColor Value) {
    FDarkBackGroundInterior = Value;
    NotifyColorOwner();
}

// FXColorSet

FXColorSet::FXColorSet() : FXColorSet(nullptr) {}

// Background and foreground remain 0, which is black, until LoadFrom or a setter fills them.
FXColorSet::FXColorSet(vcl::TPersistent* AOwner) : FXPersistentColor(AOwner), FAccent(DefaultAccent) {}

FXColorSet::FXColorSet(const FXColorSets& Colors, bool DarkColor) : FXColorSet(nullptr, Colors, DarkColor) {}

FXColorSet::FXColorSet(vcl::TPersistent* AOwner, const FXColorSets& Colors, bool DarkColor)
    : FXPersistentColor(AOwner) {
    LoadFrom(Colors, DarkColor);
}

const vcl::TClassInfo& FXColorSet::ClassInfo() const {
    using C = FXColorSet;
    // Enabled is not in this list, so Assign neither takes it from nor writes it to an FXColorSet.
    static const vcl::TClassInfo info{
        "FXColorSet",
        &FXPersistentColor::ClassInfo(),
        {vcl::props::Color("Accent", &C::GetAccent, &C::SetAccent),
         vcl::props::Color("BackGround", &C::GetBackGround, &C::SetBackGround),
         vcl::props::Color("ForeGround", &C::GetForeGround, &C::SetForeGround)}};
    return info;
}

// Takes a snapshot without notifying anyone; after the source or the theme changes, the caller has
// to load again.
void FXColorSet::LoadFrom(const FXColorSets& Colors, bool DarkColor) {
    FAccent = Colors.GetAccent();
    FBackGround = DarkColor ? Colors.GetDarkBackGround() : Colors.GetLightBackGround();
    FForeGround = DarkColor ? Colors.GetDarkForeGround() : Colors.GetLightForeGround();
}

// FXCompleteColorSet

FXCompleteColorSet::FXCompleteColorSet(const FXCompleteColorSets& Colors, bool DarkColor) {
    LoadFrom(Colors, DarkColor);
}

const vcl::TClassInfo& FXCompleteColorSet::ClassInfo() const {
    using C = FXCompleteColorSet;
    static const vcl::TClassInfo info{
        "FXCompleteColorSet",
        &FXColorSet::ClassInfo(),
        {vcl::props::Color("BackGroundInterior", &C::GetBackGroundInterior, &C::SetBackGroundInterior)}};
    return info;
}

// An overload, not an override: the static type of the argument picks it. Passing the palette as a
// plain FXColorSets selects the inherited version, which leaves the interior background as it was.
void FXCompleteColorSet::LoadFrom(const FXCompleteColorSets& Colors, bool DarkColor) {
    FXColorSet::LoadFrom(Colors, DarkColor);
    FBackGroundInterior =
        DarkColor ? Colors.GetDarkBackGroundInterior() : Colors.GetLightBackGroundInterior();
}

// FXColorStateSets

FXColorStateSets::FXColorStateSets() : FAccent(DefaultAccent) {
    // The first row is the light theme and the second the dark one; each holds the background for
    // None, Hover and Press, then the foreground for the same states. GetColor computes its index
    // from this layout.
    FColors = {0x8B8B8B, 0x9F9F9F, 0x757575, 0x1B1B1B, 0x1B1B1B, 0x878787,
               0xA29F9D, 0xB7B5B3, 0x8D8987, 0xFFFFFF, 0xFFFFFF, 0xCECECE};
}

const vcl::TClassInfo& FXColorStateSets::ClassInfo() const {
    using C = FXColorStateSets;
    // Built by a lambda because the twelve properties are appended in a loop; the static makes
    // that happen once, on the first call.
    static const vcl::TClassInfo info = [parent = &FXPersistentColor::ClassInfo()] {
        // Position i names FColors[i], so the order must follow the array layout. The mixed
        // spelling of Background and BackGround has to stay, because forms store these names.
        static const char* const names[12] = {
            "LightBackgroundNone",  "LightBackgroundHover", "LightBackgroundPress", "LightForeGroundNone",
            "LightForeGroundHover", "LightForeGroundPress", "DarkBackGroundNone",   "DarkBackGroundHover",
            "DarkBackGroundPress",  "DarkForeGroundNone",   "DarkForeGroundHover",  "DarkForeGroundPress"};
        vcl::TClassInfo made{"FXColorStateSets",
                             parent,
                             {EnabledProperty(), vcl::props::Color("Accent", &C::GetAccent, &C::SetAccent)}};
        // ColorAt and SetStateColor are private; their addresses can be taken here because the
        // lambda sits inside a member function.
        for (int i = 0; i < 12; ++i)
            made.Properties.push_back(IndexedColor(names[i], i, &C::ColorAt, &C::SetStateColor));
        return made;
    }();
    return info;
}

TColor FXColorStateSets::GetColor(bool DarkTheme, bool Foreground, FXControlState State) const {
    // Six entries per theme, three per role, one per state: the dark foreground under Hover is 6 +
    // 3 + 1 = 10, the entry published as DarkForeGroundHover.
    return ColorAt((DarkTheme ? 6 : 0) + (Foreground ? 3 : 0) + int(StateIndex(State)));
}

// Index must be within 0..11. It comes from the constants in the named setters or from the loop
// index bound into each published property.
void FXColorStateSets::SetStateColor(int Index, TColor Value) {
    FColors[size_t(Index)] = Value;
    NotifyColorOwner();
}

// FXColorStateSet

FXColorStateSet::FXColorStateSet(const FXColorStateSets& AFrom, bool DarkColor) {
    LoadFrom(AFrom, DarkColor);
}

const vcl::TClassInfo& FXColorStateSet::ClassInfo() const {
    using C = FXColorStateSet;
    static const vcl::TClassInfo info{
        "FXColorStateSet",
        &FXPersistentColor::ClassInfo(),
        {EnabledProperty(), vcl::props::Color("Accent", &C::GetAccent, &C::SetAccent),
         vcl::props::Color("BackgroundNone", &C::GetBackgroundNone, &C::SetBackgroundNone),
         vcl::props::Color("BackgroundHover", &C::GetBackgroundHover, &C::SetBackgroundHover),
         vcl::props::Color("BackgroundPress", &C::GetBackgroundPress, &C::SetBackgroundPress),
         vcl::props::Color("ForeGroundNone", &C::GetForeGroundNone, &C::SetForeGroundNone),
         vcl::props::Color("ForeGroundHover", &C::GetForeGroundHover, &C::SetForeGroundHover),
         vcl::props::Color("ForeGroundPress", &C::GetForeGroundPress, &C::SetForeGroundPress)}};
    return info;
}

void FXColorStateSet::LoadFrom(const FXColorStateSets& AFrom, bool DarkColor) {
    FAccent = AFrom.GetAccent();
    // Counts through the states as 0, 1 and 2, the same numbering that StateIndex uses, so each
    // slot receives the colour that GetColor will later return for that state. Enabled is left
    // alone.
    for (int s = 0; s < 3; ++s) {
        FBackground[size_t(s)] = AFrom.GetColor(DarkColor, false, FXControlState(s));
        FForeground[size_t(s)] = AFrom.GetColor(DarkColor, true, FXControlState(s));
    }
}

TColor FXColorStateSet::GetColor(bool Foreground, FXControlState State) const {
    return (Foreground ? FForeground : FBackground)[StateIndex(State)];
}

// FXSingleColorStateSets

FXSingleColorStateSets::FXSingleColorStateSets() : FAccent(DefaultAccent) {
    // Light None, Hover and Press come first, then the dark three; the values match the default
    // backgrounds of FXColorStateSets.
    FColors = {0x8B8B8B, 0x9F9F9F, 0x757575, 0xA29F9D, 0xB7B5B3, 0x8D8987};
}

const vcl::TClassInfo& FXSingleColorStateSets::ClassInfo() const {
    using C = FXSingleColorStateSets;
    static const vcl::TClassInfo info = [parent = &FXPersistentColor::ClassInfo()] {
        // The order must match the offsets in GetColor: three light states, then three dark ones.
        static const char* const names[6] = {"LightNone", "LightHover", "LightPress",
                                             "DarkNone",  "DarkHover",  "DarkPress"};
        vcl::TClassInfo made{"FXSingleColorStateSets",
                             parent,
                             {EnabledProperty(), vcl::props::Color("Accent", &C::GetAccent, &C::SetAccent)}};
        for (int i = 0; i < 6; ++i)
            made.Properties.push_back(IndexedColor(names[i], i, &C::ColorAt, &C::SetColor));
        return made;
    }();
    return info;
}

TColor FXSingleColorStateSets::GetColor(bool DarkTheme, FXControlState State) const {
    // Dark Press, for example, is 3 + 2 = 5.
    return ColorAt((DarkTheme ? 3 : 0) + int(StateIndex(State)));
}

// Fills the array directly instead of calling SetColor three times, so the owner updates once and
// does not see a palette with only some of its colours replaced.
void FXSingleColorStateSets::SetLightColor(TColor None, TColor Hover, TColor Press) {
    FColors[0] = None;
    FColors[1] = Hover;
    FColors[2] = Press;
    NotifyColorOwner();
}

void FXSingleColorStateSets::SetDarkColor(TColor None, TColor Hover, TColor Press) {
    FColors[3] = None;
    FColors[4] = Hover;
    FColors[5] = Press;
    NotifyColorOwner();
}

void FXSingleColorStateSets::SetColor(int Index, TColor Value) {
    FColors[size_t(Index)] = Value;
    NotifyColorOwner();
}

// FXSingleColorStateSet

FXSingleColorStateSet::FXSingleColorStateSet(TColor ANone, TColor AHover, TColor APress) {
    // Accent is not among the arguments and keeps its initial 0.
    LoadColors(ANone, AHover, APress);
}

FXSingleColorStateSet::FXSingleColorStateSet(const FXSingleColorStateSets& Colors, bool DarkTheme) {
    LoadColors(Colors, DarkTheme);
}

const vcl::TClassInfo& FXSingleColorStateSet::ClassInfo() const {
    using C = FXSingleColorStateSet;
    static const vcl::TClassInfo info{"FXSingleColorStateSet",
                                      &FXPersistentColor::ClassInfo(),
                                      {EnabledProperty(),
                                       vcl::props::Color("Accent", &C::GetAccent, &C::SetAccent),
                                       vcl::props::Color("None", &C::GetNone, &C::SetNone),
                                       vcl::props::Color("Hover", &C::GetHover, &C::SetHover),
                                       vcl::props::Color("Press", &C::GetPress, &C::SetPress)}};
    return info;
}

void FXSingleColorStateSet::LoadColors(TColor ANone, TColor AHover, TColor APress) {
    FColors = {ANone, AHover, APress};
}

void FXSingleColorStateSet::LoadColors(const FXSingleColorStateSets& Colors, bool DarkTheme) {
    // Goes through GetColor of the source, so the offset of the dark theme is known in one place
    // only.
    for (int s = 0; s < 3; ++s)
        FColors[size_t(s)] = Colors.GetColor(DarkTheme, FXControlState(s));
}

TColor FXSingleColorStateSet::GetColor(FXControlState AState) const {
    return FColors[StateIndex(AState)];
}

// Copies the fields directly, without the property lookup of Assign; unlike Assign it leaves
// Enabled untouched.
void FXSingleColorStateSet::CopyFrom(const FXSingleColorStateSet& FromSet) {
    FAccent = FromSet.FAccent;
    FColors = FromSet.FColors;
}

void FXSingleColorStateSet::SetStateColor(int Index, TColor Value) {
    // This setter is public and takes an index from outside the class, so it is checked here,
    // whereas the indexed setters of the plural sets are private.
    if (Index >= 0 && Index < 3)
        FColors[size_t(Index)] = Value;
}

} // namespace Lumo
