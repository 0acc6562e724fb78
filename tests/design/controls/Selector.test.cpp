/*
 * Drives a selector on a shown form through code calls, keys and clicks, and checks its selection,
 * its two events and the place of its indicator. The fixture builds the selector and counts both
 * events; Segment supplies click points, while Slide and WaitForTheSlide reach the selector's
 * animation, so a test can look at the indicator before and after it moves. The tables run as
 * sequences, in which a row starts from the selection the row before it left.
 */
#include "design/controls/Lumo.Selector.h"
#include "design/core/Lumo.Animation.Component.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Messages.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <functional>
#include <string>
#include <vector>

using namespace Lumo;

namespace {

class SelectorTest : public FrameworkTest {
protected:
    // A shown selector 300 wide at (0, 0) of the form with the items "A", "B", "C" (100 each),
    // counting its events.
    void SetUp() override {
        FrameworkTest::SetUp();
        Form = ShowForm();
        Selector = vcl::Create<FXSelector>(Form);
        Selector->SetBounds(0, 0, 300, 30);
        Selector->SetParent(Form);
        SetItems({"A", "B", "C"});
        // The handlers are attached after the items are filled in, so nothing done during setup
        // reaches the counters.
        Selector->OnChange = [this](vcl::TObject*) { ++Changes; };
        Selector->OnChangeValue = [this](vcl::TObject*) { ++ValueChanges; };
    }
    void SetItems(std::initializer_list<std::string> items) {
        // The list is gone when this helper returns, so the tests rely on the selector copying the
        // strings.
        vcl::TStringList list(items);
        Selector->SetItems(&list);
    }
    // The screen point at the middle of segment i.
    vcl::TPoint Segment(int i) {
        // For i = 2 the rectangle 200..300 by 0..30 gives the client point (250, 15). An index
        // without a segment makes at() throw.
        const vcl::TRect r = Selector->ItemRects().at(size_t(i));
        return Selector->ClientToScreen(vcl::TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // Searches the selector's owned components by type, and throws if there is no animation, so a
    // caller does not get a null pointer. The selector keeps ownership.
    FXIntAnim& Slide() {
        for (int i = 0; i < Selector->ComponentCount(); ++i)
            if (auto* anim = dynamic_cast<FXIntAnim*>(Selector->Components(i)))
                return *anim;
        throw std::logic_error("no animation");
    }
    void WaitForTheSlide() {
        rtl::MainThreadWaitUntil([this] { return Slide().Status() == FXTaskStatus::Stopped; });
    }

    vcl::TForm* Form = nullptr;
    FXSelector* Selector = nullptr;
    int Changes = 0;
    int ValueChanges = 0;
};

} // namespace

TEST_F(SelectorTest, SelectionIsKeptInRangeAndReportsCodeAndUserChangesApart) {
    Selector->SetAnimation(false);
    Selector->SetFocus();
    // The valid indexes here are -1 to 2, and any other is ignored rather than clamped: 3 leaves 0
    // selected, not 2. A key that cannot move further still raises OnChange, but a click on the
    // selected segment raises neither event.
    struct Step {
        const char* Action;
        std::function<void()> Do;
        int Selected;
        int ValueChanges; // OnChangeValue
        int Changes;      // OnChange
    } steps[] = {
        {"the item count", [&] { Selector->SetSelectedItem(3); }, 0, 0, 0},
        {"beyond the count", [&] { Selector->SetSelectedItem(7); }, 0, 0, 0},
        {"-2", [&] { Selector->SetSelectedItem(-2); }, 0, 0, 0},
        {"the same", [&] { Selector->SetSelectedItem(0); }, 0, 0, 0},
        {"-1 by code", [&] { Selector->SetSelectedItem(-1); }, -1, 1, 0},
        {"the last by code", [&] { Selector->SetSelectedItem(2); }, 2, 1, 0},
        {"Right on the last", [&] { Backend->PressKey(vcl::VK_RIGHT); }, 2, 0, 1},
        {"Left", [&] { Backend->PressKey(vcl::VK_LEFT); }, 1, 1, 1},
        {"-", [&] { Backend->Char("-"); }, 0, 1, 1},
        {"- on the first", [&] { Backend->Char("-"); }, 0, 0, 1},
        {"Left on the first", [&] { Backend->PressKey(vcl::VK_LEFT); }, 0, 0, 1},
        {"+", [&] { Backend->Char("+"); }, 1, 1, 1},
        {"=", [&] { Backend->Char("="); }, 2, 1, 1},
        {"a click on the selected segment", [&] { Backend->Click(Segment(2)); }, 2, 0, 0},
        {"a click on another segment", [&] { Backend->Click(Segment(0)); }, 0, 1, 1},
    };
    for (const Step& s : steps) {
        Changes = ValueChanges = 0;
        s.Do();
        EXPECT_EQ(Selector->SelectedItem(), s.Selected) << s.Action;
        EXPECT_EQ(ValueChanges, s.ValueChanges) << s.Action;
        EXPECT_EQ(Changes, s.Changes) << s.Action;
        EXPECT_TRUE(Selector->Focused()) << "arrows stay with the selector: " << s.Action;
    }
}

TEST_F(SelectorTest, TheIndicatorSlidesBetweenSegmentsAndJumpsFromNone) {
    ASSERT_EQ(Selector->DrawPosition(), 0);
    Selector->SetSelectedItem(2);
    EXPECT_EQ(Selector->DrawPosition(), 0) << "the slide starts where the indicator is";
    WaitForTheSlide();
    EXPECT_EQ(Selector->DrawPosition(), 200);
    EXPECT_EQ(Selector->IndicatorRect(), vcl::Rect(200, 0, 300, 30));

    Selector->SetSelectedItem(-1);
    EXPECT_EQ(Selector->DrawPosition(), -1) << "no indicator";
    EXPECT_TRUE(Selector->IndicatorRect().IsEmpty());
    // Without an indicator there is no place to slide from, so it stands at 1 x 100 at once and
    // the animation stays stopped.
    Selector->SetSelectedItem(1);
    EXPECT_EQ(Selector->DrawPosition(), 100) << "from none it jumps";
    EXPECT_EQ(Slide().Status(), FXTaskStatus::Stopped);

    Selector->SetAnimation(false);
    Selector->SetSelectedItem(0);
    EXPECT_EQ(Selector->DrawPosition(), 0) << "without animation it jumps";
}

TEST_F(SelectorTest, ItemsRelayoutTheSegmentsAndAFormMayStoreTheSelectionFirst) {
    Selector->SetAnimation(false);
    Selector->SetSelectedItem(2);
    ValueChanges = 0;
    // ValueChanges is a running total in this table. Four items are 300 / 4 = 75 wide, so item 2
    // stands at 150; two items are 150 wide, so item 1 stands at 150 too. Refilling an emptied
    // list keeps -1 and adds no event.
    struct Case {
        std::vector<std::string> Items;
        int ItemWidth;
        int SelectedItem;
        int DrawPosition;
        int ValueChanges;
    } cases[] = {
        {{"A", "B", "C", "D"}, 75, 2, 150, 0},
        {{"A", "B"}, 150, 1, 150, 1}, // shrunk below the selection: the last item
        {{}, 0, -1, -1, 2},           // no items: no selection
        {{"A", "B", "C"}, 100, -1, -1, 2},
    };
    for (const Case& c : cases) {
        vcl::TStringList list;
        for (const std::string& item : c.Items)
            list.Add(item);
        Selector->SetItems(&list);
        Selector->Redraw();
        const std::string name = std::to_string(c.Items.size()) + " items";
        EXPECT_EQ(Selector->ItemRects().size(), c.Items.size()) << name;
        EXPECT_EQ(Selector->ItemWidth(), c.ItemWidth) << name;
        EXPECT_EQ(Selector->SelectedItem(), c.SelectedItem) << name;
        EXPECT_EQ(Selector->DrawPosition(), c.DrawPosition) << name;
        EXPECT_EQ(ValueChanges, c.ValueChanges) << name;
        EXPECT_EQ(Selector->Items()->Text(), list.Text()) << "a copy: " << name;
    }

    // The list's own changes keep the selection inside it too.
    Selector->SetSelectedItem(2);
    Selector->Items()->SetText("A\nB");
    EXPECT_EQ(Selector->SelectedItem(), 1);
    EXPECT_EQ(Selector->DrawPosition(), 150);
    Selector->Items()->SetText("A\nB\nC");

    // The list's own changes relayout too.
    Selector->Items()->Add("D");
    EXPECT_EQ(Selector->ItemWidth(), 75);

    ValueChanges = 0;
    FXSelector* read = nullptr;
    // While the form is being read, index 4 is accepted although the list is still empty. The five
    // items are then 250 / 5 = 50 wide, which puts the indicator at 4 x 50 = 200.
    vcl::ReadComponent(Form, [&] {
        read = vcl::Create<FXSelector>(Form);
        read->SetParent(Form);
        read->SetBounds(0, 40, 250, 30);
        read->OnChangeValue = [this](vcl::TObject*) { ++ValueChanges; };
        read->SetSelectedItem(4); // stored before Items
        vcl::TStringList five{"1", "2", "3", "4", "5"};
        read->SetItems(&five);
    });
    EXPECT_EQ(read->SelectedItem(), 4);
    EXPECT_EQ(read->DrawPosition(), 200);
    EXPECT_EQ(ValueChanges, 0);
}
