// The "text fits" check itself, on a small form of the design system's controls headless: what it
// finds cut, what it lets pass, and how it names the controls.

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/backend/Offscreen.h"
#include "tests/support/TextFits.h"

#include <gtest/gtest.h>

using testing_support::FindCutTexts;

namespace {

// Each test starts with a fresh 600 by 400 form on the offscreen backend, so whether a text is cut
// follows from the bounds given in the test.
class TextFitsCheck : public testing::Test {
protected:
    void SetUp() override {
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Form = vcl::Create<Lumo::FXForm>(App.get());
        Form->SetName("Form");
        Form->SetPosition(vcl::poDesigned);
        Form->SetBounds(0, 0, 600, 400);
    }
    void TearDown() override {
        // Form is a plain pointer to an object that App owns, so it is freed while App still
        // exists; the rest is taken down in the reverse order of SetUp.
        vcl::Free(Form);
        Lumo::FinalizeThemeManager();
        App.reset();
        vcl::backend::SetBackend(nullptr);
    }
    // The form owns the new control whatever its parent is, so no test frees one itself; the
    // parent decides where the control sits and which prefix its name gets in the results.
    template <class T> T* Add(vcl::TWinControl* parent, const char* name, const vcl::TRect& bounds) {
        T* control = vcl::Create<T>(Form);
        control->SetName(name);
        control->SetParent(parent);
        control->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        return control;
    }
    // Automatic sizing is off and the bounds are set again after the text, because the cut cases
    // need a box that stays smaller than its text.
    Lumo::FXTextBox* Label(vcl::TWinControl* parent, const char* name, const vcl::TRect& bounds,
                           const std::string& text) {
        auto* label = Add<Lumo::FXTextBox>(parent, name, bounds);
        label->SetAutoSize(false);
        label->SetText(text);
        label->SetBounds(bounds.Left, bounds.Top, bounds.Width(),
                         bounds.Height()); // as before sizing to the text
        return label;
    }
    // The names of the cut controls.
    std::vector<std::string> Cut(bool countEllipsis = false) {
        // The form is shown and its surface fetched before each search, so a test can change its
        // controls and call this again.
        Form->Show();
        Form->BackingSurface();
        std::vector<std::string> names;
        for (const testing_support::TCutText& cut : FindCutTexts(*Form, countEllipsis))
            names.push_back(cut.Control);
        return names;
    }

    vcl::TOwned<vcl::TApplication> App;
    Lumo::FXForm* Form = nullptr;
};

} // namespace

TEST_F(TextFitsCheck, FindsTextsCutByTheirBoxTheirControlOrAParent) {
    Label(Form, "Fits", vcl::Bounds(0, 0, 300, 30), "Cancel");
    Label(Form, "Narrow", vcl::Bounds(0, 40, 20, 30), "Abbrechen");
    // Wide enough at 300 pixels but only 6 high, so it is cut in height alone.
    Label(Form, "Short", vcl::Bounds(0, 80, 300, 6), "Abbrechen");
    Label(Form, "Wrapped", vcl::Bounds(0, 90, 80, 30), "one two three four five six")->SetWordWrap(true);
    Label(Form, "WrappedFits", vcl::Bounds(0, 130, 80, 200), "one two three four five six")
        ->SetWordWrap(true);
    // An ellipsis counts as a cut only for Cut(true); that is the one difference between the two
    // expected lists.
    Label(Form, "Shortened", vcl::Bounds(300, 0, 20, 30), "Abbrechen")->SetElipsis(true);
    auto* button = Add<Lumo::FXButton>(Form, "GlyphButton", vcl::Bounds(300, 40, 110, 34));
    button->SetText("Abbrechen und noch mehr");
    button->Image()->SetEnabled(true);
    auto* panel = Add<Lumo::FXLayout>(Form, "Panel", vcl::Bounds(300, 100, 100, 30));
    // The label's own box is wide enough, but it starts at 50 in a panel 100 wide, so the parent
    // cuts the text.
    Label(panel, "Outside", vcl::Bounds(50, 0, 200, 30), "Cancel");
    auto* hidden = Label(Form, "Hidden", vcl::Bounds(300, 200, 5, 30), "Abbrechen");
    hidden->SetVisible(false);
    // A selector centres its items: only the last one reaches past the row that holds it.
    auto* row = Add<Lumo::FXLayout>(Form, "Row", vcl::Bounds(300, 240, 270, 36));
    // The selector is 30 pixels wider than its row. With three equal items of 100 the last is
    // centred at 250, so a word wider than 40 passes the row's edge at 270.
    auto* selector = Add<Lumo::FXSelector>(row, "Selector", vcl::Bounds(0, 0, 300, 36));
    vcl::TStringList items;
    for (const char* item : {"One", "Two", "Three"})
        items.Add(item);
    selector->SetItems(&items);

    EXPECT_EQ(Cut(), (std::vector<std::string>{"Narrow", "Short", "Wrapped", "GlyphButton", "Panel.Outside",
                                               "Row.Selector[2]"}));
    EXPECT_EQ(Cut(true), (std::vector<std::string>{"Narrow", "Short", "Wrapped", "Shortened", "GlyphButton",
                                                   "Panel.Outside", "Row.Selector[2]"}));
}

// A control list's rows are checked as the list fills them, each under its index; rows scrolled
// partly out of view are not.
TEST_F(TextFitsCheck, ChecksEveryRowAListShowsWhole) {
    // At 40 pixels a row, a height of 250 shows six whole rows and 10 pixels of the seventh.
    auto* list = Add<Lumo::FXLinearControlList>(Form, "List", vcl::Bounds(0, 0, 300, 250));
    list->SetFullLine(true);
    list->SetItemHeight(40);
    // One cell serves all rows: the handler below gives it the text of the row about to be drawn,
    // so each text can only be checked during the drawing.
    auto* cell = vcl::Create<Lumo::FXTextBox>(Form);
    cell->SetName("Cell");
    cell->SetParent(list->Container());
    cell->SetAutoSize(false);
    cell->SetBounds(0, 0, 60, 40);
    const std::vector<std::string> texts = {
        "Short", "Far too long for the cell", "Ok", "Also far too long", "x", "y", "z"};
    list->OnBeforeDrawItem = [&](vcl::TObject*, int index, const vcl::TRect&, vcl::TCanvas&) {
        cell->SetText(texts[size_t(index)]);
    };
    list->SetItemCount(int(texts.size()));
    EXPECT_EQ(Cut(), (std::vector<std::string>{"List[1].Cell", "List[3].Cell"}));

    // Without items the list's own text is checked.
    list->SetItemCount(0);
    list->SetNoItemsOutputText("Nothing here yet, and this text is far wider than the list, it never fits");
    // The list's own text is reported under the plain name, without a row index.
    list->SetHeight(20);
    EXPECT_EQ(Cut(), std::vector<std::string>{"List"});
}
