/*
 * Drives a popup menu on a simulated desktop: items are built in code, the menu is opened at a
 * point, and keys, clicks and timers are fed in. The handlers of the menu and its items append to
 * one log, which shows what fired and in which order. Other tests save the item tree to a stream
 * and load it back, also with damaged bytes, or read presented pixels to check the glass
 * background and the contrast of the text. Where an effect arrives by message or timer, the test
 * pumps messages or advances the clock before it looks.
 */
#include "design/controls/Lumo.BlurMaterial.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Streaming.h"
#include "tests/platform/vcl/framework/Framework.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Lumo;

namespace {

class PopupMenuTest : public FrameworkTest {
protected:
    // The theme manager has to exist before SetDarkThemeMode is called on it. Forcing the light
    // theme keeps colours independent of the system's setting, and the instant animation puts an
    // opened window at its final size without waiting.
    void SetUp() override {
        FrameworkTest::SetUp();
        InitializeThemeManager();
        InitializePopupMenu();
        GlobalThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        Form = ShowForm();
        Menu = vcl::Create<FXPopupMenu>(Form);
        Menu->SetAnimationType(FXAnimateSelection::Instant);
        // The index counts every row of the item's own level, separators and hidden ones included:
        // B logs 4 in the keyboard test.
        Menu->OnItemClick = [this](vcl::TObject* sender, FXPopupComponent* item, int index) {
            EXPECT_EQ(sender, Menu);
            Log.push_back("item " + item->Text() + " " + std::to_string(index));
        };
    }
    // App goes first, so whatever its destruction runs still finds the theme manager; the base
    // fixture is torn down last.
    void TearDown() override {
        App.reset();
        FinalizeThemeManager();
        FrameworkTest::TearDown();
    }
    // The parent is the menu or another item, so calls nest into sub-menus. The handler reads the
    // text when it fires, so the log shows the text of that moment.
    FXPopupItem* Add(FXPopupContainer* parent, const std::string& text) {
        FXPopupItem* item = parent->Items()->AddNew();
        item->SetText(text);
        item->OnClick = [this, item](vcl::TObject* sender) {
            EXPECT_EQ(sender, item);
            Log.push_back("click " + item->Text());
        };
        return item;
    }
    // The screen point in the middle of an item's row.
    static vcl::TPoint RowPoint(FXPopupComponent* level, FXPopupItem* item) {
        // Bounds are in the client area of the level's window, so the level that holds the item
        // must be open.
        const vcl::TRect r = item->Bounds();
        return level->Window()->ClientToScreen(vcl::TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // The cursor is moved to the point as well, because the menu takes its side from the cursor
    // when it meets a screen edge.
    void Open(vcl::TPoint at = {300, 200}) {
        Backend->SetCursorPos(at);
        Menu->PopupAtPoint(at);
        App->ProcessMessages();
    }

    vcl::TForm* Form = nullptr;
    FXPopupMenu* Menu = nullptr;
    std::vector<std::string> Log;
};

// Reads from the start wherever the position was and leaves it at the end, so a caller that loads
// from the stream afterwards rewinds first.
std::vector<uint8_t> Bytes(rtl::TMemoryStream& stream) {
    std::vector<uint8_t> out(size_t(stream.Size()));
    stream.SetPosition(0);
    if (!out.empty())
        stream.ReadBuffer(out.data(), out.size());
    return out;
}

} // namespace

TEST_F(PopupMenuTest, ItemListOperations) {
    FXPopupItem* a = Add(Menu, "A");
    FXPopupItem* b = Add(Menu, "B");
    FXPopupItem* c = Add(Menu, "A");
    EXPECT_EQ(a->Owner(), Menu);
    struct Case {
        const char* What;
        int Got;
        int Expected;
    } cases[] = {
        {"count", Menu->Items()->Count(), 3},
        {"first A", Menu->Items()->IndexOf("A"), 0},
        {"exact text only", Menu->Items()->IndexOf("a"), -1},
        {"menu index of B", b->MenuIndex(), 1},
        {"menu index of the second A", c->MenuIndex(), 2},
        {"menu index of the menu", Menu->MenuIndex(), -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.Got, k.Expected) << k.What;

    b->SetIsSeparator(true);
    EXPECT_TRUE(b->IsSeparator());
    EXPECT_EQ(b->Text(), "-");
    b->SetIsSeparator(false);
    EXPECT_EQ(b->Text(), "-"); // clearing does nothing

    // The menu may own more than its items, so the checks below count from this figure: one less
    // after the first Delete, three less after Clear.
    const int owned = Menu->ComponentCount();
    Menu->Items()->Delete(0, true);
    EXPECT_EQ(Menu->ComponentCount(), owned - 1);
    EXPECT_EQ(b->MenuIndex(), 0);
    Menu->Items()->Delete(7, true); // out of range: nothing
    EXPECT_EQ(Menu->Items()->Count(), 2);
    EXPECT_THROW(Menu->GetMenuItem(5), rtl::Exception);
    Menu->Items()->Clear();
    EXPECT_EQ(Menu->Items()->Count(), 0);
    EXPECT_EQ(Menu->ComponentCount(), owned - 3);
}

TEST_F(PopupMenuTest, CheckingARadioItemUnchecksItsRunOnly) {
    // r0 r1 | plain | r3 r4 r5
    std::vector<FXPopupItem*> items;
    for (int i = 0; i < 6; ++i) {
        items.push_back(Add(Menu, std::to_string(i)));
        items.back()->SetRadioItem(i != 2);
        items.back()->SetChecked(true);
    }
    // The loop left 1, 2 and 5 checked, each radio item having unchecked the one before it in its
    // run. Checking 4 now clears 5, so a run is cleared in both directions; the plain item 2 parts
    // the runs and keeps its own check.
    items[4]->SetChecked(true);
    const std::vector<bool> expected{false, true, true, false, true, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(items[size_t(i)]->Checked(), expected[size_t(i)]) << i;
}

TEST_F(PopupMenuTest, EmptyItemListStreamsAsACountOfZero) {
    rtl::TMemoryStream stream;
    Menu->SaveToStream(stream);
    const std::vector<uint8_t> bytes = Bytes(stream);
    const std::string name = "Items.Item";
    // The property name stands in the stream as plain bytes, so a search finds it without parsing
    // what comes before.
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    // Name, binary tag, length 4, count 0.
    const std::vector<uint8_t> value(at + long(name.size()), at + long(name.size()) + 9);
    EXPECT_EQ(value, (std::vector<uint8_t>{uint8_t(vcl::TValueType::vaBinary), 4, 0, 0, 0, 0, 0, 0, 0}));

    Add(Menu, "gone");
    stream.SetPosition(0);
    Menu->LoadFromStream(stream);
    EXPECT_EQ(Menu->Items()->Count(), 0);
}

TEST_F(PopupMenuTest, NestedItemsSurviveTheStreamRoundTrip) {
    FXPopupItem* file = Add(Menu, "File");
    file->SetShortcut("Ctrl+F");
    Add(Menu, "-");
    FXPopupItem* view = Add(Menu, "View");
    FXPopupItem* zoom = Add(view, "Zoom");
    Add(zoom, "100 %")->SetChecked(true);
    FXPopupItem* hidden = Add(view, "Hidden");
    // This item gets values that differ from those of a plain item, so a property lost on the way
    // shows up in the copy.
    hidden->SetVisible(false);
    hidden->SetEnabled(false);
    hidden->SetRadioItem(true);
    hidden->SetIsDefault(true);
    Menu->SetMinimumWidth(300);
    Menu->SetCloseOnCheck(true);

    rtl::TMemoryStream stream;
    Menu->SaveToStream(stream);
    stream.SetPosition(0);
    auto copy = vcl::Make<FXPopupMenu>();
    copy->LoadFromStream(stream);

    EXPECT_EQ(copy->MinimumWidth(), 300);
    EXPECT_TRUE(copy->CloseOnCheck());
    ASSERT_EQ(copy->GetMenuItemCount(), 3);
    EXPECT_EQ(copy->GetMenuItem(0)->Text(), "File");
    EXPECT_EQ(copy->GetMenuItem(0)->Shortcut(), "Ctrl+F");
    EXPECT_TRUE(copy->GetMenuItem(1)->IsSeparator());
    FXPopupItem* v = copy->GetMenuItem(2);
    // Each item belongs to the level directly above it, not to the root menu.
    EXPECT_EQ(v->Owner(), copy.get());
    ASSERT_EQ(v->GetMenuItemCount(), 2);
    FXPopupItem* z = v->GetMenuItem(0);
    EXPECT_EQ(z->Owner(), v);
    ASSERT_EQ(z->GetMenuItemCount(), 1);
    EXPECT_EQ(z->GetMenuItem(0)->Text(), "100 %");
    EXPECT_TRUE(z->GetMenuItem(0)->Checked());
    FXPopupItem* h = v->GetMenuItem(1);
    EXPECT_FALSE(h->Visible());
    EXPECT_FALSE(h->Enabled());
    EXPECT_TRUE(h->RadioItem());
    EXPECT_TRUE(h->IsDefault());

    // The copy writes the same bytes.
    rtl::TMemoryStream again;
    copy->SaveToStream(again);
    EXPECT_EQ(Bytes(again), Bytes(stream));
}

TEST_F(PopupMenuTest, DamagedItemStreamsRaiseAReadError) {
    Add(Menu, "One");
    rtl::TMemoryStream stream;
    Menu->SaveToStream(stream);
    std::vector<uint8_t> bytes = Bytes(stream);
    const std::string name = "Items.Item";
    // This is where the name begins. Counted from the end of the name, the tag is at +0, the
    // length at +1 to +4 and the count at +5 to +8.
    const size_t at =
        size_t(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) - bytes.begin());
    // The stream holds one item, so the count is 1. Setting its highest byte to 0x80 turns on the
    // sign bit and makes it negative; setting its lowest byte to 9 promises eight more items than
    // the data holds.
    struct Case {
        const char* What;
        std::function<void(std::vector<uint8_t>&)> Damage;
    } cases[] = {
        {"negative count", [&](auto& b) { b[at + name.size() + 5 + 3] = 0x80; }},
        {"count beyond the data", [&](auto& b) { b[at + name.size() + 5] = 9; }},
        {"cut short", [&](auto& b) { b.resize(b.size() - 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<uint8_t> damaged = bytes;
        c.Damage(damaged);
        rtl::TMemoryStream in;
        in.WriteBuffer(damaged.data(), damaged.size());
        in.SetPosition(0);
        auto copy = vcl::Make<FXPopupMenu>();
        EXPECT_THROW(copy->LoadFromStream(in), rtl::EReadError);
    }
}

TEST_F(PopupMenuTest, BeforePopupCanPreventTheWindow) {
    Add(Menu, "A");
    struct Case {
        bool Allow;
        bool Opens;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.Allow);
        Log.clear();
        // The answer left in canPopup decides: on false neither the window nor OnPopup follows, so
        // the log ends after its first entry.
        Menu->OnBeforePopup = [&](vcl::TObject* sender, bool& canPopup, vcl::TPoint p) {
            EXPECT_EQ(sender, Menu);
            EXPECT_EQ(p, (vcl::TPoint{300, 200}));
            canPopup = c.Allow;
            Log.push_back("before");
        };
        Menu->OnPopup = [&](vcl::TObject*) { Log.push_back("popup"); };
        Open();
        EXPECT_EQ(Menu->IsOpen(), c.Opens);
        EXPECT_EQ(Log, c.Opens ? (std::vector<std::string>{"before", "popup"})
                               : (std::vector<std::string>{"before"}));
    }
}

TEST_F(PopupMenuTest, WindowIsABorderlessStayOnTopPopupOfItsForm) {
    Add(Menu, "A");
    Open();
    vcl::TForm* w = Menu->Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Owner(), Menu);
    EXPECT_EQ(w->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(w->FormStyle(), vcl::fsStayOnTop);
    EXPECT_EQ(w->PopupParent(), Form);
    EXPECT_TRUE(w->Active());
    EXPECT_EQ(Menu->HoverIndex(), -1);
    EXPECT_EQ(w->Width(), 215);
    // One row of 35 between margins of 5. The tests below rest on the same sum: 8 rows give 290
    // and 4 rows give 150.
    EXPECT_EQ(w->Height(), 5 + 35 + 5);

    // Losing the activation to the owner form closes it.
    Form->SetFocus();
    App->ProcessMessages();
    EXPECT_TRUE(Menu->IsOpen()); // the check waits for the activation to settle
    Timers.Advance(100);
    EXPECT_FALSE(Menu->IsOpen());
}

TEST_F(PopupMenuTest, MenuStaysInsideTheWorkAreaNearEveryEdge) {
    for (int i = 0; i < 8; ++i)
        Add(Menu, "Row " + std::to_string(i));
    Menu->SetMinimumWidth(250);
    const vcl::TRect work = vcl::Rect(0, 0, 1920, 1040);
    // A menu of 250 by 290 that would pass the right or bottom edge goes to the other side of the
    // cursor: 1800 + 250 is over 1920, so it starts at 1800 - 250 = 1550. If that side has no room
    // either, it is pushed against the edge: from a cursor at 100 the left would be -150, so it
    // starts at 1920 - 250 = 1670.
    struct Case {
        const char* Edge;
        vcl::TPoint At;
        vcl::TPoint Cursor;
        vcl::TPoint Expected;
    } cases[] = {
        {"middle", {500, 400}, {500, 400}, {500, 400}},
        {"left, off screen", {-50, 400}, {-50, 400}, {0, 400}},
        {"top, off screen", {500, -30}, {500, -30}, {500, 0}},
        {"right: left of the cursor", {1800, 400}, {1800, 400}, {1550, 400}},
        {"bottom: above the cursor", {500, 1000}, {500, 1000}, {500, 1000 - 290}},
        {"bottom right corner", {1900, 1030}, {1900, 1030}, {1650, 1030 - 290}},
        {"right, cursor far left of it: still inside", {1800, 400}, {100, 400}, {1920 - 250, 400}},
        {"bottom, cursor at the top: still inside", {500, 1000}, {500, 10}, {500, 1040 - 290}},
        {"top left corner", {-10, -10}, {-10, -10}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edge);
        Backend->SetCursorPos(c.Cursor);
        Menu->PopupAtPoint(c.At);
        App->ProcessMessages();
        vcl::TForm* w = Menu->Window();
        EXPECT_EQ(w->Height(), 290);
        EXPECT_EQ(w->Width(), 250);
        EXPECT_EQ((vcl::TPoint{w->Left(), w->Top()}), c.Expected);
        EXPECT_TRUE(work.Contains(vcl::TPoint{w->Left(), w->Top()}));
        EXPECT_LE(w->Left() + w->Width(), work.Right);
        EXPECT_LE(w->Top() + w->Height(), work.Bottom);
        Menu->CloseMenu(false);
    }
}

TEST_F(PopupMenuTest, KeyboardMovesOverUsableRowsOnlyAndOpensSubMenus) {
    // 0 A, 1 separator, 2 disabled, 3 hidden, 4 B, 5 Sub (with Sub 1, Sub 2), 6 last disabled
    Add(Menu, "A");
    Add(Menu, "-");
    Add(Menu, "Disabled")->SetEnabled(false);
    Add(Menu, "Hidden")->SetVisible(false);
    Add(Menu, "B");
    FXPopupItem* sub = Add(Menu, "Sub");
    Add(sub, "Sub 1");
    Add(sub, "Sub 2");
    Add(Menu, "Last")->SetEnabled(false);
    Open();

    // The steps form one session: each starts from the row and the open levels that the step
    // before left, so their order matters. From row 0 Down lands on 4, since 1, 2 and 3 are a
    // separator, disabled and hidden; from 5 it stays, since 6 is disabled.
    struct Step {
        const char* Keys;
        uint16_t Key;
        int Hover;    // hovered row of the menu after the key
        int SubHover; // hovered row of the sub-menu, -2: sub-menu closed
        bool MenuOpen;
        std::vector<std::string> Fired;
    } steps[] = {
        {"Enter with no row hovered", vcl::VK_RETURN, -1, -2, true, {}},
        {"Up with no row hovered stays", vcl::VK_UP, -1, -2, true, {}},
        {"Down goes to the first row", vcl::VK_DOWN, 0, -2, true, {}},
        {"Up from the first row stays", vcl::VK_UP, 0, -2, true, {}},
        {"Down skips separator, disabled and hidden rows", vcl::VK_DOWN, 4, -2, true, {}},
        {"Down to the sub-menu row", vcl::VK_DOWN, 5, -2, true, {}},
        {"Down past the last usable row stays", vcl::VK_DOWN, 5, -2, true, {}},
        {"Right opens the sub-menu on its first row", vcl::VK_RIGHT, 5, 0, true, {}},
        {"Down in the sub-menu", vcl::VK_DOWN, 5, 1, true, {}},
        {"Left closes the sub-menu", vcl::VK_LEFT, 5, -2, true, {}},
        {"Left on the root does nothing", vcl::VK_LEFT, 5, -2, true, {}},
        {"Enter on the sub-menu row opens it", vcl::VK_RETURN, 5, 0, true, {}},
        {"Escape closes the sub-menu only", vcl::VK_ESCAPE, 5, -2, true, {}},
        {"Up back to B", vcl::VK_UP, 4, -2, true, {}},
        {"Space executes B and closes", vcl::VK_SPACE, 4, -2, false, {"item B 4", "click B"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Keys);
        Log.clear();
        Backend->PressKey(s.Key);
        App->ProcessMessages();
        // HoverIndex outlives the showing of the menu: after Space closes it, it still reads 4.
        EXPECT_EQ(Menu->HoverIndex(), s.Hover);
        EXPECT_EQ(sub->IsOpen(), s.SubHover != -2);
        if (s.SubHover != -2) {
            EXPECT_EQ(sub->HoverIndex(), s.SubHover);
        }
        EXPECT_EQ(Menu->IsOpen(), s.MenuOpen);
        EXPECT_EQ(Log, s.Fired);
    }
}

TEST_F(PopupMenuTest, DisabledAndSeparatorRowsNeverExecuteFromTheKeyboard) {
    Add(Menu, "Disabled")->SetEnabled(false);
    Add(Menu, "-");
    Open();
    // No row is usable, so Down and Up find nothing to hover, and Enter and Space have no row to
    // execute.
    for (uint16_t key : {vcl::VK_DOWN, vcl::VK_RETURN, vcl::VK_UP, vcl::VK_SPACE}) {
        Backend->PressKey(key);
        App->ProcessMessages();
    }
    EXPECT_EQ(Menu->HoverIndex(), -1);
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(Menu->IsOpen());
}

TEST_F(PopupMenuTest, MouseHoversEnabledRowsAndExecutesByFlags) {
    FXPopupItem* plain = Add(Menu, "Plain");
    FXPopupItem* disabled = Add(Menu, "Disabled");
    disabled->SetEnabled(false);
    FXPopupItem* radio = Add(Menu, "Radio");
    radio->SetRadioItem(true);
    radio->SetAutoCheck(true);
    radio->SetChecked(true);
    // Without OnClick the log holds just OnCheck and the menu's own event, which shows whether a
    // check took place.
    radio->OnClick = nullptr;
    radio->OnCheck = [this](vcl::TObject*) { Log.push_back("check"); };
    FXPopupItem* toggle = Add(Menu, "Toggle");
    toggle->SetAutoCheck(true);
    toggle->OnClick = nullptr;
    toggle->OnCheck = [this](vcl::TObject*) { Log.push_back("check"); };
    FXPopupItem* hidden = Add(Menu, "Hidden");
    hidden->SetVisible(false);
    Menu->SetCloseOnCheck(true);
    Open();

    EXPECT_TRUE(hidden->Bounds().IsEmpty());
    Backend->MouseMove(RowPoint(Menu, disabled));
    EXPECT_EQ(Menu->HoverIndex(), -1);

    struct Case {
        const char* What;
        FXPopupItem* Item;
        std::vector<std::string> Fired;
        bool Checked;
    } cases[] = {
        {"a plain item with OnClick", plain, {"item Plain 0", "click Plain"}, false},
        {"a checked radio item stays checked, no OnCheck, still closes", radio, {"item Radio 2"}, true},
        {"an auto-check item toggles", toggle, {"check", "item Toggle 3"}, true},
    };
    // Each click closes the menu, so every round opens it again. The log also fixes the order of
    // events: OnCheck comes before the menu's event, and the menu's event before the item's
    // OnClick.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Log.clear();
        Open();
        ASSERT_TRUE(Menu->IsOpen());
        Backend->Click(RowPoint(Menu, c.Item));
        App->ProcessMessages();
        EXPECT_EQ(Log, c.Fired);
        EXPECT_EQ(c.Item->Checked(), c.Checked);
        EXPECT_FALSE(Menu->IsOpen());
    }

    // Without CloseOnCheck an auto-check item keeps the menu open.
    Menu->SetCloseOnCheck(false);
    Open();
    Backend->Click(RowPoint(Menu, toggle));
    EXPECT_TRUE(Menu->IsOpen());
    // The loop left the toggle checked, so this click turns it off.
    EXPECT_FALSE(toggle->Checked());
}

TEST_F(PopupMenuTest, SubMenuItemOpensOnHoverAndClickButNeverExecutes) {
    Add(Menu, "A");
    FXPopupItem* sub = Add(Menu, "Sub");
    FXPopupItem* inner = Add(sub, "Inner");
    Open();
    Backend->MouseMove(RowPoint(Menu, sub));
    App->ProcessMessages();
    ASSERT_TRUE(sub->IsOpen());
    EXPECT_EQ(sub->ParentPopup(), Menu);
    EXPECT_EQ(sub->ParentMenu(), Menu);
    // Opened by the mouse the sub-menu hovers no row, whereas the Right key starts on its row 0.
    EXPECT_EQ(sub->HoverIndex(), -1);
    // The sub-menu overlaps its parent by 10 and lines up with its row: 300 + 215 - 10 = 505
    // across, and 200 + 5 + 35 = 240 down for the second row.
    EXPECT_EQ(sub->Window()->Left(), Menu->Window()->Left() + Menu->Window()->Width() - 10);
    EXPECT_EQ(sub->Window()->Top(), Menu->Window()->Top() + sub->Bounds().Top);

    Backend->Click(RowPoint(Menu, sub));
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(sub->IsOpen());

    // Moving to another row closes the sub-menu.
    Backend->MouseMove(RowPoint(Menu, Menu->GetMenuItem(0)));
    EXPECT_FALSE(sub->IsOpen());

    // Executing a row of the sub-menu closes every level.
    Backend->MouseMove(RowPoint(Menu, sub));
    // RowPoint needs the sub-menu's window, so the mouse has to reopen it on the line before.
    Backend->Click(RowPoint(sub, inner));
    App->ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"item Inner 0", "click Inner"}));
    EXPECT_FALSE(sub->IsOpen());
    EXPECT_FALSE(Menu->IsOpen());
}

TEST_F(PopupMenuTest, FreeingItemsOrAnOpenMenuLeavesNothingBehind) {
    FXPopupItem* a = Add(Menu, "A");
    FXPopupItem* sub = Add(Menu, "Sub");
    Add(sub, "Inner");
    // Freeing an item takes it out of its parent's list as well, so Sub moves up to index 0.
    vcl::Free(a);
    ASSERT_EQ(Menu->GetMenuItemCount(), 1);
    EXPECT_EQ(Menu->GetMenuItem(0), sub);

    // A menu freed while it and its sub-menu show.
    Open();
    Backend->MouseMove(RowPoint(Menu, sub));
    ASSERT_TRUE(sub->IsOpen());
    // Counted while both windows show, so freeing the menu must remove two forms: its own and the
    // sub-menu's.
    const int forms = vcl::Screen->FormCount();
    vcl::Free(Menu);
    Menu = nullptr;
    App->ProcessMessages();
    // A timer left running by the freed menu would get its turn here and reach an object that is
    // gone.
    Timers.Advance(1000);
    EXPECT_EQ(vcl::Screen->FormCount(), forms - 2);
}

TEST_F(PopupMenuTest, EveryOpeningAnimationEndsAtTheFullSizeAndOpacity) {
    for (int i = 0; i < 4; ++i)
        Add(Menu, "Row " + std::to_string(i));
    struct Case {
        FXAnimateSelection Type;
        vcl::TPoint At;
        int Top;
    } cases[] = {
        {FXAnimateSelection::Opacity, {300, 200}, 200},
        {FXAnimateSelection::Linear, {300, 200}, 200},
        {FXAnimateSelection::Square, {300, 200}, 200},
        // Near the bottom it opens upwards, above the cursor.
        {FXAnimateSelection::Linear, {300, 1000}, 1000 - 150},
        {FXAnimateSelection::Square, {300, 1000}, 1000 - 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Type) << " at " << c.At.Y);
        Menu->SetAnimationType(c.Type);
        Open(c.At);
        // These animations take time, so the window is read only when Opening turns false; before
        // that it may still be partly grown or transparent.
        rtl::MainThreadWaitUntil([&] { return !Menu->Opening(); });
        App->ProcessMessages();
        vcl::TForm* w = Menu->Window();
        // 1000 + 150 passes the work area's bottom at 1040, so those cases end at 1000 - 150 =
        // 850.
        EXPECT_EQ(w->BoundsRect(), vcl::Bounds(300, c.Top, 215, 150));
        EXPECT_EQ(w->AlphaBlendValue(), 255);
        Menu->CloseMenu(false);
    }
}

TEST_F(PopupMenuTest, WindowShowsTheBlurredScreenUnlessTheMenuIsFlat) {
    // The whole desktop shows red.
    const vcl::TRect desktop = vcl::Screen->DesktopRect();
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, desktop.Width(), desktop.Height());
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    Backend->SetScreenImage(image, desktop.TopLeft());
    cairo_surface_destroy(image);
    // Comes after the new screen image is set, so the glass has to be made from the red desktop
    // and not from something kept earlier.
    ReleaseBlurMaterialImages();
    Add(Menu, "A");

    struct Case {
        const char* What;
        bool Flat;
        bool Custom;
        FXBlurVersion Version;
        // $BBGGRR bounds of the background pixel, per channel.
        uint32_t Low, High;
    } cases[] = {
        {"glass: the red screen under a white tint", false, false, FXBlurVersion::Screenshot, 0xA0A0F0,
         0xE8E8FF},
        {"flat: the material's plain white", true, false, FXBlurVersion::None, 0xFFFFFF, 0xFFFFFF},
        {"flat with the menu's colours", true, true, FXBlurVersion::None, 0x336699, 0x336699},
    };
    for (const Case& c : cases) {
        Menu->SetFlatMenu(c.Flat);
        Menu->CustomColors()->SetEnabled(c.Custom);
        // Set in every round but used only with CustomColors enabled: the plain flat case stays
        // white. In $BBGGRR this is red 0x99, green 0x66, blue 0x33.
        Menu->CustomColors()->SetLightBackGround(0x336699);
        Menu->CloseMenu(true); // the window takes the settings when it is made
        Open();
        vcl::TForm* w = Menu->Window();
        ASSERT_NE(Menu->GlassBlur(), nullptr) << c.What;
        EXPECT_EQ(Menu->GlassBlur()->Version(), c.Version) << c.What;
        EXPECT_EQ(Menu->GlassBlur()->RefreshMode(), FXGlassRefreshMode::Manual) << c.What;
        // Taken near the right end of the row, clear of its text; the mask drops the alpha byte.
        const uint32_t got = w->PresentedPixel(w->Width() - 30, w->Height() / 2) & 0xFFFFFF;
        // Channels are compared one by one, since a comparison of whole numbers would be ruled by
        // blue, the high byte. Under glass red must be at least 0xF0 while green and blue stay
        // between 0xA0 and 0xE8, which neither pure red nor pure white meets.
        for (int shift : {0, 8, 16}) {
            const uint32_t v = (got >> shift) & 0xFF;
            EXPECT_GE(v, (c.Low >> shift) & 0xFF) << c.What << std::hex << " pixel " << got;
            EXPECT_LE(v, (c.High >> shift) & 0xFF) << c.What << std::hex << " pixel " << got;
        }
    }
    Menu->CloseMenu(true);
    ReleaseBlurMaterialImages();
}

// The glass menu's rows over a bright and a dark screen, in both themes: enabled text reads at
// 4.5:1 or more against the glass behind it; disabled text is muted (clearly weaker than the
// enabled text) yet still seen.
TEST_F(PopupMenuTest, GlassRowsReadOverAnyScreenAndDisabledRowsLookMuted) {
    FXPopupItem* enabled = Add(Menu, "Enabled row text");
    FXPopupItem* disabled = Add(Menu, "Disabled row text");
    disabled->SetEnabled(false);
    // The strongest contrast of a row's pixels against the glass at the row's right end.
    auto rowContrast = [&](FXPopupItem* item) {
        vcl::TForm* w = Menu->Window();
        const vcl::TRect r = item->Bounds();
        // Sampled in the row itself, 12 from the window's right edge, so the text is measured
        // against the glass beside it and not against another part of the window.
        const vcl::TColor glass = w->PresentedPixel(w->Width() - 12, (r.Top + r.Bottom) / 2) & 0xFFFFFF;
        // 1 is the ratio of two equal colours, the lowest there is. The largest value stands for
        // the core of the letters, as their smoothed edges mix with the glass and give less.
        double strongest = 1;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Left + (r.Right - r.Left) / 2; ++x)
                strongest = std::max(strongest, ContrastRatio(w->PresentedPixel(x, y) & 0xFFFFFF, glass));
        return strongest;
    };
    const vcl::TRect desktop = vcl::Screen->DesktopRect();
    for (const bool dark : {false, true})
        for (const double screen : {1.0, 0.0}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (screen > 0 ? " over white" : " over black"));
            cairo_surface_t* image =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, desktop.Width(), desktop.Height());
            cairo_t* cr = cairo_create(image);
            cairo_set_source_rgb(cr, screen, screen, screen);
            cairo_paint(cr);
            cairo_destroy(cr);
            Backend->SetScreenImage(image, desktop.TopLeft());
            cairo_surface_destroy(image);
            ReleaseBlurMaterialImages();
            GlobalThemeManager->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
            Menu->UpdateTheme(true); // as a themed form does for what it owns
            // The window is made again, so it takes the new theme and the new screen.
            Menu->CloseMenu(true);
            Open();
            const double on = rowContrast(enabled), off = rowContrast(disabled);
            EXPECT_GE(on, 4.5);
            EXPECT_GE(off, 2.0) << "seen";
            // Tied to the enabled text, not to a fixed figure: with enabled text at 6, disabled
            // text may lie between 2 and 4.
            EXPECT_LE(off, on / 1.5) << "muted";
        }
    Menu->CloseMenu(true);
    ReleaseBlurMaterialImages();
}
