/*
 * Checks how whole "[[page@key]]" references in the string properties of a component tree are
 * replaced with texts from language pages on disk. A recording control logs what goes through its
 * setters, so the tests can compare which properties were written and in what order. The fixture
 * writes an "en" language, and the tests build a tree and install a global manager that reads it
 * before they translate. Building the tree ends by clearing the log, so the log then holds just
 * what translation wrote.
 */
#include "tests/utility/languages/LanguagePageFixture.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"
#include "utility/Tarn.Languages.AppLocalizations.Objects.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/MainLoop.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/backend/Offscreen.h"

#include <memory>
#include <string>
#include <vector>

using namespace Tarn;
using namespace languages_test;

namespace {

using Writes = std::vector<std::string>;

// A windowed control with extra string properties declared out of name order, one of them without
// a setter. Every write through a setter is logged as "Name.Property=value".
class TRecordingControl : public vcl::TWinControl {
public:
    TRecordingControl(vcl::TComponent* owner, Writes* log) : vcl::TWinControl(owner), FLog(log) {}
    const vcl::TClassInfo& ClassInfo() const override {
        // The expected log puts the inherited Caption between Alpha and Zeta, so properties have
        // to be ordered across this list and the parent's together. Title has a null setter and
        // must be skipped.
        static const vcl::TClassInfo info{
            "TRecordingControl",
            &vcl::TWinControl::ClassInfo(),
            {vcl::props::String("Zeta", &TRecordingControl::Zeta, &TRecordingControl::SetZeta),
             vcl::props::String<TRecordingControl, std::string, const std::string&>(
                 "Title", &TRecordingControl::Title, nullptr),
             vcl::props::String("Alpha", &TRecordingControl::Alpha, &TRecordingControl::SetAlpha)}};
        return info;
    }
    std::string Alpha() const { return FAlpha; }
    void SetAlpha(const std::string& value) { Record("Alpha", FAlpha, value); }
    std::string Zeta() const { return FZeta; }
    void SetZeta(const std::string& value) { Record("Zeta", FZeta, value); }
    std::string Title() const { return FTitle; }
    // Caption writes arrive here, not at a setter of this class, so they are logged under the
    // property's name before the base class stores the text.
    void SetText(const std::string& value) override {
        if (FLog)
            FLog->push_back(Name() + ".Caption=" + value);
        vcl::TWinControl::SetText(value);
    }

    // Public because Title has no setter: Make fills the field directly, and that write is not
    // logged.
    std::string FTitle;

private:
    // Logs even when the new value equals the old one, so a needless second write during
    // translation would show up as an extra entry.
    void Record(const char* property, std::string& field, const std::string& value) {
        if (FLog)
            FLog->push_back(Name() + "." + property + "=" + value);
        field = value;
    }
    // Borrowed from the fixture and may be null, in which case nothing is logged.
    Writes* FLog;
    std::string FAlpha, FZeta;
};

class ComponentTranslationTest : public LanguageFolder {
protected:
    void SetUp() override {
        LanguageFolder::SetUp();
        // The offscreen backend and the manual timer service are installed before the application
        // is created, so it finds both in place.
        vcl::backend::SetBackend(std::make_unique<vcl::backend::TOffscreenBackend>());
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        WriteRoot("en");
        WritePage("en", "eula", {{"caption", "End-User License Agreement"}});
        // The keys match the lower-cased control names, because Make derives each caption
        // reference from the name: "First" gives "[[t@first]]", which becomes "First text".
        WritePage("en", "t",
                  {{"first", "First text"},
                   {"panel", "Panel text"},
                   {"outsider", "Outsider text"},
                   {"inner", "Inner text"},
                   {"alpha", "Alpha text"},
                   {"zeta", "Zeta text"},
                   {"title", "Title text"}});
    }
    void TearDown() override {
        FreeLanguageManager();
        // Frees the form with First and Panel; Outsider and Inner go with Holder. Both steps come
        // before the timer service and backend are removed, so no control outlives them. It also
        // means no control is left pointing to Log when the fixture's members are destroyed.
        App.reset();
        Holder.reset();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
    }

    TRecordingControl* Make(vcl::TComponent* owner, const std::string& name, vcl::TWinControl* parent) {
        auto* control = vcl::Create<TRecordingControl>(owner, &Log);
        // The name has to be set first, since the setters below log it.
        control->SetName(name);
        control->SetParent(parent);
        control->SetCaption("[[t@" + rtl::LowerCase(name) + "]]");
        control->SetAlpha("[[t@alpha]]");
        control->SetZeta("[[t@zeta]]");
        control->FTitle = "[[t@title]]";
        return control;
    }

    // The form owns First and Panel (in that order); both First and Outsider are children of
    // Panel, which is the form's child. Outsider is owned outside the tree and owns Inner, which
    // has no parent.
    void BuildTree() {
        Form = vcl::Create<vcl::TForm>(App.get());
        Form->SetCaption("[[eula@caption]]");
        Form->SetHint("Preview [[t@first]]");
        // Created without a parent so that it precedes Panel in the form's list of owned
        // components; Panel does not exist yet and becomes its parent two lines later.
        First = Make(Form, "First", nullptr);
        Panel = Make(Form, "Panel", Form);
        First->SetParent(Panel);
        Holder = vcl::Make<vcl::TComponent>();
        // Translation starting at the form can reach Outsider just as a child of Panel, and Inner
        // just as a component owned by Outsider. A walk that followed one kind of link alone would
        // miss one of them.
        Outsider = Make(Holder.get(), "Outsider", Panel);
        Inner = Make(Outsider, "Inner", nullptr);
        // Make has already logged the raw references through the setters; leaving those entries in
        // would break the exact comparisons.
        Log.clear();
    }

    rtl::ManualTimerService Timers;
    vcl::TOwned<vcl::TApplication> App;
    vcl::TOwned<vcl::TComponent> Holder;
    // The raw pointers below do not own anything: the form belongs to App, and the controls belong
    // to the form, Holder or Outsider.
    vcl::TForm* Form = nullptr;
    TRecordingControl *Panel = nullptr, *First = nullptr, *Outsider = nullptr, *Inner = nullptr;
    Writes Log;
};

TEST_F(ComponentTranslationTest, TranslatesOwnedComponentsFirstThenChildControls) {
    BuildTree();
    InitLanguageManager(ISO_en, ISO_en, std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    LangApplyToComponent(Form, true);

    EXPECT_EQ(Form->Caption(), "End-User License Agreement");
    EXPECT_EQ(Form->Hint(), "Preview [[t@first]]"); // only whole references are translated
    // Each component's properties by name; First (owned by the form) before Panel although it is
    // Panel's child; the second visits of First and Panel find nothing left to replace.
    const Writes expected{
        "First.Alpha=Alpha text",    "First.Caption=First text",       "First.Zeta=Zeta text",
        "Panel.Alpha=Alpha text",    "Panel.Caption=Panel text",       "Panel.Zeta=Zeta text",
        "Outsider.Alpha=Alpha text", "Outsider.Caption=Outsider text", "Outsider.Zeta=Zeta text",
        "Inner.Alpha=Alpha text",    "Inner.Caption=Inner text",       "Inner.Zeta=Zeta text"};
    // An exact match, so it also fails if a revisited control is written again.
    EXPECT_EQ(Log, expected);
    for (TRecordingControl* control : {First, Panel, Outsider, Inner})
        EXPECT_EQ(control->Title(), "[[t@title]]") << control->Name(); // no setter
}

TEST_F(ComponentTranslationTest, WithoutRecursionOnlyTheComponentItselfIsTranslated) {
    BuildTree();
    InitLanguageManager(ISO_en, ISO_en, std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    // Panel has children and an owner, yet three writes are expected: neither First nor Outsider
    // below it nor the form above it may change.
    ApplyLanguageToComponent(Panel, *GlobalLanguageManager(), false);
    EXPECT_EQ(Log, (Writes{"Panel.Alpha=Alpha text", "Panel.Caption=Panel text", "Panel.Zeta=Zeta text"}));
    EXPECT_EQ(Form->Caption(), "[[eula@caption]]");
    EXPECT_EQ(Outsider->Caption(), "[[t@outsider]]");
}

TEST_F(ComponentTranslationTest, AMissingKeyKeepsItsReference) {
    BuildTree();
    // Page "t" exists but lacks this key, so the lookup yields the same reference text and the
    // caption reads as before.
    Form->SetCaption("[[t@missing]]");
    InitLanguageManager(ISO_en, ISO_en, std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    LangApplyToComponent(Form, false);
    EXPECT_EQ(Form->Caption(), "[[t@missing]]");
}

TEST_F(ComponentTranslationTest, NilComponentDoesNothingAndAMissingManagerRaises) {
    // No manager is installed at this point, so a null component has to be accepted before the
    // manager is needed.
    EXPECT_NO_THROW(LangApplyToComponent(nullptr, true));
    BuildTree();
    try {
        LangApplyToComponent(Form, true);
        FAIL() << "expected an error";
    } catch (const rtl::Exception& error) {
        EXPECT_EQ(error.Message(), "There is no global language manager.");
    }
    // The error has to come before any caption is touched.
    EXPECT_EQ(Form->Caption(), "[[eula@caption]]");
}

} // namespace
