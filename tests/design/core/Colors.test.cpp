/*
 * Exercises the colour arithmetic, the title bar colours derived from it and the classes that hold
 * theme colours. A plural set keeps light and dark values side by side; a resolved set is built
 * from it for one theme and holds just one of each. Setters that matter to the look re-theme the
 * owner, if it is a themed component that is not being read, and a counting owner makes this
 * visible. Copying and storing go by published property name.
 */
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Linker.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace Lumo;

namespace {

TEST(LumoColorMath, ShiftMixGreyAndContrast) {
    struct Case {
        const char* Name;
        TColor Got;
        TColor Expected;
    };
    // Colours are laid out as 0x00BBGGRR, so 0x0000FF is red and its grey is 255 / 3 = 85 = 0x55
    // in each channel. A shift adds to each channel and stops at 0 and 255: 0xF3 + 30 = 273 gives
    // 0xFF. Contrast switches on the average: 150 still gets light text, 151 dark. A mix weight
    // runs from 0, the first colour, to 255, the second.
    const Case cases[] = {
        {"shift clamps up", ShiftColorChannels(0xF3F3F3, 30), 0xFFFFFF},
        {"shift clamps down", ShiftColorChannels(0x202020, -50), 0x000000},
        {"shift per channel", ShiftColorChannels(0x102030, 5), 0x152535},
        {"shift of a huge amount", ShiftColorChannels(0x102030, INT_MAX), 0xFFFFFF},
        {"shift resolves system colours", ShiftColorChannels(vcl::clBtnFace, 0),
         vcl::ColorToRGB(vcl::clBtnFace)},
        {"grey", ColorToGrey(0x0000FF), 0x555555},
        {"grey resolves system colours", ColorToGrey(vcl::clWindow),
         ColorToGrey(vcl::ColorToRGB(vcl::clWindow))},
        {"contrast at 150", ContrastTextColor(0x969696), 0xF3F3F3},
        {"contrast above 150", ContrastTextColor(0x979797), 0x202020},
        {"mix half way", MixColors(0x000000, 0xFFFFFF, 128), 0x808080},
        {"mix one step", MixColors(0xFFFFFF, 0x000000, 1), 0xFEFEFE},
        {"mix weight 0", MixColors(0x123456, 0xABCDEF, 0), 0x123456},
        {"mix weight 255", MixColors(0x123456, 0xABCDEF, 255), 0xABCDEF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.Name;
    EXPECT_EQ(ColorChannelAverage(0x0000FF), 85);
    EXPECT_EQ(ColorChannelAverage(0x969696), 150);
}

TEST(LumoColorMath, TitleBarColoursFollowTheStepsOfBothColours) {
    auto form = vcl::Make<vcl::TForm>();
    // The step is +30 per channel for this dark background and -30 for the light foreground: 0x20
    // + 30 = 0x3E, 0xFF - 30 = 0xE1. The hover colours use half of the foreground's step, 0xFF -
    // 15 = 0xF0 for the text and 0x20 - 15 = 0x11 for the background.
    ApplyTitleBarColors(*form, 0x202020, 0xFFFFFF); // dark background, light text
    const vcl::TTitleBar& bar = form->CustomTitleBar();
    EXPECT_EQ(bar.BackgroundColor, 0x202020);
    EXPECT_EQ(bar.InactiveBackgroundColor, 0x202020);
    EXPECT_EQ(bar.ButtonBackgroundColor, 0x202020);
    EXPECT_EQ(bar.ButtonInactiveBackgroundColor, 0x202020);
    EXPECT_EQ(bar.ButtonHoverBackgroundColor, 0x111111);   // half the foreground's step (-15)
    EXPECT_EQ(bar.ButtonPressedBackgroundColor, 0x3E3E3E); // the background's step (+30)
    EXPECT_EQ(bar.ForegroundColor, 0xFFFFFF);
    EXPECT_EQ(bar.ButtonForegroundColor, 0xFFFFFF);
    EXPECT_EQ(bar.ButtonHoverForegroundColor, 0xF0F0F0);
    EXPECT_EQ(bar.InactiveForegroundColor, 0xE1E1E1);
    EXPECT_EQ(bar.ButtonInactiveForegroundColor, 0xE1E1E1);
    EXPECT_EQ(bar.ButtonPressedForegroundColor, 0xE1E1E1);
}

// A themed owner that counts its re-theming.
class ThemedOwner : public vcl::TComponent, public IFXComponent {
public:
    using TComponent::TComponent;
    void UpdateTheme(bool UpdateChildren) override {
        // A colour set asks for its owner's children to be re-themed as well.
        EXPECT_TRUE(UpdateChildren);
        ++Updates;
    }
    int Updates = 0;
};

class ColorSetOwner : public ::testing::Test {
protected:
    vcl::TOwned<ThemedOwner> Owner = vcl::Make<ThemedOwner>();
};

TEST_F(ColorSetOwner, WhichSettersReThemeTheOwner) {
    FXCompleteColorSets sets(Owner.get());
    FXColorStateSets states(Owner.get());
    FXSingleColorStateSets singles(Owner.get());
    FXColorSet resolved(Owner.get());
    struct Case {
        const char* Name;
        std::function<void()> Change;
        int Updates;
    };
    // Colour setters of the theme sets notify even for an equal value, while SetEnabled notifies
    // only on a change; the sets start disabled. The accent of a state set and the colours of a
    // resolved set stay silent, and SetLightColor reports its three values once. The cases run in
    // order on shared sets, so SetEnabled(true) has to follow SetEnabled(false).
    const Case cases[] = {
        {"plural colour, same value", [&] { sets.SetAccent(sets.GetAccent()); }, 1},
        {"plural colour", [&] { sets.SetDarkForeGround(0x123456); }, 1},
        {"interior colour", [&] { sets.SetLightBackGroundInterior(0x123456); }, 1},
        {"Enabled unchanged", [&] { sets.SetEnabled(false); }, 0},
        {"Enabled changed", [&] { sets.SetEnabled(true); }, 1},
        {"state colour, same value", [&] { states.SetDarkForeGroundPress(0); }, 1},
        {"state accent", [&] { states.SetAccent(0x123456); }, 0},
        {"single state colour", [&] { singles.SetLightHover(0x123456); }, 1},
        {"single state accent", [&] { singles.SetAccent(0x123456); }, 0},
        {"single light colours at once", [&] { singles.SetLightColor(1, 2, 3); }, 1},
        {"resolved colour", [&] { resolved.SetBackGround(0x123456); }, 0},
        {"resolved Enabled", [&] { resolved.SetEnabled(true); }, 1},
    };
    for (const Case& c : cases) {
        Owner->Updates = 0;
        c.Change();
        EXPECT_EQ(Owner->Updates, c.Updates) << c.Name;
    }
    // The arguments 1, 2, 3 are the light colours for None, Hover and Press.
    EXPECT_EQ(singles.GetColor(false, FXControlState::Press), 3);
}

TEST_F(ColorSetOwner, NobodyHearsWithoutAThemedOwnerOrWhileTheOwnerIsRead) {
    FXColorSets orphan;
    orphan.SetAccent(1); // no owner: nothing to tell
    auto plain = vcl::Make<vcl::TComponent>();
    FXColorSets unthemed(plain.get());
    unthemed.SetAccent(1);
    FXColorSets owned(Owner.get());
    // While the owner is read, values are stored without a call to UpdateTheme. Ending the reading
    // doesn't make up for them: the one update comes from the next setter.
    Owner->SetReading(true);
    owned.SetAccent(2);
    owned.SetEnabled(true);
    EXPECT_EQ(Owner->Updates, 0);
    Owner->SetReading(false);
    owned.SetAccent(3);
    EXPECT_EQ(Owner->Updates, 1);
    EXPECT_TRUE(owned.GetEnabled());
}

TEST(LumoColorSets, ConstructorValues) {
    // The flag selects the lighter backgrounds, which a complete set carries next to the plain
    // ones as its interior colours.
    const FXColorSets plain, focus(true);
    EXPECT_EQ(plain.GetAccent(), 0xD47800);
    EXPECT_EQ(plain.GetLightForeGround(), 0x1B1B1A);
    EXPECT_EQ(plain.GetDarkForeGround(), 0xFFFFFF);
    EXPECT_EQ(plain.GetLightBackGround(), 0xF3F3F3);
    EXPECT_EQ(plain.GetDarkBackGround(), 0x202020);
    EXPECT_EQ(focus.GetLightBackGround(), 0xFBFBFB);
    EXPECT_EQ(focus.GetDarkBackGround(), 0x2B2B2B);
    EXPECT_FALSE(plain.GetEnabled());
    const FXCompleteColorSets complete;
    EXPECT_EQ(complete.GetLightBackGround(), 0xF3F3F3);
    EXPECT_EQ(complete.GetLightBackGroundInterior(), 0xFBFBFB);
    EXPECT_EQ(complete.GetDarkBackGroundInterior(), 0x2B2B2B);
    EXPECT_EQ(FXColorSet().GetAccent(), 0xD47800);
    EXPECT_EQ(FXColorSet().GetBackGround(), 0);

    const FXColorStateSets states;
    // The first argument chooses dark, the second the foreground; a single set has no foreground
    // and takes just the first and the state.
    EXPECT_EQ(states.GetColor(false, false, FXControlState::None), 0x8B8B8B);
    EXPECT_EQ(states.GetColor(false, true, FXControlState::Press), 0x878787);
    EXPECT_EQ(states.GetColor(true, false, FXControlState::Hover), 0xB7B5B3);
    EXPECT_EQ(states.GetColor(true, true, FXControlState::Press), 0xCECECE);
    const FXSingleColorStateSets singles;
    EXPECT_EQ(singles.GetColor(false, FXControlState::Hover), 0x9F9F9F);
    EXPECT_EQ(singles.GetColor(true, FXControlState::Press), 0x8D8987);
    // A control's own state sets start all black and disabled.
    auto owner = vcl::Make<vcl::TComponent>();
    const FXColorStateSets ownStates(owner.get());
    const FXSingleColorStateSets ownSingles(owner.get());
    for (FXControlState s : {FXControlState::None, FXControlState::Hover, FXControlState::Press}) {
        EXPECT_EQ(ownStates.GetColor(true, true, s), 0);
        EXPECT_EQ(ownSingles.GetColor(false, s), 0);
    }
    EXPECT_EQ(ownStates.GetAccent(), 0);
    EXPECT_EQ(ownSingles.GetAccent(), 0);
}

TEST(LumoColorSets, ResolvingForATheme) {
    FXCompleteColorSets sets;
    for (bool dark : {false, true}) {
        const FXCompleteColorSet resolved(sets, dark);
        EXPECT_EQ(resolved.GetAccent(), sets.GetAccent());
        EXPECT_EQ(resolved.GetBackGround(), dark ? 0x202020 : 0xF3F3F3);
        EXPECT_EQ(resolved.GetForeGround(), dark ? 0xFFFFFF : 0x1B1B1A);
        EXPECT_EQ(resolved.GetBackGroundInterior(), dark ? 0x2B2B2B : 0xFBFBFB);
    }
    FXColorStateSets states;
    states.SetAccent(0x010203);
    const FXColorStateSet dark(states, true);
    EXPECT_EQ(dark.GetAccent(), 0x010203);
    EXPECT_EQ(dark.GetBackgroundNone(), states.GetDarkBackGroundNone());
    EXPECT_EQ(dark.GetColor(true, FXControlState::Hover), states.GetDarkForeGroundHover());
    EXPECT_EQ(dark.GetColor(false, FXControlState::Press), states.GetDarkBackGroundPress());

    FXSingleColorStateSets singles;
    FXSingleColorStateSet one(1, 2, 3);
    one.SetAccent(9);
    // LoadColors replaces the 1, 2, 3 of the constructor with the theme's state colours and leaves
    // the accent, whereas CopyFrom takes the accent as well.
    one.LoadColors(singles, true);
    EXPECT_EQ(one.GetAccent(), 9); // the accent is not loaded
    EXPECT_EQ(one.GetNone(), singles.GetDarkNone());
    EXPECT_EQ(one.GetColor(FXControlState::Press), singles.GetDarkPress());
    FXSingleColorStateSet copy;
    copy.CopyFrom(one);
    EXPECT_EQ(copy.GetAccent(), 9);
    EXPECT_EQ(copy.GetHover(), singles.GetDarkHover());
    // State 1 is Hover; a number outside the known states is ignored and raises nothing.
    copy.SetStateColor(1, 0x42);
    copy.SetStateColor(7, 0x43); // no such state: nothing changes
    EXPECT_EQ(copy.GetHover(), 0x42);
    EXPECT_EQ(copy.GetPress(), singles.GetDarkPress());
}

TEST_F(ColorSetOwner, AssignCopiesTheSameNamedProperties) {
    FXColorStateSets states;
    states.SetEnabled(true);
    states.SetAccent(0x111111);
    FXSingleColorStateSets singles(Owner.get());
    // Assign matches properties by name and skips those the destination lacks, where the point
    // classes raise. Here only Enabled and Accent match.
    singles.Assign(&states);
    EXPECT_TRUE(singles.GetEnabled());
    EXPECT_EQ(singles.GetAccent(), 0x111111);
    EXPECT_EQ(singles.GetLightNone(), 0); // no same-named colours
    EXPECT_EQ(Owner->Updates, 1);         // Enabled changed; the accent does not notify

    FXCompleteColorSet complete(FXCompleteColorSets(), true);
    FXColorSet resolved;
    resolved.Assign(&complete);
    EXPECT_EQ(resolved.GetBackGround(), 0x202020);
    EXPECT_EQ(resolved.GetForeGround(), 0xFFFFFF);

    FXCompleteColorSets from;
    from.SetEnabled(true);
    from.SetDarkBackGround(0x333333);
    FXColorSets to(Owner.get());
    Owner->Updates = 0;
    // Each copied property goes through its setter and notifies by itself; the two interior
    // colours have no counterpart in the destination and add nothing to the six.
    to.Assign(&from);
    EXPECT_TRUE(to.GetEnabled());
    EXPECT_EQ(to.GetDarkBackGround(), 0x333333);
    EXPECT_EQ(Owner->Updates, 6); // once per property: Enabled and the five colours

    auto component = vcl::Make<vcl::TComponent>();
    EXPECT_THROW(to.Assign(component.get()), rtl::EConvertError);
    EXPECT_THROW(to.Assign(nullptr), rtl::EConvertError);
}

TEST(LumoColorSets, PublishedNamesAreTheStoredFormat) {
    FXColorStateSets states;
    const vcl::TPropInfo* light = vcl::GetPropInfo(states, "LightBackgroundNone");
    const vcl::TPropInfo* dark = vcl::GetPropInfo(states, "DarkBackGroundNone");
    ASSERT_TRUE(light && dark);
    // The two names differ in the case of the g. Both spellings belong to the stored format, so
    // making them uniform would change it.
    EXPECT_EQ(light->Name, "LightBackgroundNone");
    EXPECT_EQ(dark->Name, "DarkBackGroundNone");
    EXPECT_EQ(vcl::GetPropList(states).size(), 14u);
    vcl::SetOrdProp(states, "DarkBackGroundHover", 0x445566);
    EXPECT_EQ(states.GetColor(true, false, FXControlState::Hover), 0x445566);
    EXPECT_TRUE(vcl::IsStoredProp(states, *vcl::GetPropInfo(states, "DarkForeGroundNone"))); // always stored
    FXColorSet resolved;
    // Only the published table counts here: a resolved set does have SetEnabled, yet the property
    // system does not see it.
    EXPECT_FALSE(vcl::IsPublishedProp(resolved, "Enabled"));
    EXPECT_EQ(vcl::GetPropList(FXCompleteColorSets()).size(), 8u);
    EXPECT_EQ(vcl::GetPropList(FXSingleColorStateSet()).size(), 5u);
    EXPECT_EQ(vcl::GetPropList(FXColorStateSet()).size(), 8u);
}

} // namespace
