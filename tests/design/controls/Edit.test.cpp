/*
 * Drives a real FXEdit on a form through a simulated keyboard and mouse and checks its text,
 * caret, selection, events, clipboards, menu and painted pixels. The fixture builds a focused edit
 * for each test; Start puts it into a known state, Press, Type and ScreenAt feed it input, and a
 * string collects its change events in firing order. Key behaviour is mostly written as tables of
 * cases that RunCases plays on one shared edit, so a setting changed in one row stays for the next
 * unless it is set again. FXEditHistory, the undo store, is also tested alone, without a form. The
 * picture tests read pixels of the form and compare them with the edit's own colour sets.
 */
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/design/controls/ThemedFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace Lumo;

namespace {

// Handed over as the modifier state of a key event; Press sends no separate events for the Ctrl or
// Shift key itself.
constexpr vcl::TShiftState Ctrl{vcl::ssCtrl};
constexpr vcl::TShiftState Shift{vcl::ssShift};
constexpr vcl::TShiftState CtrlShift{vcl::ssCtrl, vcl::ssShift};

class EditTest : public ThemedControlTest {
protected:
    // A focused edit 200 x 35 at (10, 10) of the form, counting its events in order.
    void SetUp() override {
        // Comes first because Form, used just below as owner and parent of the edit, belongs to
        // the themed fixture.
        ThemedControlTest::SetUp();
        Keys = vcl::backend::OffscreenBackend();
        Edit = vcl::Create<FXEdit>(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 35);
        Edit->OnChange = [this](vcl::TObject*) { Events += "C"; };
        Edit->OnChangeValue = [this](vcl::TObject*) { Events += "V"; };
        // Many tests rely on this focus: without it the body is painted differently, no caret is
        // drawn and TextCursorRect is empty.
        Edit->SetFocus();
        App->ProcessMessages();
    }
    // Sets a text and a selection from code, then forgets the events.
    void Start(const std::string& text, int position, int length = 0) {
        // The order matters: the caret is kept inside the current text, so the text goes in first,
        // and the selection length counts from the position. SetText also empties the undo history
        // and fires OnChangeValue, which is why the events are cleared last. It works on a
        // read-only edit too, since that blocks only the user's edits.
        Edit->SetText(text);
        Edit->SetPosition(position);
        Edit->SetSelectionLength(length);
        Events.clear();
    }
    void Press(uint16_t key, vcl::TShiftState shift = {}) {
        Keys->KeyDown(key, shift);
        Keys->KeyUp(key, shift);
    }
    // The key is 'A' whatever the text, because the inserted characters come from Char alone. One
    // call may commit several characters at once, as an input method does.
    void Type(const std::string& text) {
        Keys->KeyDown('A');
        Keys->Char(text);
        Keys->KeyUp('A');
    }
    // The form point of a text position at the vertical middle of the edit.
    vcl::TPoint ScreenAt(int position) {
        // Positions count UTF-16 units, so the prefix is cut from Text16 and turned into UTF-8
        // only for measuring. A position past the end gives the end of the text, as substr clamps
        // the count.
        const std::u16string shown = Edit->Text16().substr(0, size_t(position));
        vcl::TCanvas& canvas = Edit->Buffer();
        // TextWidth measures with whatever font the canvas holds, so the edit's text font has to
        // be put in first.
        canvas.Font().Assign(Edit->TextFont());
        // Text start, minus the pixels scrolled off on the left, plus the width of the characters
        // before the position. The result is then turned into screen coordinates, which the
        // simulated mouse calls take.
        const int x = Edit->TxtRect().Left - Edit->CutPosition() + canvas.TextWidth(rtl::Utf16ToUtf8(shown));
        return Edit->ClientToScreen({x, Edit->Height() / 2});
    }

    vcl::backend::TOffscreenBackend* Keys = nullptr;
    FXEdit* Edit = nullptr;
    // One letter per event in firing order: "C" for OnChange, "V" for OnChangeValue. Typing one
    // character appends "CV", setting the text from code only "V".
    std::string Events;
};

// One row of a key table: a start state, an action and the expected end state. The position is the
// left end of a selection whichever way it was made: Shift+Left twice from 3 gives position 1,
// length 2.
struct KeyCase {
    const char* Name;
    std::string Text;
    int Position, Length; // the start: position and selection length
    std::function<void()> Do;
    std::string Result;
    int ResultPosition, ResultLength;
    // Which end the next Shift+arrow moves: true when the left end is the moving one. It means
    // nothing when ResultLength is 0.
    bool GoesLeft;
};

// The start callback is passed in because Start is a protected member of the fixture, which a free
// function cannot call; the lambdas in the test bodies can. Failures are reported with the case's
// name and do not stop the following rows.
void RunCases(EditTest& test, FXEdit* edit, const std::vector<KeyCase>& cases,
              const std::function<void(const std::string&, int, int)>& start) {
    for (const KeyCase& c : cases) {
        start(c.Text, c.Position, c.Length);
        c.Do();
        EXPECT_EQ(edit->Text(), c.Result) << c.Name;
        EXPECT_EQ(edit->Position(), c.ResultPosition) << c.Name;
        EXPECT_EQ(edit->SelectionLength(), c.ResultLength) << c.Name;
        // An empty selection has no direction, so the flag is compared only when something is
        // selected.
        if (c.ResultLength > 0) {
            EXPECT_EQ(edit->SelectionGoesLeft(), c.GoesLeft) << c.Name;
        }
    }
    (void)test;
}

} // namespace

TEST_F(EditTest, KeysEditMoveAndSelect) {
    auto start = [this](const std::string& t, int p, int l) { Start(t, p, l); };
    // Builds an action to run later. The key and modifiers are captured by value, because the
    // parameters are gone by the time RunCases calls it.
    auto key = [this](uint16_t k, vcl::TShiftState s = {}) { return [this, k, s] { Press(k, s); }; };
    // Like key, but pressed n times in a row, for selections that grow step by step or run into an
    // end of the text.
    auto keys = [this](uint16_t k, int n, vcl::TShiftState s) {
        return [this, k, n, s] {
            for (int i = 0; i < n; ++i)
                Press(k, s);
        };
    };
    // Two rows worth tracing: Ctrl+Backspace at 6 in "one two" goes back to the word start at 4
    // and removes "tw", leaving "one o" with the caret at 4. Ctrl+Left from 11 in "one two_three"
    // stops at 8, so the underscore separates words as a space does.
    std::vector<KeyCase> cases = {
        {"typing inserts at the caret", "abc", 1, 0, [this] { Type("X"); }, "aXbc", 2, 0, false},
        {"typing replaces the selection", "abcd", 1, 2, [this] { Type("X"); }, "aXd", 2, 0, false},
        {"typing a committed text of several characters", "ab", 1, 0, [this] { Type("xyz"); }, "axyzb", 4, 0,
         false},
        {"Backspace", "abc", 2, 0, key(vcl::VK_BACK), "ac", 1, 0, false},
        {"Backspace at the start", "abc", 0, 0, key(vcl::VK_BACK), "abc", 0, 0, false},
        {"Backspace deletes the selection", "abcd", 1, 2, key(vcl::VK_BACK), "ad", 1, 0, false},
        {"Ctrl+Backspace deletes back to the word start", "one two", 6, 0, key(vcl::VK_BACK, Ctrl), "one o",
         4, 0, false},
        {"Delete", "abc", 1, 0, key(vcl::VK_DELETE), "ac", 1, 0, false},
        {"Delete at the end", "abc", 3, 0, key(vcl::VK_DELETE), "abc", 3, 0, false},
        {"Delete deletes the selection", "abcd", 1, 2, key(vcl::VK_DELETE), "ad", 1, 0, false},
        {"Left", "abc", 2, 0, key(vcl::VK_LEFT), "abc", 1, 0, false},
        {"Left at the start", "abc", 0, 0, key(vcl::VK_LEFT), "abc", 0, 0, false},
        {"Left drops the selection at its left end", "abcd", 1, 2, key(vcl::VK_LEFT), "abcd", 1, 0, false},
        {"Right", "abc", 1, 0, key(vcl::VK_RIGHT), "abc", 2, 0, false},
        {"Right at the end", "abc", 3, 0, key(vcl::VK_RIGHT), "abc", 3, 0, false},
        {"Right drops the selection at its right end", "abcd", 1, 2, key(vcl::VK_RIGHT), "abcd", 3, 0, false},
        {"Up acts as Left", "abc", 2, 0, key(vcl::VK_UP), "abc", 1, 0, false},
        {"Down acts as Right", "abc", 1, 0, key(vcl::VK_DOWN), "abc", 2, 0, false},
        {"Home does nothing", "abc", 2, 0, key(vcl::VK_HOME), "abc", 2, 0, false},
        {"End does nothing", "abc", 1, 0, key(vcl::VK_END), "abc", 1, 0, false},
        {"Shift+Left selects leftwards", "abcd", 3, 0, keys(vcl::VK_LEFT, 2, Shift), "abcd", 1, 2, true},
        {"Shift+Left stops at the start", "abcd", 1, 0, keys(vcl::VK_LEFT, 3, Shift), "abcd", 0, 1, true},
        {"Shift+Right selects rightwards", "abcd", 1, 0, keys(vcl::VK_RIGHT, 2, Shift), "abcd", 1, 2, false},
        {"Shift+Right stops at the end", "abcd", 3, 0, keys(vcl::VK_RIGHT, 3, Shift), "abcd", 3, 1, false},
        {"Shift+Right shrinks a leftward selection", "abcd", 3, 0,
         [&] { Press(vcl::VK_LEFT, Shift), Press(vcl::VK_LEFT, Shift), Press(vcl::VK_RIGHT, Shift); }, "abcd",
         2, 1, true},
        {"Shift+Left shrinks a rightward selection", "abcd", 1, 0,
         [&] { Press(vcl::VK_RIGHT, Shift), Press(vcl::VK_RIGHT, Shift), Press(vcl::VK_LEFT, Shift); },
         "abcd", 1, 1, false},
        {"Ctrl+Left jumps to the word start", "one two_three", 11, 0, key(vcl::VK_LEFT, Ctrl),
         "one two_three", 8, 0, false},
        {"Ctrl+Right jumps past the separator", "one two", 1, 0, key(vcl::VK_RIGHT, Ctrl), "one two", 4, 0,
         false},
        {"Ctrl+Shift+Right selects a word", "one two", 0, 0, key(vcl::VK_RIGHT, CtrlShift), "one two", 0, 4,
         false},
        {"Ctrl+Shift+Left selects a word leftwards", "one two", 7, 0, key(vcl::VK_LEFT, CtrlShift), "one two",
         4, 3, true},
        {"Ctrl+A", "abc", 1, 0, key('A', Ctrl), "abc", 0, 3, false},
        {"a character with Ctrl down is no text", "abc", 1, 0,
         [this] { Keys->KeyDown('B', Ctrl), Keys->Char("b"), Keys->KeyUp('B', Ctrl); }, "abc", 1, 0, false},
        {"Escape and Tab characters are no text", "abc", 1, 0,
         [this] { Keys->Char("\x1b"), Keys->Char("\t"), Keys->Char("\b"); }, "abc", 1, 0, false},
    };
    RunCases(*this, Edit, cases, start);
}

TEST_F(EditTest, PositionsCountUtf16UnitsAndNeverSplitASurrogatePair) {
    // "a", U+1F600 (two units), "b".
    const std::string face = "\xF0\x9F\x98\x80";
    // Units: "a" is 0, the pair is 1 and 2, "b" is 3. The caret may stand at 0, 1, 3 and 4, but
    // not at 2.
    const std::string text = "a" + face + "b";
    auto start = [this](const std::string& t, int p, int l) { Start(t, p, l); };
    auto key = [this](uint16_t k, vcl::TShiftState s = {}) { return [this, k, s] { Press(k, s); }; };
    // The last two rows show the two roundings. A caret set to 2 falls back to 1, while a
    // selection of 2 units from 0 would end at 2 and is stretched to 3, so the pair is either left
    // out or taken whole.
    std::vector<KeyCase> cases = {
        {"Right steps over the pair", text, 1, 0, key(vcl::VK_RIGHT), text, 3, 0, false},
        {"Left steps over the pair", text, 3, 0, key(vcl::VK_LEFT), text, 1, 0, false},
        {"Shift+Right selects the pair", text, 1, 0, key(vcl::VK_RIGHT, Shift), text, 1, 2, false},
        {"Shift+Left selects the pair", text, 3, 0, key(vcl::VK_LEFT, Shift), text, 1, 2, true},
        {"Backspace deletes the pair", text, 3, 0, key(vcl::VK_BACK), "ab", 1, 0, false},
        {"Delete deletes the pair", text, 1, 0, key(vcl::VK_DELETE), "ab", 1, 0, false},
        {"typing a pair moves by two units", "ab", 1, 0, [&] { Type(face); }, text, 3, 0, false},
        {"a position inside the pair goes before it", text, 0, 0, [this] { Edit->SetPosition(2); }, text, 1,
         0, false},
        {"a selection ending inside the pair takes it whole", text, 0, 0,
         [this] { Edit->SetSelectionLength(2); }, text, 0, 3, false},
    };
    RunCases(*this, Edit, cases, start);
    // The string has six UTF-8 bytes but four UTF-16 units, and the length is counted in units.
    Start(text, 0);
    EXPECT_EQ(Edit->TextLength(), 4);
}

TEST_F(EditTest, TheCaretStopsOnlyBetweenGraphemeClusters) {
    // A family emoji (three people joined by zero-width joiners: 8 units) and an "e" with a
    // combining acute accent (2 units), each one character for the user.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string accent = "e\xCC\x81";
    // Units: "a" is 0, the family 1 to 8, "b" 9, the accented letter 10 and 11, "c" 12. The caret
    // stops are therefore 0, 1, 9, 10, 12 and 13.
    const std::string text = "a" + family + "b" + accent + "c";
    auto start = [this](const std::string& t, int p, int l) { Start(t, p, l); };
    auto key = [this](uint16_t k, vcl::TShiftState s = {}) { return [this, k, s] { Press(k, s); }; };
    // Same roundings as for a surrogate pair, but over a whole cluster: a selection of 3 units
    // from 1 would end at 4, inside the emoji, and becomes 8 units, ending at 9.
    std::vector<KeyCase> cases = {
        {"Right steps over the emoji", text, 1, 0, key(vcl::VK_RIGHT), text, 9, 0, false},
        {"Left steps over the emoji", text, 9, 0, key(vcl::VK_LEFT), text, 1, 0, false},
        {"Right steps over the accented letter", text, 10, 0, key(vcl::VK_RIGHT), text, 12, 0, false},
        {"Shift+Left selects the accented letter", text, 12, 0, key(vcl::VK_LEFT, Shift), text, 10, 2, true},
        {"Backspace deletes the emoji whole", text, 9, 0, key(vcl::VK_BACK), "ab" + accent + "c", 1, 0,
         false},
        {"Delete deletes the emoji whole", text, 1, 0, key(vcl::VK_DELETE), "ab" + accent + "c", 1, 0, false},
        {"Backspace deletes the accented letter whole", text, 12, 0, key(vcl::VK_BACK), "a" + family + "bc",
         10, 0, false},
        {"a position inside the emoji goes to its start", text, 0, 0, [this] { Edit->SetPosition(4); }, text,
         1, 0, false},
        {"a selection ending inside the emoji takes it whole", text, 1, 0,
         [this] { Edit->SetSelectionLength(3); }, text, 1, 8, false},
    };
    RunCases(*this, Edit, cases, start);
}

TEST_F(EditTest, EditsKeepTheTextTheUserTyped) {
    // Each case: the start, what the user does, the text and caret after it, and after one Ctrl+Z.
    struct Case {
        const char* Name;
        FXCharCase CharCase;
        std::string Text;
        int Position, Length;
        std::function<void()> Do;
        std::string Result;
        int ResultPosition;
        // The text after a single Ctrl+Z, which shows how much of the action counted as one undo
        // step.
        std::string Undone;
    };
    // The clipboard is filled when the action runs, not when the table is built; otherwise each
    // row would overwrite the clip of the rows before it.
    auto paste = [this](const std::string& clip) {
        return [this, clip] {
            vcl::Clipboard().SetAsText(clip);
            Press('V', Ctrl);
        };
    };
    // In the first row the sharp s turns into "SS", so six typed characters give seven letters and
    // the caret ends at 7; undo takes back only the final "E". In the CR LF row three line breaks
    // of different kinds become three spaces, 3 + 1 + 3 + 1 + 5 + 1 = 14 units.
    const std::vector<Case> cases = {
        {"capitals grow a sharp s into two letters and the caret follows", FXCharCase::Uppercase, "", 0, 0,
         [this] { Type("s"), Type("t"), Type("r"), Type("a"), Type("\xC3\x9F"), Type("e"); }, "STRASSE", 7,
         "STRASS"},
        {"a pasted sharp s in capitals", FXCharCase::Uppercase, "AB", 1, 0, paste("\xC3\x9F"), "ASSB", 3,
         "AB"},
        {"typing over a selection is one step", FXCharCase::Both, "abcd", 1, 2, [this] { Type("X"); }, "aXd",
         2, "abcd"},
        {"a pasted line break becomes a space", FXCharCase::Both, "ab", 1, 0, paste("one\ntwo"), "aone twob",
         8, "ab"},
        {"a pasted CR LF is one space", FXCharCase::Both, "", 0, 0, paste("one\r\ntwo\rthree\n"),
         "one two three ", 14, ""},
        {"\"/\" over a selection made with Ctrl+A", FXCharCase::Both, "/opt/app", 0, 0,
         [this] {
             // The real keyboard: Ctrl goes down and up around A; "/" comes as text without a key.
             Keys->KeyDown(vcl::VK_CONTROL), Keys->KeyDown('A', Ctrl), Keys->KeyUp('A', Ctrl);
             // Once Ctrl is released, the "/" must count as text again. If the edit still took
             // Ctrl for held, it would drop the character, as it does for a "b" typed with Ctrl
             // down.
             Keys->KeyUp(vcl::VK_CONTROL, Ctrl), Keys->Char("/");
         },
         "/", 1, "/opt/app"},
    };
    for (const Case& c : cases) {
        // Set before Start, so that the start text already goes in under this row's case and the
        // case of the previous row does not linger. Start then empties the history, which leaves
        // only the steps of this row to undo.
        Edit->SetCharCase(c.CharCase);
        Start(c.Text, c.Position, c.Length);
        c.Do();
        EXPECT_EQ(Edit->Text(), c.Result) << c.Name;
        EXPECT_EQ(Edit->Position(), c.ResultPosition) << c.Name;
        Press('Z', Ctrl);
        EXPECT_EQ(Edit->Text(), c.Undone) << c.Name << ": one Ctrl+Z";
    }
}

// Uses the history by itself: Record takes the text before and after a change, Undo takes the
// current text and puts the earlier one back into it.
TEST(EditHistoryTest, StepsHoldTheChangeAndTheHistoryStaysBounded) {
    FXEditHistory history;
    std::u16string text = u"hello world";
    // An insertion, a deletion, a replacement and a repeat of the same text, in that order.
    const std::u16string steps[] = {u"hello big world", u"hello big", u"HELLO big", u"HELLO big"};
    for (const std::u16string& next : steps) {
        history.Record(text, next);
        text = next;
    }
    EXPECT_EQ(history.Count(), 3) << "an unchanged text adds no step";
    // Inserting "big " costs 4 units, deleting " world" 6, and turning "hello" into "HELLO" 5
    // removed plus 5 added. The common start and end of the two texts are not stored.
    EXPECT_EQ(history.Units(), 4u + 6u + 10u) << "each step holds only what went and what came";
    // Undo runs from the newest step back, so the expected texts are the earlier ones in reverse
    // order.
    for (const char16_t* before : {u"hello big", u"hello big world", u"hello world"}) {
        ASSERT_TRUE(history.Undo(text));
        EXPECT_EQ(text, before);
    }
    EXPECT_FALSE(history.Undo(text));

    // The step leads from "a" to "ab", so it can be undone only on "ab". Offered "xyz", Undo
    // refuses, leaves the text as it is and empties the history.
    history.Record(u"a", u"ab");
    std::u16string other = u"xyz";
    EXPECT_FALSE(history.Undo(other)) << "a text the step did not leave is not touched";
    EXPECT_EQ(other, u"xyz");
    EXPECT_TRUE(history.Empty());

    text.clear();
    // Each round adds a single unit, so it is the limit on steps that is reached here and not the
    // one on units.
    for (size_t i = 0; i < FXEditHistory::MaxSteps + 50; ++i) {
        const std::u16string next = text + u'x';
        history.Record(text, next);
        text = next;
    }
    EXPECT_EQ(size_t(history.Count()), FXEditHistory::MaxSteps) << "the oldest steps go";
    // One step of MaxUnits + 1 units. The older steps go with it: they lead to the text before
    // this change, so none of them could be undone from the text after it.
    history.Record(text, text + std::u16string(FXEditHistory::MaxUnits + 1, u'y'));
    EXPECT_TRUE(history.Empty()) << "a step larger than the bound is not kept";
}

TEST_F(EditTest, CodeAssignmentsAndUserEditsReportDifferently) {
    Events.clear();
    Edit->SetText("abc");
    EXPECT_EQ(Events, "V") << "no OnChange from code";
    EXPECT_EQ(Edit->HistoryCount(), 0);
    // The events are not cleared in between, so the string below still begins with the "V" of the
    // assignment above.
    Edit->SetPosition(3);
    Type("d");
    EXPECT_EQ(Events, "VCV") << "typing: OnChange, then OnChangeValue";
    EXPECT_EQ(Edit->HistoryCount(), 1);
    // The caret stood at 4, behind the typed "d", and has to come back to 1, the end of the new
    // text.
    Edit->SetText("x");
    EXPECT_EQ(Edit->HistoryCount(), 0) << "code empties the history";
    EXPECT_EQ(Edit->Position(), 1) << "the caret is kept inside the shorter text";
    Edit->Clear();
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_EQ(Edit->Position(), 0);
}

TEST_F(EditTest, UndoRestoresEveryStepWithoutEventsAndKeepsTheCaretInside) {
    Start("", 0);
    // One Type call per letter, so that every letter becomes an undo step of its own.
    for (const char* c : {"a", "b", "c", "d"})
        Type(c);
    EXPECT_EQ(Edit->HistoryCount(), 4);
    Events.clear();
    // The caret was at 4 behind "d"; the restored "abc" has only 3 units, so it moves to 3.
    Press('Z', Ctrl);
    EXPECT_EQ(Edit->Text(), "abc");
    EXPECT_EQ(Edit->Position(), 3) << "clamped to the restored text";
    Press('Z', Ctrl), Press('Z', Ctrl), Press('Z', Ctrl);
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_EQ(Edit->Position(), 0);
    Press('Z', Ctrl);
    EXPECT_EQ(Edit->Text(), "") << "an empty history changes nothing";
    EXPECT_EQ(Events, "") << "undo fires no events";

    // Typing gives "axb" with the caret at 2. Ctrl+Z is refused while read-only; turning undo off
    // then throws away the pending step, and the "y" typed at 2 is not recorded, so the last
    // Ctrl+Z changes nothing.
    Start("ab", 1);
    Type("x");
    Edit->SetReadOnly(true);
    Press('Z', Ctrl);
    EXPECT_EQ(Edit->Text(), "axb") << "no undo in a read-only edit";
    Edit->SetReadOnly(false);
    Edit->SetCanUndo(false);
    EXPECT_EQ(Edit->HistoryCount(), 0);
    Type("y");
    Press('Z', Ctrl);
    EXPECT_EQ(Edit->Text(), "axyb");
}

TEST_F(EditTest, ClipboardKeys) {
    // A marker text: if a copy or cut went through without a selection, it would be replaced.
    vcl::Clipboard().SetAsText("kept");
    Start("hello world", 3);
    Press('C', Ctrl);
    EXPECT_EQ(vcl::Clipboard().AsText(), "kept") << "an empty selection leaves the clipboard alone";
    Press('X', Ctrl);
    EXPECT_EQ(Edit->Text(), "hello world");

    Start("hello world", 0, 5);
    Press('C', Ctrl);
    EXPECT_EQ(vcl::Clipboard().AsText(), "hello");
    Start("hello world", 6, 5);
    Press('X', Ctrl);
    EXPECT_EQ(vcl::Clipboard().AsText(), "world");
    EXPECT_EQ(Edit->Text(), "hello ");
    // Pastes the "world" left on the clipboard by the cut above: 1 + 5 puts the caret at 6.
    Start("ab", 1);
    Press('V', Ctrl);
    EXPECT_EQ(Edit->Text(), "aworldb");
    EXPECT_EQ(Edit->Position(), 6);
    Start("abcd", 1, 2);
    Press('V', Ctrl);
    EXPECT_EQ(Edit->Text(), "aworldd") << "paste replaces the selection";
    EXPECT_EQ(Edit->SelectionLength(), 0);

    Edit->SetReadOnly(true);
    // Setting the text from code still works here; paste, cut and typing do not, while Ctrl+C
    // does.
    Start("abcd", 1, 2);
    Press('V', Ctrl), Press('X', Ctrl), Type("z");
    EXPECT_EQ(Edit->Text(), "abcd") << "read-only";
    Press('C', Ctrl);
    EXPECT_EQ(vcl::Clipboard().AsText(), "bc") << "copying stays possible";
    Edit->SetReadOnly(false);

    // With a password character, Selection gives the mask and not the text. Copy leaves the
    // clipboard alone, and cut must not delete what it did not copy.
    Edit->SetPasswordChar(u'*');
    vcl::Clipboard().SetAsText("kept");
    Start("secret", 0, 6);
    Press('C', Ctrl), Press('X', Ctrl);
    EXPECT_EQ(vcl::Clipboard().AsText(), "kept") << "a password is never copied";
    EXPECT_EQ(Edit->Text(), "secret");
    EXPECT_EQ(Edit->Selection(), "******");
}

TEST_F(EditTest, NumbersOnlyRefusesOtherCharactersButAcceptsPastedIntegers) {
    Start("abc", 0);
    // Switching the mode on converts the text already in the edit, not just later input.
    Edit->SetNumbersOnly(true);
    EXPECT_EQ(Edit->Text(), "0") << "a text that is no integer becomes 0";
    Start("12", 2);
    // Typing is checked character by character and lets in no minus sign. A paste is checked as a
    // whole, which is why "-42" is accepted further down and "1.5" is refused entirely.
    Type("-"), Type("a");
    EXPECT_EQ(Edit->Text(), "12");
    Type("3");
    EXPECT_EQ(Edit->Text(), "123");
    vcl::Clipboard().SetAsText("1.5");
    Press('V', Ctrl);
    EXPECT_EQ(Edit->Text(), "123") << "no integer";
    Start("", 0);
    vcl::Clipboard().SetAsText("-42");
    Press('V', Ctrl);
    EXPECT_EQ(Edit->Text(), "-42");
    EXPECT_EQ(Edit->Value(), -42);

    // An empty text is allowed while the user is editing; it becomes "0" when the focus leaves.
    Start("", 0);
    Form->SetActiveControl(nullptr);
    EXPECT_EQ(Edit->Text(), "0") << "leaving an empty number field";
}

TEST_F(EditTest, CharCaseConvertsEveryEditAndValueReadsIntegers) {
    Edit->SetCharCase(FXCharCase::Uppercase);
    Start("abc", 3);
    EXPECT_EQ(Edit->Text(), "ABC");
    Type("d");
    EXPECT_EQ(Edit->Text(), "ABCD");
    // A change of case also converts the text that is already there.
    Edit->SetCharCase(FXCharCase::Lowercase);
    EXPECT_EQ(Edit->Text(), "abcd");
    EXPECT_EQ(Edit->Value(), 0) << "no integer";
    // Beyond the range of 32 bits, so the value has to travel through the text and back as a
    // 64-bit integer. A text that is no integer also reads as 0, so Value alone cannot tell it
    // from a real zero.
    Edit->SetValue(-1234567890123);
    EXPECT_EQ(Edit->Text(), "-1234567890123");
    EXPECT_EQ(Edit->Value(), -1234567890123);
}

TEST_F(EditTest, EnterFiresItsEventOnly) {
    int enters = 0;
    Edit->OnEnterPressed = [&](vcl::TObject*) { ++enters; };
    Start("ab", 1);
    // Enter arrives as a carriage return character. It must reach OnEnterPressed without being
    // inserted or reported as a change.
    Keys->Char("\r");
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(Edit->Text(), "ab");
    EXPECT_EQ(Events, "");
}

TEST_F(EditTest, MouseSetsTheCaretSelectsByDraggingAndWordsByDoubleClick) {
    Start("one two three", 0);
    Keys->Click(ScreenAt(5));
    EXPECT_EQ(Edit->Position(), 5);
    EXPECT_EQ(Edit->SelectionLength(), 0);

    // Dragged leftwards from 9 to 4: the position is still the left end, 4, and the length 9 - 4 =
    // 5. The move carries ssLeft to say that the button is held.
    Keys->MouseDown(ScreenAt(9));
    Keys->MouseMove(ScreenAt(4), vcl::TShiftState{vcl::ssLeft});
    Keys->MouseUp(ScreenAt(4));
    EXPECT_EQ(Edit->Position(), 4);
    EXPECT_EQ(Edit->SelectionLength(), 5);
    EXPECT_EQ(Edit->Selection(), "two t");

    // A double click in full: a normal press and release, then a second press with the
    // double-click flag set and its release.
    Keys->MouseDown(ScreenAt(5));
    Keys->MouseUp(ScreenAt(5));
    Keys->MouseDown(ScreenAt(5), vcl::mbLeft, {}, true);
    Keys->MouseUp(ScreenAt(5));
    EXPECT_EQ(Edit->Selection(), "two ") << "the word and the separator after it";

    // 30 pixels right of the last character; the caret goes to the end of the text, 13.
    vcl::TPoint end = ScreenAt(13);
    end.X += 30;
    Keys->Click(end);
    EXPECT_EQ(Edit->Position(), 13) << "right of the text";
}

TEST_F(EditTest, PositionAtSplitsEachCharacterInTheMiddle) {
    // Equal wide letters make the boundaries multiples of one width w. PositionAt takes an x
    // measured from the start of the text.
    Start("WWW", 0);
    vcl::TCanvas& canvas = Edit->Buffer();
    canvas.Font().Assign(Edit->TextFont());
    const int w = canvas.TextWidth("W");
    // With a zero or very small width the points tested below would fall together, so the test
    // stops here.
    ASSERT_GT(w, 4);
    EXPECT_EQ(Edit->PositionAt(0), 0);
    // The middle of the first W: up to it the caret goes before it, after it behind it.
    const int middle = w - w / 2;
    // With w = 13, for example, middle is 13 - 6 = 7: x = 7 still belongs to position 0 and x = 8
    // to position 1. Then 3 * w - 1 lies in the right half of the last letter, and 10 * w lies
    // past the text; both give 3.
    EXPECT_EQ(Edit->PositionAt(middle), 0);
    EXPECT_EQ(Edit->PositionAt(middle + 1), 1);
    EXPECT_EQ(Edit->PositionAt(w + 1), 1);
    EXPECT_EQ(Edit->PositionAt(3 * w - 1), 3);
    EXPECT_EQ(Edit->PositionAt(10 * w), 3);
}

TEST_F(EditTest, ALongTextScrollsWithTheCaret) {
    // 200 letters are wider than the 200-pixel edit. CutPosition is how many pixels of text are
    // scrolled off on the left, DrawPosition where the caret stands within the text rectangle.
    Start(std::string(200, 'x'), 0);
    EXPECT_TRUE(Edit->ExtendsBounds());
    EXPECT_EQ(Edit->CutPosition(), 0);
    Edit->SetPosition(200);
    EXPECT_GT(Edit->CutPosition(), 0);
    EXPECT_GE(Edit->DrawPosition(), 0);
    EXPECT_LE(Edit->DrawPosition(), Edit->TxtRect().Width());
    // Moving back to the start must scroll back too; the caret may stand up to two line widths
    // from the left edge.
    Edit->SetPosition(0);
    EXPECT_LE(Edit->DrawPosition(), 0 + 2 * Edit->LineSize());
    EXPECT_GE(Edit->DrawPosition(), 0);
    // A short text must also drop the scroll offset left by the long one, or it would be drawn
    // partly out of view.
    Start("short", 5);
    EXPECT_FALSE(Edit->ExtendsBounds());
    EXPECT_EQ(Edit->CutPosition(), 0) << "a text that fits starts at the left";
}

TEST_F(EditTest, DefaultMenuFollowsTheState) {
    // Refreshes the menu, then writes one digit per item, "1" for visible. By their behaviour the
    // items are, in order, Cut, Copy, Paste, Undo and Select All: "11101" is a selection and a
    // filled clipboard with nothing to undo.
    auto visible = [this] {
        Edit->UpdateDefaultMenu();
        std::string v;
        for (int i = 0; i < Edit->DefaultMenu()->GetMenuItemCount(); ++i)
            v += Edit->DefaultMenu()->GetMenuItem(i)->Visible() ? "1" : "0";
        return v;
    };
    vcl::Clipboard().SetAsText("");
    Start("abc", 0);
    EXPECT_EQ(visible(), "00001");
    Start("abc", 0, 2);
    vcl::Clipboard().SetAsText("x");
    EXPECT_EQ(visible(), "11101");
    // Replaces the selected "ab", so the selection is gone, which hides Cut and Copy, and there is
    // now a step to undo.
    Type("z");
    EXPECT_EQ(visible(), "00111");
    Edit->SetPasswordChar(u'*');
    Edit->SelectAll();
    EXPECT_EQ(visible(), "00111") << "no Cut or Copy of a password";
    // Runs Undo by its index; the typed "z" and the "ab" it replaced are undone together, which
    // leaves the history empty.
    Edit->DefaultMenuItemClick(3);
    EXPECT_EQ(Edit->Text(), "abc") << "typing over a selection is one step";
    EXPECT_EQ(visible(), "00101") << "nothing more to undo";
    Edit->DefaultMenuItemClick(4);
    EXPECT_EQ(Edit->SelectionLength(), 3);
}

TEST_F(EditTest, TheMenuKeyAndShiftF10OpenTheMenuBelowTheCaret) {
    FXPopupMenu* menu = Edit->DefaultMenu();
    // Without an animation the menu is open or closed as soon as the messages are processed, so
    // the checks need no waiting.
    menu->SetAnimationType(FXAnimateSelection::Instant);
    // The function key codes are consecutive, so VK_F1 + 9 is F10. The sum is an int; the cast
    // gives both pairs the same type, which the braced list needs.
    for (auto [key, shift] : {std::pair{vcl::VK_APPS, vcl::TShiftState{}},
                              std::pair{uint16_t(vcl::VK_F1 + 9), vcl::TShiftState{vcl::ssShift}}}) {
        Start("abc", 2);
        // In client coordinates and empty unless the edit has the focus, so it is read before the
        // menu opens.
        const vcl::TRect caret = Edit->TextCursorRect();
        ASSERT_FALSE(caret.IsEmpty());
        Keys->KeyDown(key, shift);
        Keys->KeyUp(key, shift);
        App->ProcessMessages();
        ASSERT_TRUE(menu->IsOpen()) << key;
        // The extra parentheses keep the preprocessor from splitting the macro's argument at the
        // comma inside the braces.
        EXPECT_EQ((vcl::TPoint{menu->Window()->Left(), menu->Window()->Top()}),
                  Edit->ClientToScreen({caret.Left, caret.Bottom}))
            << key;
        // Closed again so that the next round, and the F10 check after the loop, cannot pass or
        // fail on a menu left open.
        menu->CloseMenu(false);
    }
    Press(vcl::VK_F1 + 9);
    EXPECT_FALSE(menu->IsOpen()) << "F10 alone is no menu key";
}

TEST_F(EditTest, SelectedTextIsOfferedAsThePrimarySelectionAndAMiddleClickPastesIt) {
    vcl::PrimarySelection().SetAsText("");
    Start("hello world", 0);
    Press(vcl::VK_RIGHT, Shift), Press(vcl::VK_RIGHT, Shift);
    EXPECT_EQ(vcl::PrimarySelection().AsText(), "he") << "selected by keys";
    Press('A', Ctrl);
    EXPECT_EQ(vcl::PrimarySelection().AsText(), "hello world") << "selected all";
    Keys->KeyUp(vcl::VK_CONTROL);

    // Each way of selecting has to offer the text: Shift with arrows, Ctrl+A and, here, a drag
    // from 0 to 3.
    Start("one two", 0);
    Keys->MouseMove(ScreenAt(0));
    Keys->MouseDown(ScreenAt(0));
    Keys->MouseMove(ScreenAt(3), vcl::TShiftState{vcl::ssLeft});
    Keys->MouseUp(ScreenAt(3));
    EXPECT_EQ(vcl::PrimarySelection().AsText(), "one") << "dragged with the mouse";

    // The caret starts at 0 but the click is at 1, so the paste must move the caret first. "X\nY"
    // goes in as the three units "X Y", which puts the caret at 1 + 3 = 4.
    Start("ab", 0);
    vcl::PrimarySelection().SetAsText("X\nY");
    Keys->MouseDown(ScreenAt(1), vcl::mbMiddle);
    Keys->MouseUp(ScreenAt(1), vcl::mbMiddle);
    EXPECT_EQ(Edit->Text(), "aX Yb") << "pasted at the click, on one line";
    EXPECT_EQ(Edit->Position(), 4);

    Edit->SetPasswordChar(u'*');
    // Set after the password character and before Ctrl+A, so any offer of the selected password
    // would overwrite it.
    vcl::PrimarySelection().SetAsText("kept");
    Start("secret", 0);
    Press('A', Ctrl);
    EXPECT_EQ(vcl::PrimarySelection().AsText(), "kept") << "a password is never offered";
}

TEST_F(EditTest, RightClickShowsTheDefaultMenuUnlessAPopupMenuIsSet) {
    FXPopupMenu* menu = Edit->DefaultMenu();
    menu->SetAnimationType(FXAnimateSelection::Instant);
    // An empty clipboard and a two-character selection should hide Paste and show Copy. The test
    // does not call UpdateDefaultMenu, so opening the menu has to do it.
    vcl::Clipboard().SetAsText("");
    Start("abc", 0, 2);
    const vcl::TPoint inside = Edit->ClientToScreen({20, 15});
    // The pointer is put where the click lands; the menu's top left corner is expected at exactly
    // that point.
    Keys->SetCursorPos(inside);
    Keys->Click(inside, vcl::mbRight);
    App->ProcessMessages();
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->Window()->Left(), inside.X);
    EXPECT_EQ(menu->Window()->Top(), inside.Y);
    EXPECT_TRUE(menu->GetMenuItem(1)->Visible()) << "the menu is brought up to date before it opens";
    EXPECT_FALSE(menu->GetMenuItem(2)->Visible());

    // Copy through the menu's row.
    const vcl::TRect row = menu->GetMenuItem(1)->Bounds();
    // Goes through the middle of the Copy row in the menu's own coordinates: the move picks the
    // row, the release runs it and closes the menu.
    menu->HandleMouseMove((row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
    menu->HandleMouseUp();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(vcl::Clipboard().AsText(), "ab");

    // An assigned popup menu replaces the default one.
    auto* own = vcl::Create<FXPopupMenu>(Form);
    own->SetAnimationType(FXAnimateSelection::Instant);
    Edit->SetPopupMenu(own);
    Keys->Click(inside, vcl::mbRight);
    App->ProcessMessages();
    EXPECT_TRUE(own->IsOpen());
    EXPECT_FALSE(menu->IsOpen());
    own->CloseMenu(false);
}

// ---- pictures ----

TEST_F(EditTest, UnderlineAndBodyShowTheFocus) {
    // An empty text leaves no letters over the pixels read below.
    Start("", 0);
    const FXCompleteColorSet& colors = Edit->DrawColors();
    // Pixel takes form coordinates. The edit starts at y = 10, so this is its bottom row; x = 110
    // is its middle, well away from the caret at the left.
    const int lineY = 10 + Edit->Height() - 1;
    EXPECT_EQ(Pixel(110, lineY), Opaque(colors.GetAccent())) << "focused: accent underline";
    EXPECT_EQ(Pixel(110, 20), Opaque(Edit->EditColors().GetPress())) << "focused body";
    Form->SetActiveControl(nullptr);
    EXPECT_EQ(Pixel(110, lineY), Opaque(colors.GetBackGroundInterior())) << "unfocused underline";
    EXPECT_EQ(Pixel(110, 20), Opaque(Edit->EditColors().GetNone())) << "unfocused body";
    // Client point (100, 10) is form point (110, 20), the pixel being read. The later move to
    // (300, 250) is outside the edit and ends the hover.
    Keys->MouseMove(Edit->ClientToScreen({100, 10}));
    EXPECT_EQ(Pixel(110, 20), Opaque(Edit->EditColors().GetHover())) << "hovered body";
    Keys->MouseMove(Form->ClientToScreen({300, 250}));
    EXPECT_EQ(Pixel(110, 20), Opaque(Edit->EditColors().GetNone()));
    Edit->SetDetail(FXDetailType::None);
    EXPECT_EQ(Pixel(110, lineY - 1), Opaque(Edit->EditColors().GetNone())) << "no underline";
    // The outline: a frame of LineSize pixels just inside the edge, in the shifted line colour.
    Edit->SetDetail(FXDetailType::Outline);
    Edit->SetFocus();
    // Counts matching rows in a band of three line widths at the top edge, so the check does not
    // depend on how far inside the edge the frame lies.
    int outlineRows = 0;
    for (int y = 10; y < 10 + 3 * Edit->LineSize(); ++y)
        outlineRows += Pixel(110, y) == Opaque(ShiftColorChannels(colors.GetAccent(), 15)) ? 1 : 0;
    EXPECT_GE(outlineRows, 1) << "focused outline";
}

TEST_F(EditTest, SelectionCaretAndHintArePainted) {
    const FXCompleteColorSet& colors = Edit->DrawColors();
    const vcl::TRect txt = Edit->TxtRect();
    // The text rectangle is relative to the edit, so the edit's offset of 10 is added to get form
    // coordinates.
    const int midY = 10 + txt.Top + txt.Height() / 2;

    // With no text the caret stands at the left end of the text rectangle, so the pixel there is
    // the caret's and can be compared with the plain focused body.
    Start("", 0);
    const uint32_t empty = Pixel(10 + txt.Left, midY);
    EXPECT_NE(empty, Opaque(Edit->EditColors().GetPress())) << "the caret inverts the body";
    Form->SetActiveControl(nullptr);
    EXPECT_EQ(Pixel(10 + txt.Left, midY), Opaque(Edit->EditColors().GetNone())) << "no caret without focus";

    Edit->SetTextHint("WWWW");
    // Counts pixels of exactly this colour in a band of 13 rows around the middle of the text;
    // pixels blended with another colour do not count.
    auto countColor = [this, &txt, midY](uint32_t color) {
        int n = 0;
        for (int x = 10 + txt.Left; x < 10 + txt.Right; ++x)
            for (int y = midY - 6; y <= midY + 6; ++y)
                n += Pixel(x, y) == color ? 1 : 0;
        return n;
    };
    // The edit has no focus at this point, so the hint is mixed with the resting body colour and
    // not the focused one.
    const TColor body = Edit->EditColors().GetNone();
    const uint32_t hint = Opaque(MixColors(colors.GetForeGround(), body, 100));
    EXPECT_GT(countColor(hint), 0) << "the hint between text and body colour";
    // The same letters as the hint, so only the colour can tell whether the hint is still painted.
    Edit->SetText("WWWW");
    EXPECT_EQ(countColor(hint), 0) << "no hint over a text";

    Edit->SetFocus();
    Edit->SetPosition(0);
    Edit->SetSelectionLength(4);
    EXPECT_GT(countColor(Opaque(colors.GetAccent())), 20) << "the selection in the accent colour";
}

TEST_F(EditTest, AutoSizeFollowsTheFontAndMargins) {
    vcl::TCanvas& canvas = Edit->Buffer();
    canvas.Font().Assign(Edit->TextFont());
    const int text = canvas.TextHeight("Aa.");
    // Asks for 80, but with automatic sizing the height comes from the font: the text height, one
    // line width and the margin above and below. The same request is honoured once AutoSize is
    // off.
    Edit->SetBounds(10, 10, 200, 80);
    EXPECT_EQ(Edit->Height(), text + Edit->LineSize() + 2 * Edit->TextMarginX());
    Edit->SetAutoSize(false);
    Edit->SetBounds(10, 10, 200, 80);
    EXPECT_EQ(Edit->Height(), 80);
}

TEST_F(EditTest, TheTextCursorIsTheCaretWhileFocused) {
    Start("abc", 0);
    const vcl::TRect atStart = Edit->TextCursorRect();
    ASSERT_FALSE(atStart.IsEmpty());
    // The rectangle is relative to the edit: the left of the text area plus the caret's drawn
    // offset within it.
    EXPECT_EQ(atStart.Left, Edit->TxtRect().Left + Edit->DrawPosition());
    Edit->SetPosition(3);
    EXPECT_GT(Edit->TextCursorRect().Left, atStart.Left);
    // Without the focus there is no caret, and the empty rectangle says so.
    Form->SetActiveControl(nullptr);
    EXPECT_TRUE(Edit->TextCursorRect().IsEmpty());
}
