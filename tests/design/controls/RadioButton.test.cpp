/*
 * Checks that radio buttons under one parent exclude each other, and that input, form loading,
 * layout and painting keep to that choice. The fixture builds columns of five buttons whose
 * OnCheck handlers append their tags to a shared list, so a test can compare both the checked
 * states and the exact events after each action. Mouse and keyboard input goes through Backend in
 * screen coordinates, and colours are read back from the presented form.
 */
#include "design/controls/Lumo.RadioButton.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <functional>
#include <string>
#include <vector>

using namespace Lumo;
using vcl::Bounds;

namespace {

// Gives a second set of buttons a parent other than the form. It adds no behaviour of its own.
class TGroupPanel : public FXContainerWindowsControl {
public:
    explicit TGroupPanel(vcl::TComponent* owner) : FXContainerWindowsControl(owner) {}
};

class RadioButtonTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
    }
    // Five buttons with tags 1 to 5 in a column on parent, each reporting OnCheck into Checks.
    std::vector<FXRadioButton*> Group(vcl::TWinControl* parent, int tagBase = 1) {
        std::vector<FXRadioButton*> buttons;
        for (int i = 0; i < 5; ++i) {
            auto* b = vcl::Create<FXRadioButton>(Form);
            // Rows start at 10, 50, 90, 130 and 170 with gaps of 10 pixels, so a click in the
            // middle of one cannot hit another. The column ends at x = 190, left of a panel placed
            // at 200.
            b->SetBounds(10, 10 + i * 40, 180, 30);
            b->SetTag(tagBase + i);
            b->SetParent(parent);
            b->OnCheck = [this, b](vcl::TObject* sender) {
                EXPECT_EQ(sender, b);
                Checks.push_back(int(b->Tag()));
            };
            buttons.push_back(b);
        }
        return buttons;
    }
    static std::vector<bool> States(const std::vector<FXRadioButton*>& buttons) {
        std::vector<bool> states;
        for (auto* b : buttons)
            states.push_back(b->Checked());
        return states;
    }
    // The screen point at the middle of a control of the form.
    static vcl::TPoint Middle(vcl::TControl* c) {
        // For a button of 180 x 30 this is its local point (90, 15), converted because Backend
        // takes screen points.
        return c->ClientToScreen(vcl::TPoint{c->Width() / 2, c->Height() / 2});
    }

    vcl::TForm* Form = nullptr;
    // Tags in the order in which OnCheck fired. It grows until a test clears it.
    std::vector<int> Checks;
};

} // namespace

TEST_F(RadioButtonTest, CheckingOneUnchecksItsSiblingsOnlyAndFiresOnCheckOnceOnIt) {
    auto group = Group(Form);
    auto* panel = vcl::Create<TGroupPanel>(Form);
    panel->SetBounds(200, 0, 200, 250);
    panel->SetParent(Form);
    auto other = Group(panel, 11);
    other[0]->SetChecked(true);
    Checks.clear();

    const std::vector<bool> none(5, false);
    // The steps build on each other: each one starts from the state the previous one left, so
    // their order matters. Unchecking the fifth, for example, leaves nothing checked for the space
    // key that follows.
    struct Step {
        const char* Action;
        std::function<void()> Do;
        std::vector<bool> Expected;
        std::vector<int> Fired;
    } steps[] = {
        {"code checks the third", [&] { group[2]->SetChecked(true); }, {0, 0, 1, 0, 0}, {3}},
        {"checking it again", [&] { group[2]->SetChecked(true); }, {0, 0, 1, 0, 0}, {}},
        {"a click on the fifth", [&] { Backend->Click(Middle(group[4])); }, {0, 0, 0, 0, 1}, {5}},
        {"a click on the checked fifth", [&] { Backend->Click(Middle(group[4])); }, {0, 0, 0, 0, 1}, {}},
        {"code unchecks the fifth", [&] { group[4]->SetChecked(false); }, none, {}},
        {"space on the focused first",
         [&] {
             group[0]->SetFocus();
             Backend->Char(" ");
         },
         {1, 0, 0, 0, 0},
         {1}},
        {"space on the checked first", [&] { Backend->Char(" "); }, {1, 0, 0, 0, 0}, {}},
        {"enter on the focused second",
         [&] {
             group[1]->SetFocus();
             Backend->Char("\r");
         },
         {0, 1, 0, 0, 0},
         {2}},
        {"another key", [&] { Backend->Char("x"); }, {0, 1, 0, 0, 0}, {}},
    };
    for (const Step& s : steps) {
        // Cleared so that Fired covers this step alone. A sibling that loses its check must not
        // report: the click on the fifth expects {5}, although the third changes too.
        Checks.clear();
        s.Do();
        EXPECT_EQ(States(group), s.Expected) << s.Action;
        EXPECT_EQ(Checks, s.Fired) << s.Action;
        // The group under the other parent keeps its own choice.
        EXPECT_EQ(States(other), (std::vector<bool>{1, 0, 0, 0, 0})) << s.Action;
    }

    // A disabled button does not take a click.
    group[3]->SetEnabled(false);
    Backend->Click(Middle(group[3]));
    EXPECT_FALSE(group[3]->Checked());
}

TEST_F(RadioButtonTest, CheckedTagIsTheFirstCheckedSiblingsElseMinusOne) {
    auto group = Group(Form);
    // The form owns this button but is not its parent. Its check therefore must not count for the
    // group, which still has to answer -1 below.
    auto* orphan = vcl::Create<FXRadioButton>(Form);
    orphan->SetTag(42);
    orphan->SetChecked(true);
    EXPECT_EQ(orphan->GetCheckedTag(), 42) << "no parent";

    for (auto* b : group)
        EXPECT_EQ(b->GetCheckedTag(), -1) << "none checked";
    group[3]->SetChecked(true);
    for (auto* b : group)
        EXPECT_EQ(b->GetCheckedTag(), 4);
    group[3]->SetChecked(false);
    EXPECT_EQ(group[1]->GetCheckedTag(), -1) << "unchecked again";
    EXPECT_EQ(orphan->GetCheckedTag(), 42) << "no parent: the own tag";
}

TEST_F(RadioButtonTest, CheckedFromAFormIsKeptWithoutOnCheck) {
    FXRadioButton* read = nullptr;
    vcl::ReadComponent(Form, [&] {
        read = vcl::Create<FXRadioButton>(Form);
        read->SetParent(Form);
        // The handler is attached before the check is set, so a call during reading would be
        // recorded. Only the presence of an entry matters, not the 0.
        read->OnCheck = [this](vcl::TObject*) { Checks.push_back(0); };
        read->SetChecked(true);
    });
    EXPECT_TRUE(read->Checked());
    EXPECT_TRUE(Checks.empty());
}

TEST_F(RadioButtonTest, LayoutsKeepTheGlyphTheImageAndTheTextApart) {
    auto* b = vcl::Create<FXRadioButton>(Form);
    b->SetBounds(0, 0, 200, 120);
    b->SetParent(Form);
    b->Image()->SetEnabled(true);
    struct Case {
        FXDrawLayout Layout;
        bool Beside; // glyph beside the text (else above or below it)
    } cases[] = {
        {FXDrawLayout::Left, true},
        {FXDrawLayout::Right, true},
        {FXDrawLayout::Top, false},
        {FXDrawLayout::Bottom, false},
    };
    for (const Case& c : cases) {
        b->SetLayout(c.Layout);
        const vcl::TRect icon = b->IconRect(), text = b->TextRect(), image = b->ImageRect();
        const std::string name = std::to_string(int(c.Layout));
        // An empty rectangle intersects nothing, so without these three checks the overlap tests
        // below could pass on parts that are not laid out at all.
        EXPECT_FALSE(icon.IsEmpty()) << name;
        EXPECT_FALSE(text.IsEmpty()) << name;
        EXPECT_FALSE(image.IsEmpty()) << name;
        EXPECT_TRUE(vcl::IntersectRect(icon, text).IsEmpty()) << name;
        EXPECT_TRUE(vcl::IntersectRect(image, text).IsEmpty()) << name;
        EXPECT_TRUE(vcl::IntersectRect(image, icon).IsEmpty()) << name;
        if (!c.Beside) {
            // A square glyph centred horizontally.
            EXPECT_EQ(icon.Width(), icon.Height()) << name;
            // Integer division rounds the margin down: a glyph 20 wide starts at 90, one 21 wide
            // at 89.
            EXPECT_EQ(icon.Left, (200 - icon.Width()) / 2) << name;
        }
    }
}

TEST_F(RadioButtonTest, ACheckedButtonShowsTheDiscWithItsBulletInEveryState) {
    constexpr vcl::TColor Accent = 0x804000, Back = 0xFFFFFF;
    Form->SetColor(Back);
    auto* b = vcl::Create<FXRadioButton>(Form);
    b->SetBounds(0, 0, 180, 30);
    b->CustomColors()->SetAccent(Accent);
    // The bullet is expected in this colour, which is also the form's. A white middle pixel alone
    // would therefore not prove that a disc is drawn, hence the count of disc pixels on both
    // sides.
    b->CustomColors()->SetLightBackGround(Back);
    b->CustomColors()->SetEnabled(true);
    b->SetParent(Form);
    b->SetChecked(true);
    // The button sits at (0, 0), so its own coordinates can be used directly as form coordinates
    // when pixels are read.
    const vcl::TRect icon = b->IconRect();
    const int cx = (icon.Left + icon.Right) / 2, cy = (icon.Top + icon.Bottom) / 2;
    const auto pixel = [&](int x) {
        App->ProcessMessages();
        return Form->PresentedPixel(x, cy) & 0xFFFFFF;
    };
    // The states follow one another on the same point: the pointer moves in, then the button goes
    // down and stays down until the MouseUp after the loop.
    struct Case {
        const char* State;
        std::function<void()> Enter;
        vcl::TColor Disc;
    } cases[] = {
        {"none", [] {}, Accent},
        {"hover",
         [&] {
             Backend->MouseMove(b->ClientToScreen(vcl::TPoint{cx, cy}));
         },
         ShiftColorChannels(Accent, 25)},
        {"press",
         [&] {
             Backend->MouseDown(b->ClientToScreen(vcl::TPoint{cx, cy}));
         },
         ShiftColorChannels(Accent, -25)},
    };
    for (const Case& c : cases) {
        c.Enter();
        // Across the middle: disc, bullet, disc.
        EXPECT_EQ(pixel(cx), vcl::ColorToRGB(Back)) << c.State << ": the bullet in the middle";
        // Each matching pixel adds 1 to its side. Blended pixels at an edge match neither colour,
        // so a minimum of 2 is asked for instead of an exact width.
        int left = 0, right = 0;
        for (int x = icon.Left; x < cx; ++x)
            left += pixel(x) == static_cast<uint32_t>(vcl::ColorToRGB(c.Disc));
        for (int x = cx + 1; x < icon.Right; ++x)
            right += pixel(x) == static_cast<uint32_t>(vcl::ColorToRGB(c.Disc));
        EXPECT_GE(left, 2) << c.State << ": the disc around the bullet";
        EXPECT_GE(right, 2) << c.State << ": the disc around the bullet";
    }
    Backend->MouseUp(b->ClientToScreen(vcl::TPoint{cx, cy}));
}
