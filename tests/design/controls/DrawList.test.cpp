#include "design/controls/Lumo.Lists.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/design/controls/ThemedFixture.h"

#include <chrono>
#include <functional>
#include <thread>

using namespace Lumo;
using vcl::TRect;

namespace {

constexpr int RowHeight = 20;

// A list of rows (or of a grid with Columns items per row) whose rectangles are computed, as a
// linear layout would place them; Stored keeps them in the list instead.
class TRowList : public FXDrawList {
public:
    explicit TRowList(vcl::TComponent* owner) : FXDrawList(owner) {}
    TRect GetItemRect(int Index) override {
        if (Stored)
            return FXDrawList::GetItemRect(Index);
        return vcl::Bounds((Index % Columns) * ItemWidth, (Index / Columns) * RowHeight, ItemWidth,
                           RowHeight);
    }
    void Layout(int columns, int itemWidth) {
        Columns = columns;
        ItemWidth = itemWidth;
        FSelectLineItemCount = columns;
        RecalculateLayout();
        RedrawIfReady();
    }
    void Store(int Index, const TRect& Rect) { SetItemRect(Index, Rect); }
    using FXDrawList::GetClientRect;
    using FXDrawList::OnDrawItem;
    using FXDrawList::RecalculateLayout;

    int Columns = 1;
    int ItemWidth = 150;
    bool Stored = false;
};

// A 200 x 150 list at (10, 10) of a shown form at (100, 100), under a light theme; wheel scrolling
// without animation unless a test turns it on.
class DrawListTest : public ThemedControlTest {
protected:
    void SetUp() override {
        ThemedControlTest::SetUp();
        Theme().SetDarkThemeMode(FXDarkSetting::ForceLight);
        List = vcl::Create<TRowList>(Form);
        List->SetBounds(10, 10, 200, 150);
        List->SetParent(Form);
        List->SetScrollAnimation(false);
        List->OnItemSelect = [this](vcl::TObject*) { ++Selects; };
        List->OnItemHover = [this](vcl::TObject*) { ++Hovers; };
        App->ProcessMessages();
    }
    vcl::backend::TOffscreenBackend& Backend() {
        return dynamic_cast<vcl::backend::TOffscreenBackend&>(vcl::backend::CurrentBackend());
    }
    // The screen point of a list point.
    static vcl::TPoint At(int x, int y) { return {100 + 10 + x, 100 + 10 + y}; }
    void Count(int n) {
        List->SetItemCount(n);
        App->ProcessMessages();
    }
    void Key(uint16_t key, vcl::TShiftState shift = {}) {
        Backend().PressKey(key, shift);
        App->ProcessMessages();
    }
    uint32_t ListPixel(int x, int y) { return Pixel(10 + x, 10 + y); }

    TRowList* List = nullptr;
    int Selects = 0;
    int Hovers = 0;
};

} // namespace

// ---- layout and scroll range ----

TEST_F(DrawListTest, ScrollRangeFollowsTheOverflowAndClosesWhenNothingOverflows) {
    EXPECT_EQ(List->ItemCount(), 0);
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_EQ(List->GetClientRect(), TRect(0, 0, 188, 138)); // the bars' room is kept
    struct Step {
        const char* Name;
        std::function<void()> Do;
        int64_t VertMax, HorzMax, VertPosition;
        bool VertShown, HorzShown;
    } steps[] = {
        {"five rows fit", [&] { Count(5); }, 0, 0, 0, false, false},
        // 2000 pixels of rows in a 150-pixel list, plus the extra room of 100.
        {"a hundred rows overflow", [&] { Count(100); }, 1950, 0, 0, true, false},
        {"scrolled down", [&] { List->VertScrollBar()->SetPosition(500); }, 1950, 0, 500, true, false},
        {"wide items overflow sideways", [&] { List->Layout(1, 300); }, 1950, 200, 500, true, true},
        {"content that fits closes the range and scrolls back", [&] { List->Layout(1, 150), Count(3); }, 0, 0,
         0, false, false},
        {"without scroll bars", [&] { List->SetShowScrollbars(false), Count(100); }, 1950, 0, 0, false,
         false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Do();
        EXPECT_EQ(List->VertScrollBar()->Max(), s.VertMax);
        EXPECT_EQ(List->HorzScrollBar()->Max(), s.HorzMax);
        EXPECT_EQ(List->VertScrollBar()->Position(), s.VertPosition);
        EXPECT_EQ(List->VertScrollBar()->Visible(), s.VertShown);
        EXPECT_EQ(List->HorzScrollBar()->Visible(), s.HorzShown);
    }
    EXPECT_EQ(List->GetClientRect(), TRect(0, 0, 200, 150));
}

TEST_F(DrawListTest, PaintingListsOnlyTheItemsInViewAndHiddenItemsNeverCount) {
    Count(1000);
    List->VertScrollBar()->SetPosition(30);
    App->ProcessMessages();
    // Rows 1 (cut at the top) to 8 (cut at the bottom) meet the 138-pixel client area.
    ASSERT_EQ(List->VisibleItems().size(), 8u);
    EXPECT_EQ(List->VisibleItems().front().Index, 1);
    EXPECT_EQ(List->VisibleItems().front().Rect, TRect(0, -10, 150, 10));
    EXPECT_EQ(List->VisibleItems().back().Index, 8);

    List->SetVisibility({2, 3}, false, false);
    List->Redraw();
    EXPECT_EQ(List->VisibleItems().size(), 6u);
    EXPECT_FALSE(List->GetItemVisible(2));
    List->SetVisibility({}, true, true);
    EXPECT_TRUE(List->GetItemVisible(2));

    // Hidden items do not count for the range.
    std::vector<int> all;
    for (int i = 5; i < 1000; ++i)
        all.push_back(i);
    List->SetVisibility(all, false, false);
    List->RecalculateLayout();
    EXPECT_EQ(List->VertScrollBar()->Max(), 0);
}

TEST_F(DrawListTest, StoredRectanglesPlaceItemsForListsThatDoNotComputeThem) {
    List->Stored = true;
    Count(3);
    List->Store(0, vcl::Bounds(0, 0, 100, 20));
    List->Store(1, vcl::Bounds(0, 300, 100, 20));
    List->Store(5, vcl::Bounds(0, 900, 100, 20)); // outside the count: ignored
    List->RecalculateLayout();
    EXPECT_EQ(List->GetItemRect(1), vcl::Bounds(0, 300, 100, 20));
    EXPECT_EQ(List->GetItemRect(2), TRect());
    EXPECT_EQ(List->VertScrollBar()->Max(), 320 - 150 + 100);
}

// ---- item count and selection ----

TEST_F(DrawListTest, ItemCountChangesKeepTheSelectionValid) {
    struct Step {
        const char* Name;
        std::function<void()> Do;
        int Count, ItemIndex, Selects;
        std::vector<int> Selected;
    } steps[] = {
        {"a hundred items, item 50 current", [&] { Count(100), List->SetItemIndex(50); }, 100, 50, 0, {50}},
        {"the same count changes nothing", [&] { Count(100); }, 100, 50, 0, {50}},
        {"fewer items drop the current item", [&] { Count(10); }, 10, -1, 1, {}},
        {"flags without a current item",
         [&] { List->SetItemSelected(2, true), List->SetItemSelected(8, true); },
         10,
         -1,
         1,
         {2, 8}},
        {"removing items keeps the flags of those that remain", [&] { Count(5); }, 5, -1, 1, {2}},
        {"a negative count is no items", [&] { Count(-3); }, 0, -1, 1, {}},
        {"index beyond the count is ignored", [&] { Count(4), List->SetItemIndex(4); }, 4, -1, 1, {}},
        {"index below -1 is ignored", [&] { List->SetItemIndex(-2); }, 4, -1, 1, {}},
        {"hiding the current item clears it",
         [&] { List->SetItemIndex(3), List->SetItemVisible(3, false); },
         4,
         -1,
         1,
         {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Do();
        EXPECT_EQ(List->ItemCount(), s.Count);
        EXPECT_EQ(List->ItemIndex(), s.ItemIndex);
        EXPECT_EQ(Selects, s.Selects);
        EXPECT_EQ(List->GetSelectedItems(), s.Selected);
        EXPECT_EQ(List->SelectedItemCount(), int(s.Selected.size()));
    }
}

TEST_F(DrawListTest, HoverFollowsTheRowsUnderTheMouseAndForgetsRemovedItems) {
    Count(100);
    List->VertScrollBar()->SetPosition(30);
    App->ProcessMessages();
    struct Case {
        int X, Y;
        int Hover;
        vcl::TPoint Local;
    } cases[] = {
        {5, 0, 1, {5, 10}}, // row 1 shows its lower half at the top
        {5, 9, 1, {5, 19}}, // its last line
        {5, 10, 2, {5, 0}}, // row 2's first line
        {149, 95, 6, {149, 5}},
        {170, 50, -1, {149, 5}},  // beside the rows: no item, the last position stays
        {100, 145, 8, {100, 15}}, // row 8 shows below the client area: the horizontal bar is hidden
    };
    int hovers = 0;
    int previous = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Y);
        Backend().MouseMove(At(c.X, c.Y));
        App->ProcessMessages();
        EXPECT_EQ(List->ItemIndexHover(), c.Hover);
        EXPECT_EQ(List->ItemHoverLocalPosition(), c.Local);
        if (c.Hover != -1 && c.Hover != previous)
            ++hovers;
        previous = c.Hover;
        EXPECT_EQ(Hovers, hovers);
    }
    Backend().MouseMove(At(5, 15));
    App->ProcessMessages();
    ASSERT_EQ(List->ItemIndexHover(), 2);
    // Fewer items: the hover ends with an event and goes to the row now under the resting pointer
    // (the list scrolled back to the top), and a move over a gone row finds nothing.
    const int before = Hovers;
    Count(2);
    EXPECT_EQ(List->ItemIndexHover(), 0);
    EXPECT_EQ(Hovers, before + 2);
    Backend().MouseMove(At(5, 100));
    App->ProcessMessages();
    EXPECT_EQ(List->ItemIndexHover(), -1);
    // Leaving the list ends the hover.
    Backend().MouseMove(At(5, 5));
    App->ProcessMessages();
    EXPECT_EQ(List->ItemIndexHover(), 0);
    Backend().MouseMove({50, 50});
    App->ProcessMessages();
    EXPECT_EQ(List->ItemIndexHover(), -1);
}

// A press acts on the row under it: the wheel moves rows under a resting pointer, and a window
// manager's grab may end the hover without the pointer moving.
TEST_F(DrawListTest, APressActsOnTheRowUnderItWhateverHoverTheLastMoveLeft) {
    Count(100);
    List->SetFocus();
    const vcl::TPoint resting = At(5, 50);
    Backend().MouseMove(resting);
    App->ProcessMessages();
    ASSERT_EQ(List->ItemIndexHover(), 2);
    const auto rowUnderPointer = [&] { return int(List->VertScrollBar()->Position() + 50) / RowHeight; };
    int64_t notch = 0; // pixels of one notch, measured without animation
    struct TScroll {
        const char* Name;
        std::function<void()> Scroll;
    } scrolls[] = {
        {"wheel",
         [&] {
             const int64_t before = List->VertScrollBar()->Position();
             Backend().Wheel(resting, -120);
             notch = List->VertScrollBar()->Position() - before;
         }},
        {"animated wheel",
         [&] {
             List->SetScrollAnimation(true);
             const int64_t target = List->VertScrollBar()->Position() + notch;
             Backend().Wheel(resting, -120);
             EXPECT_TRUE(
                 rtl::MainLoop::RunUntil([&] { return List->VertScrollBar()->Position() == target; }, 5000));
             List->SetScrollAnimation(false);
         }},
        {"key", [&] { Key(vcl::VK_END); }},
        {"grab ends the hover", [&] { vcl::WindowHostOf(*Form).HostMouseLeave(); }},
    };
    for (const TScroll& s : scrolls) {
        SCOPED_TRACE(s.Name);
        const int64_t before = List->VertScrollBar()->Position();
        s.Scroll();
        App->ProcessMessages();
        if (std::string(s.Name) != "grab ends the hover") {
            EXPECT_NE(List->VertScrollBar()->Position(), before);
            EXPECT_EQ(List->ItemIndexHover(), rowUnderPointer()) << "the hover did not follow the rows";
        }
        Backend().MouseDown(resting);
        Backend().MouseUp(resting);
        App->ProcessMessages();
        EXPECT_EQ(List->ItemIndex(), rowUnderPointer());
        EXPECT_EQ(List->ItemIndexHover(), rowUnderPointer());
    }
}

TEST_F(DrawListTest, MouseSelectionWithCtrlAndShift) {
    Count(10);
    List->SetMultiSelect(true);
    const auto click = [&](int row, vcl::TShiftState shift) {
        Backend().MouseMove(At(5, row * RowHeight + 5), shift);
        Backend().MouseDown(At(5, row * RowHeight + 5), vcl::mbLeft, shift);
        Backend().MouseUp(At(5, row * RowHeight + 5), vcl::mbLeft, shift);
        App->ProcessMessages();
    };
    const vcl::TShiftState none{}, ctrl{vcl::ssCtrl}, shift{vcl::ssShift};
    struct Step {
        const char* Name;
        int Row;
        vcl::TShiftState Shift;
        int ItemIndex;
        std::vector<int> Selected;
        int Selects;
    } steps[] = {
        {"shift-click without a current item is a plain click", 2, shift, 2, {2}, 1},
        {"ctrl-click adds", 4, ctrl, 4, {2, 4}, 2},
        {"ctrl-click on a selected item deselects it but keeps it current", 4, ctrl, 4, {2}, 3},
        {"shift-click selects the range up to it", 6, shift, 6, {2, 4, 5, 6}, 4},
        {"shift-click on the current item does nothing", 6, shift, 6, {2, 4, 5, 6}, 4},
        {"a plain click selects one", 1, none, 1, {1}, 5},
        {"a click on the same item fires nothing", 1, none, 1, {1}, 5},
        {"a click on another row", 5, none, 5, {5}, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        click(s.Row, s.Shift);
        EXPECT_EQ(List->ItemIndex(), s.ItemIndex);
        EXPECT_EQ(List->GetSelectedItems(), s.Selected);
        EXPECT_EQ(Selects, s.Selects);
    }
    // Empty space: kept without CanDeselect, cleared with it.
    Count(3);
    click(2, none);
    Backend().MouseMove(At(5, 100));
    Backend().Click(At(5, 100));
    App->ProcessMessages();
    EXPECT_EQ(List->ItemIndex(), 2);
    List->SetCanDeselect(true);
    Backend().Click(At(5, 100));
    App->ProcessMessages();
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_TRUE(List->GetSelectedItems().empty());
}

TEST_F(DrawListTest, ClickAndDoubleClickOnAnItem) {
    Count(5);
    int clicks = 0, doubles = 0, plain = 0;
    List->OnItemClick = [&](vcl::TObject*) { ++clicks; };
    List->OnItemDoubleClick = [&](vcl::TObject*) { ++doubles; };
    List->OnClick = [&](vcl::TObject*) {
        ++plain;
        EXPECT_EQ(clicks, plain); // the item click comes first
    };
    Backend().MouseMove(At(5, 25));
    Backend().Click(At(5, 25));
    App->ProcessMessages();
    EXPECT_EQ(clicks, 1);
    Backend().MouseDown(At(5, 25), vcl::mbLeft, {}, true);
    Backend().MouseUp(At(5, 25));
    App->ProcessMessages();
    EXPECT_EQ(doubles, 1);
}

// ---- keyboard ----

TEST_F(DrawListTest, KeyboardStepsThroughVisibleRows) {
    Count(100);
    List->SetItemVisible(3, false);
    List->SetFocus();
    App->ProcessMessages();
    struct Step {
        uint16_t Key;
        int ItemIndex;
        int64_t Position;
    } steps[] = {
        {vcl::VK_UP, -1, 0},  // nothing current: up has nowhere to go
        {vcl::VK_DOWN, 0, 0}, // the first visible item
        {vcl::VK_UP, 0, 0},   // stays at the first
        {vcl::VK_DOWN, 1, 0},     {vcl::VK_DOWN, 2, 0}, {vcl::VK_DOWN, 4, 0}, // hidden item 3 is skipped
        {vcl::VK_NEXT, 10, 82},   // six rows fit: a page of six visible rows, scrolled into view
        {vcl::VK_PRIOR, 4, 80},   // back the same six visible rows, scrolled into view
        {vcl::VK_END, 99, 1862},  // the last row's bottom at the view's bottom
        {vcl::VK_DOWN, 99, 1862}, // past the end: stays
        {vcl::VK_NEXT, 99, 1862}, {vcl::VK_HOME, 0, 0}, {vcl::VK_RIGHT, 1, 0}, // one column: a single step
        {vcl::VK_LEFT, 0, 0},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        Key(s.Key);
        EXPECT_EQ(List->ItemIndex(), s.ItemIndex);
        EXPECT_EQ(List->VertScrollBar()->Position(), s.Position);
        EXPECT_EQ(List->GetSelectedItems(),
                  s.ItemIndex == -1 ? std::vector<int>{} : std::vector<int>{s.ItemIndex});
    }
    EXPECT_EQ(Selects, 0); // keyboard moves fire no selection event
    // The arrows stay in the list: the focus did not move on.
    EXPECT_TRUE(List->Focused());
}

TEST_F(DrawListTest, KeyboardLineStepsInAGrid) {
    Count(10);
    List->Layout(4, 40);
    List->SetFocus();
    struct Step {
        int From;
        uint16_t Key;
        int ItemIndex;
    } steps[] = {
        {-1, vcl::VK_DOWN, 3},                      // four single steps from nothing
        {6, vcl::VK_UP, 2},     {2, vcl::VK_UP, 0}, // each single step stops at the first item
        {5, vcl::VK_DOWN, 9},   {8, vcl::VK_DOWN, 9}, {9, vcl::VK_RIGHT, 9},
        {-1, vcl::VK_RIGHT, 0}, {4, vcl::VK_LEFT, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.From * 100 + s.Key);
        List->SetItemIndex(s.From);
        Key(s.Key);
        EXPECT_EQ(List->ItemIndex(), s.ItemIndex);
    }
}

TEST_F(DrawListTest, ShiftKeysExtendAndShrinkTheSelection) {
    Count(20);
    List->SetMultiSelect(true);
    List->SetCanDeselect(true);
    List->SetFocus();
    List->SetItemIndex(5);
    const vcl::TShiftState shift{vcl::ssShift};
    struct Step {
        uint16_t Key;
        vcl::TShiftState Shift;
        int ItemIndex;
        std::vector<int> Selected;
    } steps[] = {
        {vcl::VK_DOWN, shift, 6, {5, 6}},
        {vcl::VK_DOWN, shift, 7, {5, 6, 7}},
        {vcl::VK_UP, shift, 6, {5, 6}},               // walking back shrinks
        {vcl::VK_HOME, shift, 0, {0, 1, 2, 3, 4, 5}}, // from the anchor, the item chosen last
        {vcl::VK_DOWN, {}, 1, {1}},
        {'A', {vcl::ssCtrl}, 19, {}}, // all: checked below
        {vcl::VK_ESCAPE, {}, -1, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Key);
        Key(s.Key, s.Shift);
        EXPECT_EQ(List->ItemIndex(), s.ItemIndex);
        if (s.Key == 'A')
            EXPECT_EQ(List->SelectedItemCount(), 20);
        else
            EXPECT_EQ(List->GetSelectedItems(), s.Selected);
    }
    // Shift with Home and End selects from the item last chosen without Shift.
    List->SetItemIndex(10);
    Key(vcl::VK_END, shift);
    EXPECT_EQ(List->SelectedItemCount(), 10); // 10..19
    Key(vcl::VK_HOME, shift);
    EXPECT_EQ(List->GetSelectedItems(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    Key(vcl::VK_NEXT, shift);
    EXPECT_GT(List->ItemIndex(), 0);
    EXPECT_EQ(List->GetSelectedItems().front(), std::min(List->ItemIndex(), 10));
    EXPECT_EQ(List->GetSelectedItems().back(), std::max(List->ItemIndex(), 10));
    // Select all with the last items hidden: the current item is the last visible one.
    List->SetVisibility({18, 19}, false, false);
    Key('A', {vcl::ssCtrl});
    EXPECT_EQ(List->ItemIndex(), 17);
    EXPECT_EQ(List->SelectedItemCount(), 18);
}

// ---- wheel ----

TEST_F(DrawListTest, WheelScrollsByNotchesAndTouchpadDeltasProportionally) {
    Count(100);
    struct Step {
        const char* Name;
        int Delta;
        vcl::TShiftState Shift;
        int Repeat;
        int64_t Vert, Horz;
    } steps[] = {
        {"a notch down scrolls three lines of 25", -120, {}, 1, 75, 0},
        {"a notch up", 120, {}, 1, 0, 0},
        {"never above the top", 120, {}, 1, 0, 0},
        {"ten touchpad deltas of a tenth make a notch", -12, {}, 10, 75, 0},
        {"ctrl leaves the list alone", -120, {vcl::ssCtrl}, 1, 75, 0},
        {"shift scrolls sideways, which has no room", -120, {vcl::ssShift}, 1, 75, 0},
        {"never below the end", -120, {}, 40, 1950, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        for (int i = 0; i < s.Repeat; ++i)
            Backend().Wheel(At(50, 50), s.Delta, s.Shift);
        App->ProcessMessages();
        EXPECT_EQ(List->VertScrollBar()->Position(), s.Vert);
        EXPECT_EQ(List->HorzScrollBar()->Position(), s.Horz);
    }
    // Without vertical overflow the wheel scrolls sideways.
    List->Layout(1, 500);
    Count(3);
    Backend().Wheel(At(50, 50), -120);
    App->ProcessMessages();
    EXPECT_EQ(List->HorzScrollBar()->Position(), 75);
}

TEST_F(DrawListTest, AnimatedWheelNotchesAddUpAndStopAtTheEnd) {
    Count(100);
    List->SetScrollAnimation(true);
    const auto settle = [&](int64_t target) {
        for (int i = 0; i < 4000 && List->VertScrollBar()->Position() != target; ++i) {
            App->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        App->ProcessMessages();
    };
    Backend().Wheel(At(50, 50), -120);
    Backend().Wheel(At(50, 50), -120);
    settle(150);
    EXPECT_EQ(List->VertScrollBar()->Position(), 150);
    // Notches far past the end: the target stops at Max.
    for (int i = 0; i < 40; ++i)
        Backend().Wheel(At(50, 50), -120);
    settle(1950);
    EXPECT_EQ(List->VertScrollBar()->Position(), 1950);
    // A drag on the bar stops a run.
    Backend().Wheel(At(50, 50), 120);
    List->ResetView();
    App->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    App->ProcessMessages();
    EXPECT_EQ(List->VertScrollBar()->Position(), 0);
}

// ---- painting ----

TEST_F(DrawListTest, ItemsPaintInTheThemeColoursInLightAndDark) {
    Count(5);
    List->SetMultiSelect(true);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        Theme().SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        List->UpdateTheme(false);
        List->SetItemIndex(1);
        Backend().MouseMove(At(5, 2 * RowHeight + 5));
        App->ProcessMessages();
        const FXCompleteColorSet& colors = Theme().SystemColor;
        const vcl::TColor base = colors.GetBackGroundInterior();
        struct Case {
            int Row;
            vcl::TColor Color;
        } cases[] = {
            {0, base},
            {1, MixColors(base, colors.GetAccent(), 75)},
            {2, MixColors(base, colors.GetAccent(), 35)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Row);
            EXPECT_EQ(ListPixel(100, c.Row * RowHeight + 10), Opaque(c.Color));
        }
        // Beside and below the rows: the list's background.
        EXPECT_EQ(ListPixel(170, 10), Opaque(colors.GetBackGround()));
        EXPECT_EQ(ListPixel(100, 120), Opaque(colors.GetBackGround()));
        EXPECT_NE(Opaque(base), Opaque(colors.GetBackGround()));
        Backend().MouseMove({50, 50});
    }
}

TEST_F(DrawListTest, OwnerDrawingGetsTheDisplayRectangles) {
    Count(50);
    List->VertScrollBar()->SetPosition(15);
    std::vector<std::pair<int, TRect>> drawn;
    List->SetDefaultDraw(false);
    List->OnDrawItem = [&](vcl::TObject*, int index, const TRect& rect, vcl::TCanvas& canvas) {
        drawn.emplace_back(index, rect);
        canvas.Brush().SetColor(0x0000FF);
        canvas.FillRect(rect);
    };
    List->Redraw();
    App->ProcessMessages();
    ASSERT_EQ(drawn.size(), 8u); // rows 0 (cut) to 7 meet the view
    EXPECT_EQ(drawn.front(), std::make_pair(0, vcl::Bounds(0, -15, 150, 20)));
    EXPECT_EQ(ListPixel(100, 10), Opaque(0x0000FF));
}

TEST_F(DrawListTest, NoItemsTextIsCentredOnlyWhenThereIsOne) {
    const vcl::TColor back = Theme().SystemColor.GetBackGround();
    const auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 188; x += 2)
                n += ListPixel(x, y) != Opaque(back);
        return n;
    };
    EXPECT_EQ(inked(0, 138), 0);
    List->SetNoItemsOutputText("Nothing here yet");
    App->ProcessMessages();
    EXPECT_GT(inked(55, 85), 0); // around the middle
    EXPECT_EQ(inked(0, 40), 0);
    EXPECT_EQ(inked(100, 138), 0);
    Count(1); // items hide the text
    List->SetItemVisible(0, false);
    List->Redraw();
    EXPECT_EQ(inked(0, 138), 0);
}
