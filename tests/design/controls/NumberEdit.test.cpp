/*
 * Checks how a number field keeps its text and its value in step. Key presses go through an
 * offscreen backend, so the tests take the path of a user: text is parsed as it is typed and
 * written back from the value on Enter or on leaving. The setters and SetText skip the keyboard
 * and rewrite the text at once. The tests share a focused field and a count of its change events,
 * both made anew for each test.
 */
#include "design/controls/Lumo.Edit.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Messages.h"
#include "tests/design/controls/ThemedFixture.h"

#include <string>
#include <vector>

using namespace Lumo;

namespace {

class NumberEditTest : public ThemedControlTest {
protected:
    // The base fixture is set up first because Form comes from it. Keys go to the focused control,
    // hence the focus at the end.
    void SetUp() override {
        ThemedControlTest::SetUp();
        Keys = vcl::backend::OffscreenBackend();
        Edit = vcl::Create<FXNumberEdit>(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 35);
        Edit->OnNumberChanged = [this](vcl::TObject*) { ++NumberChanges; };
        Edit->SetFocus();
    }
    // Sends one byte per key press, which suits ASCII text only. The field parses after each key,
    // so the value can come from a prefix of the text.
    void Type(const std::string& text) {
        for (char c : text)
            Keys->Char(std::string(1, c));
    }
    // Types into an emptied field.
    void Retype(const std::string& text) {
        Edit->SelectAll();
        Keys->PressKey(vcl::VK_DELETE);
        Type(text);
    }

    vcl::backend::TOffscreenBackend* Keys = nullptr;
    FXNumberEdit* Edit = nullptr;
    int NumberChanges = 0;
};

} // namespace

TEST_F(NumberEditTest, StartsAtZeroWithAnEmptyHistory) {
    EXPECT_EQ(Edit->Text(), "0");
    EXPECT_EQ(Edit->Value(), 0);
    EXPECT_EQ(Edit->HistoryCount(), 0);
    EXPECT_EQ(Edit->NumberType(), FXNumberType::Integer);
    EXPECT_EQ(Edit->Decimals(), 2);
}

TEST_F(NumberEditTest, TypingParsesAndEnterOrLeavingRewrites) {
    struct Case {
        const char* Name;
        FXNumberType Type;
        bool Range; // 0 .. 10
        std::string Typed;
        double Value;          // after typing
        std::string Rewritten; // after Enter
    } cases[] = {
        {"digits", FXNumberType::Integer, false, "12", 12, "12"},
        {"the last text that parsed stays", FXNumberType::Integer, false, "12a", 12, "12"},
        {"a negative integer", FXNumberType::Integer, false, "-7", -7, "-7"},
        {"a fraction is no integer", FXNumberType::Integer, false, "2.5", 2, "2"},
        {"clamped into the range", FXNumberType::Integer, true, "25", 10, "10"},
        {"below the range", FXNumberType::Integer, true, "-3", 0, "0"},
        {"a fraction", FXNumberType::Extended, false, "2.5", 2.5, "2.50"},
        {"currency", FXNumberType::Currency, false, "1.005", 1.005, "1.00"},
        {"garbage", FXNumberType::Extended, false, "x", 0, "0.00"},
    };
    // The range stays off until the value is 0 and both limits are set, so neither the last case's
    // range nor a half-set one can clamp anything. Typing 25 then gives 2 and next 25, clamped to
    // 10, while 2.5 in an integer field keeps the 2 of its first key.
    for (const Case& c : cases) {
        Edit->SetNumberType(c.Type);
        Edit->Range()->SetEnabled(false);
        Edit->SetValue(0);
        Edit->Range()->SetMin(0);
        Edit->Range()->SetMax(10);
        Edit->Range()->SetEnabled(c.Range);
        Retype(c.Typed);
        EXPECT_EQ(Edit->Text(), c.Typed) << c.Name << ": the text stays as typed";
        EXPECT_DOUBLE_EQ(Edit->Value(), c.Value) << c.Name;
        // For 1.005 Enter writes 1.00 but the value stays 1.005: the text is made from the value
        // and is not parsed again.
        Keys->Char("\r");
        EXPECT_EQ(Edit->Text(), c.Rewritten) << c.Name;
        EXPECT_DOUBLE_EQ(Edit->Value(), c.Value) << c.Name;
    }

    Edit->SetNumberType(FXNumberType::Integer);
    Edit->Range()->SetEnabled(false);
    Retype("12a");
    Form->SetActiveControl(nullptr);
    EXPECT_EQ(Edit->Text(), "12") << "leaving rewrites too";
}

TEST_F(NumberEditTest, DecimalsGiveThePlacesOfTheText) {
    Edit->SetNumberType(FXNumberType::Extended);
    struct Case {
        int Decimals;
        double Value;
        std::string Text;
    } cases[] = {
        {0, 2.5, "2.5"},      {-1, 2.5, "2.5"},  {1, 2.5, "2.5"},
        {2, 2.5, "2.50"},     {3, 2.5, "2.500"}, {4, 2.5, "2.5000"},
        {2, 1.0 / 3, "0.33"}, {0, 1e20, "1E20"}, {40, 0.5, std::string("0.5") + std::string(17, '0')},
    };
    // Zero or negative places mean as many digits as the number needs, not a whole number: 2.5
    // stays 2.5. At the other end 40 places are cut to 18, one digit 5 and 17 zeros.
    for (const Case& c : cases) {
        Edit->SetDecimals(c.Decimals);
        Edit->SetValue(c.Value);
        EXPECT_EQ(Edit->Text(), c.Text) << c.Decimals << " places of " << c.Value;
    }
    Edit->SetValue(7);
    Edit->SetNumberType(FXNumberType::Integer);
    EXPECT_EQ(Edit->Text(), "7");
    // 1e30 does not fit into 64 bits, so the text stops at the largest signed 64-bit integer, 2^63
    // - 1.
    Edit->SetValue(1e30);
    EXPECT_EQ(Edit->Text(), "9223372036854775807") << "the integer text stays in range";
}

TEST_F(NumberEditTest, ValueSettersClampAndReportChangesOnce) {
    Edit->SetValue(5);
    EXPECT_EQ(NumberChanges, 1);
    EXPECT_EQ(Edit->Text(), "5");
    const int history = Edit->HistoryCount();
    Edit->SetValue(5);
    EXPECT_EQ(NumberChanges, 1) << "the same value fires nothing";
    EXPECT_EQ(Edit->HistoryCount(), history) << "and rewrites nothing";

    Edit->Range()->SetMin(-2);
    Edit->Range()->SetMax(3);
    EXPECT_EQ(Edit->Value(), 5) << "a disabled range clamps nothing";
    Edit->Range()->SetEnabled(true);
    EXPECT_EQ(Edit->Value(), 3) << "enabling the range clamps the value";
    EXPECT_EQ(Edit->Text(), "3");
    Edit->SetValueInt(-100);
    EXPECT_EQ(Edit->ValueInt(), -2);
    Edit->SetValueExtended(2.75);
    EXPECT_DOUBLE_EQ(Edit->ValueExtended(), 2.75);
    // The fraction is cut off, not rounded: 2.75 reads as 2. The field is still of the integer
    // type, yet Value keeps the 0.75.
    EXPECT_EQ(Edit->ValueInt(), 2);
    Edit->SetValueCurrency(rtl::Currency{123456});
    EXPECT_DOUBLE_EQ(Edit->Value(), 3) << "12.3456 clamped";
    Edit->Range()->SetEnabled(false);
    Edit->SetValueCurrency(rtl::Currency{123456});
    EXPECT_EQ(Edit->ValueCurrency().Scaled, 123456);
}

TEST_F(NumberEditTest, CodeTextIsParsedAndRewrittenUndoIsNot) {
    Edit->SetText("42");
    EXPECT_EQ(Edit->Value(), 42);
    EXPECT_EQ(Edit->Text(), "42");
    Edit->SetText("abc");
    EXPECT_EQ(Edit->Value(), 42);
    EXPECT_EQ(Edit->Text(), "42") << "rewritten from the value";

    Edit->SetText("1");
    Edit->SetPosition(1);
    Type("2");
    EXPECT_EQ(Edit->Value(), 12);
    // Undo takes back the text alone, so text 1 and value 12 disagree until Enter rewrites the
    // text from the value.
    Keys->PressKey('Z', vcl::TShiftState{vcl::ssCtrl});
    EXPECT_EQ(Edit->Text(), "1");
    EXPECT_EQ(Edit->Value(), 12) << "undo does not parse";
    Keys->Char("\r");
    EXPECT_EQ(Edit->Text(), "12");
}
