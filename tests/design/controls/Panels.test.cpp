/*
 * Checks panel colours, the accent bar and what panels pass on to their children. Colours are read
 * both from properties and from drawn pixels. A probe child records its parent's colour when the
 * theme reaches it and the messages that arrive, which makes the order of recolouring visible.
 * FXPanel takes the theme's colour before its children are told, while FXPanelBase passes the call
 * on but keeps its own colour.
 */
#include "design/controls/Lumo.Panels.h"
#include "tests/design/controls/ThemedFixture.h"

#include <string>
#include <vector>

using namespace Lumo;

namespace {

// Colours are $BBGGRR: the low byte is red.
constexpr vcl::TColor Red = 0x0000FF, Blue = 0xFF0000;

// A themed child that records its parent's colour when the theme reaches it, and the design
// system's messages it receives.
class TThemedChild : public vcl::TCustomControl, public IFXComponent {
public:
    using vcl::TCustomControl::TCustomControl;
    std::vector<vcl::TColor> ParentColorSeen;
    std::vector<uint32_t> Received;
    void UpdateTheme(bool) override { ParentColorSeen.push_back(Parent()->Color()); }
    void WndProc(vcl::TMessage& message) override {
        // The filter is wider than the range a panel forwards, so a message wrongly sent on at
        // either end, 1535 or 2037, would be recorded too.
        if (message.Msg >= 1500 && message.Msg <= 2100)
            Received.push_back(message.Msg);
        vcl::TCustomControl::WndProc(message);
    }
};

class PanelsTest : public ThemedControlTest {
protected:
    // Form owns every control made here, whatever its parent, so the tests delete nothing.
    template <class T> T* Add(vcl::TWinControl* parent, vcl::TRect r) {
        auto* c = vcl::Create<T>(Form);
        c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        c->SetParent(parent);
        return c;
    }
};

} // namespace

TEST_F(PanelsTest, BackgroundColorFromCodeStopsFollowingTheParentAndTakesTheThemeColourAtOnce) {
    Form->SetColor(Red);
    auto* panel = Add<FXPanel>(Form, vcl::Bounds(10, 10, 100, 80));
    panel->SetParentColor(true);
    ASSERT_EQ(panel->Color(), Red);
    // (60, 50) is the panel's centre in form coordinates: 10 + 100 / 2 and 10 + 80 / 2.
    EXPECT_EQ(Pixel(60, 50), Opaque(Red)) << "the panel shows its parent's colour";

    const FXCompleteColorSet& system = Theme().SystemColor;
    // With equal colours the two cases below could not be told apart.
    ASSERT_NE(system.GetBackGround(), system.GetBackGroundInterior());
    struct Case {
        FXBackgroundColor Value;
        vcl::TColor Expected;
    } cases[] = {{FXBackgroundColor::Content, system.GetBackGroundInterior()},
                 {FXBackgroundColor::Background, system.GetBackGround()}};
    for (const Case& c : cases) {
        panel->SetBackgroundColor(c.Value);
        EXPECT_FALSE(panel->ParentColor());
        EXPECT_EQ(panel->Color(), c.Expected);
        EXPECT_EQ(panel->Background(), c.Expected);
        EXPECT_EQ(Pixel(60, 50), Opaque(c.Expected));
    }
    Form->SetColor(Blue);
    EXPECT_EQ(panel->Color(), system.GetBackGround()) << "no longer follows the parent";
}

TEST_F(PanelsTest, AccentBarIsDrawnAtTheLeftEdgeInTheAccentColour) {
    auto* panel = Add<FXPanel>(Form, vcl::Bounds(0, 0, 100, 80));
    panel->SetAccentLine(true);
    const vcl::TColor accent = panel->DrawColors().GetAccent(), back = panel->Color();
    ASSERT_NE(accent, back);
    // The points lie on both sides of each edge: the bar is found between x 8 and 19 and between y
    // 8 and 72, so it keeps off the panel's top and bottom. x 25 is outside it until the width
    // grows to 20.
    struct Case {
        const char* Where;
        int X, Y;
        vcl::TColor Expected;
    } cases[] = {
        {"inside the bar", 14, 40, accent}, {"left of the bar", 8, 40, back},
        {"right of the bar", 19, 40, back}, {"above the bar", 14, 8, back},
        {"below the bar", 14, 72, back},    {"inside, near its top", 14, 13, accent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.X, c.Y), Opaque(c.Expected)) << c.Where;

    panel->SetAccentLineWidth(20);
    EXPECT_EQ(Pixel(25, 40), Opaque(accent)) << "a wider bar";
    panel->SetAccentLine(false);
    EXPECT_EQ(Pixel(14, 40), Opaque(back)) << "switched off";
}

TEST_F(PanelsTest, ThemeChangeRecoloursAnFXPanelBeforeItsChildrenButNotAPanelBase) {
    struct Case {
        const char* What;
        bool Themed;
    } cases[] = {{"FXPanel", true}, {"FXPanelBase", false}};
    for (const Case& c : cases) {
        vcl::TPanel* panel = c.Themed
                                 ? static_cast<vcl::TPanel*>(Add<FXPanel>(Form, vcl::Bounds(0, 0, 100, 80)))
                                 : Add<FXPanelBase>(Form, vcl::Bounds(0, 0, 100, 80));
        panel->SetColor(Red);
        auto* first = Add<TThemedChild>(panel, vcl::Bounds(0, 0, 10, 10));
        auto* second = Add<TThemedChild>(panel, vcl::Bounds(20, 0, 10, 10));
        Theme().SystemColor.SetBackGround(Blue);

        dynamic_cast<IFXComponent*>(panel)->UpdateTheme(true);
        const vcl::TColor expected = c.Themed ? Blue : Red;
        EXPECT_EQ(panel->Color(), expected) << c.What;
        // One entry per child: neither adding the child nor setting the theme's colour called it,
        // and Blue under FXPanel shows that the panel had changed before the child was told.
        EXPECT_EQ(first->ParentColorSeen, std::vector<vcl::TColor>{expected}) << c.What;
        EXPECT_EQ(second->ParentColorSeen, std::vector<vcl::TColor>{expected}) << c.What;

        dynamic_cast<IFXComponent*>(panel)->UpdateTheme(false);
        EXPECT_EQ(first->ParentColorSeen.size(), 1u) << c.What << ": children only when asked";
        // Both panels use the same place on the form, so the first is hidden before the second is
        // made.
        panel->Hide();
    }
}

TEST_F(PanelsTest, DesignSystemMessagesGoOnToTheChildren) {
    auto* panel = Add<FXPanelBase>(Form, vcl::Bounds(0, 0, 100, 80));
    auto* child = Add<TThemedChild>(panel, vcl::Bounds(0, 0, 10, 10));
    // 1536 and 2036 are still passed on, while 1535 and 2037 just outside them stay with the
    // panel.
    for (uint32_t msg : {1535u, 1536u, 1600u, 2036u, 2037u})
        panel->Perform(msg);
    EXPECT_EQ(child->Received, (std::vector<uint32_t>{1536, 1600, 2036}));
}
