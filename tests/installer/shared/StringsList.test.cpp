// The string list of the wizards' process pages: one item per string, the item margins and the
// clipping of a string longer than its item.

#include "installer/shared/Lumo.Lists.Strings.h"
#include "tests/design/controls/ThemedFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lumo;

namespace {

constexpr vcl::TColor Text = 0x0000FF; // red

class StringsListTest : public ThemedControlTest {
protected:
    FXLinearStringsList* Add() {
        auto* list = vcl::Create<FXLinearStringsList>(Form);
        list->CustomColors()->SetLightForeGround(Text);
        list->CustomColors()->SetDarkForeGround(Text);
        list->CustomColors()->SetEnabled(true);
        list->SetBounds(10, 10, 360, 200);
        list->SetParent(Form);
        return list;
    }
    // The presented colour of a point of the list.
    uint32_t At(FXLinearStringsList* list, int x, int y) { return Pixel(list->Left() + x, list->Top() + y); }
    // Whether some pixel of the list's rectangle r differs from the colour at r's top-left corner.
    bool Marked(FXLinearStringsList* list, vcl::TRect r) {
        const uint32_t fill = At(list, r.Left, r.Top);
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(list, x, y) != fill)
                    return true;
        return false;
    }
};

} // namespace

TEST_F(StringsListTest, TheItemCountFollowsTheStrings) {
    auto* list = Add();
    EXPECT_TRUE(list->FullLine());
    EXPECT_EQ(list->ItemHeight(), 40);
    EXPECT_EQ(list->ItemCount(), 0);
    struct Step {
        const char* Name;
        std::function<void()> Do;
        int Count;
    } steps[] = {
        {"three added", [&] { list->Items()->SetText("a\nb\nc"); }, 3},
        {"one more", [&] { list->Items()->Add("d"); }, 4},
        {"assigned two",
         [&] {
             vcl::TStringList two{"x", "y"};
             list->SetItems(&two);
         },
         2},
        {"cleared", [&] { list->Items()->Clear(); }, 0},
    };
    for (const Step& s : steps) {
        s.Do();
        EXPECT_EQ(list->ItemCount(), s.Count) << s.Name;
    }
}

TEST_F(StringsListTest, TextStaysInsideTheItemMarginsAndIsClippedAtTheItemsEdge) {
    auto* list = Add();
    list->SetItemWidth(150);
    list->SetFullLine(false);
    list->ItemMargins()->SetAround(5);
    list->Items()->SetText(std::string(80, 'W') + "\nshort");
    App->ProcessMessages();
    const vcl::TRect item = list->GetItemDisplayRect(0);
    ASSERT_FALSE(item.IsEmpty());
    // Inside the margins there is text; the 5-pixel bands along each edge stay the item's fill.
    EXPECT_TRUE(Marked(list, vcl::Rect(item.Left + 5, item.Top + 5, item.Right - 5, item.Bottom - 5)));
    EXPECT_FALSE(Marked(list, vcl::Rect(item.Left, item.Top, item.Left + 5, item.Bottom))) << "left";
    EXPECT_FALSE(Marked(list, vcl::Rect(item.Right - 5, item.Top, item.Right, item.Bottom))) << "right";
    EXPECT_FALSE(Marked(list, vcl::Rect(item.Left, item.Top, item.Right, item.Top + 5))) << "top";
    EXPECT_FALSE(Marked(list, vcl::Rect(item.Left, item.Bottom - 5, item.Right, item.Bottom))) << "bottom";
    // The long string does not reach into the second item beside it.
    const vcl::TRect next = list->GetItemDisplayRect(1);
    ASSERT_GT(next.Left, item.Right);
    EXPECT_FALSE(Marked(list, vcl::Rect(next.Left, next.Top, next.Left + 5, next.Bottom))) << "next item";
    EXPECT_FALSE(Marked(list, vcl::Rect(item.Right, item.Top, next.Left, item.Bottom))) << "spacing";
}
