#include "design/controls/Lumo.Lists.Linear.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/design/controls/ThemedFixture.h"

#include <string>
#include <vector>

using namespace Lumo;
using vcl::Bounds;
using vcl::TRect;

namespace {

constexpr uint32_t NormalColor = 0x0000FF;
constexpr uint32_t HoverColor = 0x00FF00;
constexpr uint32_t PressColor = 0xFF0000;

// A template control that paints its interaction state: red normally, green on hover, blue while
// pressed. It counts its clicks.
class TStateBox : public FXWindowsControl {
public:
    explicit TStateBox(vcl::TComponent* owner) : FXWindowsControl(owner) {
        SetTransparent(false);
        OnClick = [this](vcl::TObject*) { Clicks.push_back(Name()); };
    }
    std::vector<std::string> Clicks;
    int Paints = 0;

protected:
    void PaintContent() override {
        ++Paints;
        const FXControlState s = InteractionState();
        SetColor(s == FXControlState::Hover   ? HoverColor
                 : s == FXControlState::Press ? PressColor
                                              : NormalColor);
        PaintBackground(true);
        FXWindowsControl::PaintContent();
    }
};

// Exposes the item rectangles.
class TList : public FXLinearControlList {
public:
    using FXLinearControlList::FXLinearControlList;
    TRect Rect(int i) { return GetItemRect(i); }
    bool KeepsRects() const { return HasItemRects(); }
    TRect ClientArea() const { return ClientRect(); }
    void Scale(float f) { ApplyScale(f); }
    bool KeyAllowed(uint16_t key) {
        bool allow = true;
        FilterKeyDown(allow, key, {});
        return allow;
    }
};

class LinearListTest : public ThemedControlTest {
protected:
    void SetUp() override {
        ThemedControlTest::SetUp();
        Theme().SetDarkThemeMode(FXDarkSetting::ForceLight);
        Backend = vcl::backend::OffscreenBackend();
        // Room for lists of three 150-pixel items per row.
        Form->SetBounds(100, 100, 800, 500);
    }
    // A list at (10, 10) of the form with the given client size (bars off) and item count.
    TList* MakeList(int width, int height, int count) {
        auto* list = vcl::Create<TList>(Form);
        list->SetShowScrollbars(false);
        list->SetBounds(10, 10, width, height);
        list->SetParent(Form);
        list->SetItemCount(count);
        App->ProcessMessages();
        return list;
    }
    // The screen point of a point of the list at (10, 10) of the form at (100, 100).
    static vcl::TPoint Screen(int x, int y) { return {110 + x, 110 + y}; }

    vcl::backend::TOffscreenBackend* Backend = nullptr;
};

TEST_F(LinearListTest, Defaults) {
    auto* list = vcl::Create<TList>(Form);
    EXPECT_EQ(list->Orientation(), FXOrientation::Vertical);
    EXPECT_EQ(list->JustifyContent(), FXContentJustify::Start);
    EXPECT_FALSE(list->FullLine());
    EXPECT_TRUE(list->Wrap());
    EXPECT_EQ(list->ItemWidth(), 150);
    EXPECT_EQ(list->ItemHeight(), 100);
    EXPECT_EQ(list->SpacingRow(), 8);
    EXPECT_EQ(list->SpacingColumn(), 8);
    EXPECT_FALSE(list->EnableControlInteraction());
    EXPECT_TRUE(list->IsContainer());
    ASSERT_NE(list->Container(), nullptr);
    EXPECT_EQ(list->Container()->Parent(), list);
    EXPECT_FALSE(list->Container()->Visible());
    EXPECT_EQ(list->Container()->Owner(), list);
    for (vcl::TControlStyleItem s : {vcl::csCaptureMouse, vcl::csOpaque, vcl::csDoubleClicks,
                                     vcl::csNeedsBorderPaint, vcl::csPannable, vcl::csGestures})
        EXPECT_TRUE(list->ControlStyle().Contains(s));
}

// One row of three items in a client width of 557 and the fourth item on the next row, for each
// justification.
TEST_F(LinearListTest, JustificationTable) {
    struct Case {
        FXContentJustify Justify;
        int X0, X1, X2, Width, NextRowX;
    };
    const Case cases[] = {
        {FXContentJustify::Start, 0, 158, 316, 150, 0},
        {FXContentJustify::Center, 45, 203, 361, 150, 45},
        {FXContentJustify::SpaceBetween, 0, 203, 406, 150, 0},
        {FXContentJustify::SpaceAround, 18, 203, 388, 150, 18},
        {FXContentJustify::SpaceEvenly, 22, 202, 382, 150, 22},
        {FXContentJustify::Ending, 91, 249, 407, 150, 91},
        {FXContentJustify::Stretch, 0, 188, 376, 180, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Justify));
        for (FXOrientation o : {FXOrientation::Vertical, FXOrientation::Horizontal}) {
            SCOPED_TRACE(int(o));
            const bool vertical = o == FXOrientation::Vertical;
            TList* list = vertical ? MakeList(557, 400, 4) : MakeList(400, 557, 4);
            list->SetOrientation(o);
            list->SetJustifyContent(c.Justify);
            if (!vertical) {
                // The same sizes along the column.
                list->SetItemHeight(150);
                list->SetItemWidth(100);
            }
            EXPECT_EQ(list->LineItemCount(), 3);
            const int along[] = {c.X0, c.X1, c.X2};
            for (int i = 0; i < 3; ++i) {
                const TRect expected =
                    vertical ? Bounds(along[i], 0, c.Width, 100) : Bounds(0, along[i], 100, c.Width);
                EXPECT_EQ(list->Rect(i), expected) << i;
            }
            EXPECT_EQ(list->Rect(3), vertical ? Bounds(c.NextRowX, 108, c.Width, 100)
                                              : Bounds(108, c.NextRowX, 100, c.Width));
            EXPECT_EQ(list->ActualSize(), vertical ? vcl::TPoint(c.Width, 100) : vcl::TPoint(100, c.Width));
            vcl::Free(list);
        }
    }
}

// With one item per line the spreading modes leave the item at the start.
TEST_F(LinearListTest, OneItemPerLine) {
    for (FXContentJustify j : {FXContentJustify::SpaceAround, FXContentJustify::SpaceBetween}) {
        TList* list = MakeList(200, 400, 2);
        list->SetJustifyContent(j);
        EXPECT_EQ(list->LineItemCount(), 1);
        EXPECT_EQ(list->Rect(0), Bounds(0, 0, 150, 100));
        EXPECT_EQ(list->Rect(1), Bounds(0, 108, 150, 100));
        vcl::Free(list);
    }
}

TEST_F(LinearListTest, FullLineRowsAndKeyboardSteps) {
    TList* list = MakeList(300, 400, 3);
    list->SetFullLine(true);
    list->SetItemHeight(40);
    EXPECT_EQ(list->LineItemCount(), 1);
    EXPECT_EQ(list->Rect(0), Bounds(0, 0, 300, 40));
    EXPECT_EQ(list->Rect(1), Bounds(0, 48, 300, 40));
    EXPECT_EQ(list->Rect(2), Bounds(0, 96, 300, 40));
    EXPECT_FALSE(list->KeyAllowed(vcl::VK_DOWN));
    EXPECT_EQ(list->ItemIndex(), 0);
    list->KeyAllowed(vcl::VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->KeyAllowed(vcl::VK_UP);
    EXPECT_EQ(list->ItemIndex(), 0);
}

// Page Down and Page Up move by the rows that fit in the view, row spacing counted: seven rows of
// 20 pixels with 8 between them fit in 188 pixels (and in 195).
TEST_F(LinearListTest, PageKeysMoveByTheRowsThatFitWithTheirSpacing) {
    for (const int height : {188, 195}) {
        SCOPED_TRACE(height);
        TList* list = MakeList(300, height, 50);
        list->SetFullLine(true);
        list->SetItemHeight(20);
        ASSERT_EQ(list->SpacingRow(), 8);
        list->SetItemIndex(0);
        list->KeyAllowed(vcl::VK_NEXT);
        EXPECT_EQ(list->ItemIndex(), 7);
        list->KeyAllowed(vcl::VK_NEXT);
        EXPECT_EQ(list->ItemIndex(), 14);
        list->KeyAllowed(vcl::VK_PRIOR);
        EXPECT_EQ(list->ItemIndex(), 7);
    }
}

// A line step moves by the items of a line; a Horizontal layout steps lines with Left and Right.
TEST_F(LinearListTest, LineStepsFollowTheLayout) {
    TList* list = MakeList(557, 400, 7);
    list->SetItemIndex(4);
    list->KeyAllowed(vcl::VK_UP);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->SetOrientation(FXOrientation::Horizontal);
    list->SetItemHeight(150);
    list->SetBounds(10, 10, 400, 557);
    list->KeyAllowed(vcl::VK_RIGHT);
    EXPECT_EQ(list->ItemIndex(), 4);
    list->KeyAllowed(vcl::VK_DOWN);
    EXPECT_EQ(list->ItemIndex(), 5);
}

TEST_F(LinearListTest, HiddenItemsReflowAndWrapOffStillWraps) {
    TList* list = MakeList(557, 400, 5);
    list->SetWrap(false);
    const TRect old1 = list->Rect(1);
    list->SetItemVisible(1, false);
    EXPECT_EQ(list->Rect(1), old1);
    EXPECT_EQ(list->Rect(2), Bounds(158, 0, 150, 100));
    EXPECT_EQ(list->Rect(3), Bounds(316, 0, 150, 100));
    EXPECT_EQ(list->Rect(4), Bounds(0, 108, 150, 100));
    list->SetItemVisible(1, true);
    EXPECT_EQ(list->Rect(4), Bounds(158, 108, 150, 100));
}

// The rectangles of all items shown are computed, not kept; they follow the items one by one as
// in a flow that wraps before an item that would pass the client edge.
TEST_F(LinearListTest, ComputedRectsMatchTheFlow) {
    struct Case {
        int Length, Size, Spacing;
        FXContentJustify Justify;
        bool Full;
    };
    const Case cases[] = {
        {557, 150, 8, FXContentJustify::Start, false},
        {557, 150, 8, FXContentJustify::SpaceAround, false},
        {557, 150, 8, FXContentJustify::Stretch, false},
        {557, 150, 8, FXContentJustify::SpaceEvenly, false},
        {100, 150, 8, FXContentJustify::Center, false},
        {100, 150, 8, FXContentJustify::Ending, false},
        {557, 150, 0, FXContentJustify::SpaceBetween, false},
        {557, 150, -4, FXContentJustify::Start, false},
        {300, 40, 8, FXContentJustify::Start, true},
        {0, 40, 8, FXContentJustify::Start, true},
    };
    for (const Case& c : cases) {
        for (FXOrientation o : {FXOrientation::Vertical, FXOrientation::Horizontal}) {
            SCOPED_TRACE(std::to_string(c.Length) + " " + std::to_string(c.Size) + " " +
                         std::to_string(c.Spacing) + " " + std::to_string(int(c.Justify)) + " " +
                         std::to_string(int(o)));
            const bool vertical = o == FXOrientation::Vertical;
            TList* list = vertical ? MakeList(c.Length, 400, 12) : MakeList(400, c.Length, 12);
            list->SetOrientation(o);
            list->SetItemWidth(vertical ? c.Size : 100);
            list->SetItemHeight(vertical ? 100 : c.Size);
            list->SetSpacingRow(vertical ? 8 : c.Spacing);
            list->SetSpacingColumn(vertical ? c.Spacing : 8);
            list->SetJustifyContent(c.Justify);
            list->SetFullLine(c.Full);
            EXPECT_FALSE(list->KeepsRects());

            // The flow item by item.
            const int size = c.Full ? c.Length : c.Size, spacing = c.Full ? 0 : c.Spacing;
            const int n = std::max(size + spacing > 0 ? (c.Length + spacing) / (size + spacing) : 1, 1);
            const int free = c.Length - std::max((size + spacing) * n - spacing, 0);
            int offset = 0, gap = 0, stretch = 0;
            switch (c.Justify) {
            case FXContentJustify::Center:
                offset = free / 2;
                break;
            case FXContentJustify::SpaceBetween:
                gap = n > 1 ? free / (n - 1) : 0;
                break;
            case FXContentJustify::SpaceAround:
                offset = n > 1 ? free / (2 * n - 1) : 0;
                gap = n > 1 ? (free - 2 * offset) / (n - 1) : 0;
                break;
            case FXContentJustify::SpaceEvenly:
                offset = gap = free / (n + 1);
                break;
            case FXContentJustify::Ending:
                offset = free;
                break;
            case FXContentJustify::Stretch:
                stretch = free / n;
                break;
            default:
                break;
            }
            const int along = size + stretch;
            int pos = offset, line = 0;
            for (int i = 0; i < 12; ++i) {
                const TRect expected =
                    vertical ? Bounds(pos, line, along, 100) : Bounds(line, pos, 100, along);
                EXPECT_EQ(list->Rect(i), expected) << i;
                pos += along + spacing + gap;
                if (pos + along > c.Length) {
                    pos = offset;
                    line += 108;
                }
            }
            vcl::Free(list);
        }
    }
}

// Rectangles are kept only while some item is hidden; a relayout then still leaves the hidden
// item where it was, and showing every item again drops them.
TEST_F(LinearListTest, RectsKeptOnlyWhileItemsAreHidden) {
    TList* list = MakeList(557, 400, 10000);
    EXPECT_FALSE(list->KeepsRects());
    EXPECT_EQ(list->Rect(9999), Bounds(0, 3333 * 108, 150, 100));
    list->SetVisibility({5000, 5001}, false, false);
    EXPECT_TRUE(list->KeepsRects());
    EXPECT_EQ(list->Rect(5000), Bounds(316, 1666 * 108, 150, 100));
    EXPECT_EQ(list->Rect(5002), Bounds(316, 1666 * 108, 150, 100));
    list->SetItemWidth(100);
    EXPECT_EQ(list->Rect(5000), Bounds(316, 1666 * 108, 150, 100));
    EXPECT_EQ(list->Rect(9999), Bounds(108 * (9997 % 5), 9997 / 5 * 108, 100, 100));
    list->SetVisibility({}, true, true);
    EXPECT_FALSE(list->KeepsRects());
    EXPECT_EQ(list->Rect(5000), Bounds(0, 1000 * 108, 100, 100));
    EXPECT_EQ(list->Rect(10000), TRect());
}

TEST_F(LinearListTest, SizeSettersAndScale) {
    TList* list = MakeList(557, 400, 1);
    for (int bad : {0, -5}) {
        list->SetItemWidth(bad);
        list->SetItemHeight(bad);
    }
    EXPECT_EQ(list->ItemWidth(), 150);
    EXPECT_EQ(list->ItemHeight(), 100);
    list->SetItemHeight(60);
    EXPECT_EQ(list->VertScrollBar()->SmallChange(), 68);
    list->Scale(1.5f);
    EXPECT_EQ(list->ItemWidth(), 225);
    EXPECT_EQ(list->ItemHeight(), 90);
    EXPECT_EQ(list->SpacingRow(), 12);
    EXPECT_EQ(list->SpacingColumn(), 12);
    EXPECT_EQ(list->HorzScrollBar()->SmallChange(), 237);
}

// A line of no length still holds one item, without dividing by zero.
TEST_F(LinearListTest, ZeroSizeFullLine) {
    TList* list = MakeList(0, 0, 3);
    list->SetFullLine(true);
    EXPECT_EQ(list->LineItemCount(), 1);
    EXPECT_EQ(list->Rect(2).Width(), 0);
}

// Rows and cells under the mouse, also between items and after scrolling.
TEST_F(LinearListTest, HitTestingTable) {
    TList* list = MakeList(557, 300, 9);
    list->SetShowScrollbars(true);
    list->SetBounds(10, 10, 557 + 12, 300);
    App->ProcessMessages();
    struct Case {
        int X, Y;
        int Index;
        vcl::TPoint Local;
    };
    const Case cases[] = {{5, 5, 0, {5, 5}},      {160, 10, 1, {2, 10}}, {154, 10, -1, {}},
                          {320, 99, 2, {4, 99}},  {10, 104, -1, {}},     {10, 108, 3, {10, 0}},
                          {320, 230, 8, {4, 14}}, {470, 230, -1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        list->MouseMove({}, c.X, c.Y);
        EXPECT_EQ(list->ItemIndexHover(), c.Index);
        if (c.Index != -1) {
            EXPECT_EQ(list->ItemHoverLocalPosition(), c.Local);
        }
    }
    // Scrolled by 50 pixels: the second row moves up.
    ASSERT_TRUE(list->VertScrollBar()->Visible());
    list->VertScrollBar()->SetPosition(50);
    App->ProcessMessages();
    list->MouseMove({}, 10, 60);
    EXPECT_EQ(list->ItemIndexHover(), 3);
    EXPECT_EQ(list->ItemHoverLocalPosition(), vcl::TPoint(10, 2));
}

TEST_F(LinearListTest, TemplateChildrenGoToTheContainer) {
    TList* list = MakeList(557, 400, 2);
    auto* box = vcl::Create<TStateBox>(Form);
    box->SetName("Box");
    box->SetParent(list);
    EXPECT_EQ(box->Parent(), list->Container());
    // Other controls stay on the list, and the container refuses them.
    auto* label = vcl::Create<vcl::TLabel>(Form);
    label->SetParent(list);
    EXPECT_EQ(label->Parent(), list);
    try {
        label->SetParent(list->Container());
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Only Lumo Base control are accepted");
    }
    EXPECT_EQ(label->Parent(), nullptr);
    EXPECT_FALSE(list->Container()->ContainsControl(label));
    // Written with the form, the template controls are the list's children.
    std::vector<vcl::TComponent*> children;
    list->GetChildren([&](vcl::TComponent* c) { children.push_back(c); }, Form);
    EXPECT_EQ(children, std::vector<vcl::TComponent*>{box});
    // The template goes with the list.
    vcl::Free(list);
    App->ProcessMessages();
    EXPECT_EQ(Form->FindComponent("Box"), nullptr);
}

// Children read with a form inside the list are created in the container, which refuses others.
TEST_F(LinearListTest, ReadChildrenGoToTheContainer) {
    TList* list = MakeList(557, 400, 2);
    auto* box = vcl::Create<TStateBox>(Form);
    auto* label = vcl::Create<vcl::TLabel>(Form);
    vcl::ReadComponent(Form, [&] {
        box->SetParent(list);
        EXPECT_THROW(label->SetParent(list), rtl::Exception);
    });
    EXPECT_EQ(box->Parent(), list->Container());
    EXPECT_EQ(label->Parent(), nullptr);
}

class TemplateTest : public LinearListTest {
protected:
    void SetUp() override {
        LinearListTest::SetUp();
        List = MakeList(557, 300, 4);
        List->SetItemHeight(60);
        List->SetEnableControlInteraction(true);
        Box = vcl::Create<TStateBox>(Form);
        Box->SetName("Delete");
        Box->SetBounds(100, 20, 30, 20);
        List->AddControlToItem(Box);
        List->OnItemClick = [this](vcl::TObject*) {
            Events.push_back("item " + std::to_string(List->ItemIndex()));
        };
        Box->OnClick = [this](vcl::TObject*) {
            Events.push_back("box " + std::to_string(List->ItemIndexHover()));
        };
        App->ProcessMessages();
    }
    // The colour of the form at a point of the list.
    uint32_t ListPixel(int x, int y) { return Pixel(10 + x, 10 + y) & 0xFFFFFF; }

    TList* List = nullptr;
    TStateBox* Box = nullptr;
    std::vector<std::string> Events;
};

// Each item shows its own rendering of the template; the hovered item's box its hover colour.
TEST_F(TemplateTest, HoverShowsInTheHoveredItemOnly) {
    EXPECT_EQ(ListPixel(110, 25), NormalColor) << "item 0, normal";
    Backend->MouseMove(Screen(158 + 110, 25));
    App->ProcessMessages();
    EXPECT_EQ(List->ItemIndexHover(), 1);
    EXPECT_EQ(Box->InteractionState(), FXControlState::Hover);
    EXPECT_EQ(ListPixel(158 + 110, 25), HoverColor) << "item 1, hover";
    EXPECT_EQ(ListPixel(110, 25), NormalColor) << "item 0, normal";
    EXPECT_EQ(ListPixel(316 + 110, 25), NormalColor) << "item 2, normal";
    // Off the box but in the item: normal again.
    Backend->MouseMove(Screen(158 + 10, 50));
    App->ProcessMessages();
    EXPECT_EQ(Box->InteractionState(), FXControlState::None);
    EXPECT_EQ(ListPixel(158 + 110, 25), NormalColor);
}

TEST_F(TemplateTest, ClickOnTheBoxFiresAfterTheItemClick) {
    Backend->MouseMove(Screen(158 + 110, 25));
    Backend->Click(Screen(158 + 110, 25));
    App->ProcessMessages();
    EXPECT_EQ(Events, (std::vector<std::string>{"item 1", "box 1"}));
    Events.clear();
    // Beside the box only the item is clicked.
    Backend->MouseMove(Screen(10, 68 + 10));
    Backend->Click(Screen(10, 68 + 10));
    App->ProcessMessages();
    EXPECT_EQ(Events, (std::vector<std::string>{"item 3"}));
}

// A hidden or disabled template control takes no click.
TEST_F(TemplateTest, HiddenOrDisabledBoxTakesNoClick) {
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        Events.clear();
        if (hide)
            Box->SetVisible(false);
        else {
            Box->SetVisible(true);
            Box->SetEnabled(false);
        }
        List->Redraw();
        Backend->MouseMove(Screen(110, 25));
        Backend->Click(Screen(110, 25));
        App->ProcessMessages();
        EXPECT_EQ(Events, (std::vector<std::string>{"item 0"}));
        EXPECT_EQ(Box->InteractionState(), FXControlState::None);
    }
}

// The template's states are the pointer's: drawing the other items leaves the hover on the box,
// and leaving the list ends it at once.
TEST_F(TemplateTest, TheBoxIsNotLeftHoveredAfterThePointerLeaves) {
    bool entered = false;
    Box->OnMouseEnter = [&](vcl::TObject*) { entered = true; };
    Box->OnMouseLeave = [&](vcl::TObject*) { entered = false; };
    Backend->MouseMove(Screen(158 + 110, 25));
    App->ProcessMessages();
    ASSERT_EQ(Box->InteractionState(), FXControlState::Hover);
    List->Redraw();
    App->ProcessMessages();
    EXPECT_EQ(Box->InteractionState(), FXControlState::Hover);
    EXPECT_TRUE(entered);
    Backend->MouseMove({50, 50}); // off the list, onto the form
    App->ProcessMessages();
    EXPECT_EQ(List->ItemIndexHover(), -1);
    EXPECT_EQ(Box->InteractionState(), FXControlState::None);
    EXPECT_FALSE(entered);
    EXPECT_EQ(ListPixel(158 + 110, 25), NormalColor);
}

TEST_F(TemplateTest, PressShowsWhileTheButtonIsDown) {
    Backend->MouseMove(Screen(110, 25));
    Backend->MouseDown(Screen(110, 25));
    App->ProcessMessages();
    EXPECT_EQ(Box->InteractionState(), FXControlState::Press);
    EXPECT_EQ(ListPixel(110, 25), PressColor);
    Backend->MouseUp(Screen(110, 25));
    App->ProcessMessages();
    EXPECT_EQ(Box->InteractionState(), FXControlState::Hover);
}

// The template draws once the list shows an item of it: an empty list never draws it, also through
// a theme change, and its first item shows the template's picture.
TEST_F(LinearListTest, AnEmptyListDoesNotDrawItsTemplate) {
    TList* list = MakeList(557, 300, 0);
    list->SetItemHeight(60);
    auto* box = vcl::Create<TStateBox>(Form);
    box->SetBounds(100, 20, 30, 20);
    list->AddControlToItem(box);
    App->ProcessMessages();
    list->UpdateTheme(true);
    App->ProcessMessages();
    EXPECT_EQ(box->Paints, 0);
    list->SetItemCount(2);
    App->ProcessMessages();
    EXPECT_GT(box->Paints, 0);
    for (const int item : {0, 1})
        EXPECT_EQ(Pixel(10 + 158 * item + 110, 10 + 25) & 0xFFFFFF, NormalColor) << item;
}

// The owner fills the template per item; the item background follows the theme and selection.
TEST_F(LinearListTest, PaintsItemsInLightAndDark) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        Theme().SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        TList* list = MakeList(557, 300, 3);
        list->UpdateTheme(true);
        std::vector<int> filled;
        list->OnBeforeDrawItem = [&](vcl::TObject*, int index, const TRect&, vcl::TCanvas&) {
            filled.push_back(index);
        };
        list->SetItemIndex(1);
        App->ProcessMessages();
        EXPECT_EQ(filled, (std::vector<int>{0, 1, 2}));
        const FXCompleteColorSet& colors = Theme().SystemColor;
        const TColor base = colors.GetBackGroundInterior();
        EXPECT_EQ(Pixel(10 + 5, 10 + 5), Opaque(base));
        EXPECT_EQ(Pixel(10 + 158 + 5, 10 + 5), Opaque(MixColors(base, colors.GetAccent(), 75)));
        EXPECT_EQ(Pixel(10 + 154, 10 + 5), Opaque(colors.GetBackGround())) << "the gap";
        EXPECT_EQ(Pixel(10 + 5, 10 + 150), Opaque(colors.GetBackGround())) << "below the items";
        vcl::Free(list);
    }
}

} // namespace
