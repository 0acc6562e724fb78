/*
 * Builds the controls of two ready-made pages and runs the update page's install sequence. Both
 * BuildControls overrides dock rows to the bottom of the container and let a scroll box fill the
 * rest, using the small Make helpers. A click on the download button starts a worker thread, which
 * calls the page's virtual steps in turn: file name, download, start. The worker changes controls
 * through Synchronize, and the page stops and joins it before its own parts go, since the worker
 * holds a plain reference to the page. FLastErrorText carries the failure's detail from either
 * thread to the clipboard button.
 */
#include "design/core/Lumo.FormTemplates.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Panels.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.ScrollBox.h"
#include "design/controls/Lumo.StandardIcons.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Files.h"
#include "design/core/Lumo.Imported.h"
#include "design/core/Lumo.Internet.h"
#include "design/core/Lumo.StringUtils.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ShellIcon.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/PngImage.h"
#include "platform/win/Shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <vector>

namespace Lumo {

namespace {

// Glyphs of the theme's icon font.
constexpr const char* GlyphCancel = "\uE711";
constexpr const char* GlyphDownload = "\uE118";
constexpr const char* GlyphSnooze = "\uF2A8";
constexpr const char* GlyphCopy = "\uE16F";
constexpr const char* GlyphCopied = "\uE001";
constexpr const char* GlyphClose = "\uE10A";
constexpr const char* GlyphError = "\uEA39";

// The error panel shows these titles and texts; the detail of a failure goes to FLastErrorText
// instead, for the clipboard.
const char* const DownloadErrorTitle = "Download error";
const char* const DownloadErrorText =
    "Unfortunately a download error occured and the install cannot continue. Try again at a later time.";
const char* const InstallErrorTitle = "Install error";
const char* const InstallErrorText =
    "Unfortunately the installer could not be started and the install cannot continue. Try again at a later "
    "time.";

// The dots that follow the adder text of a running step: "", ".", "..", "...".
void SetLoadingDots(FXAnimatedTextBox& box) {
    vcl::TStringList dots;
    for (const char* item : {"", ".", "..", "..."})
        dots.Add(item);
    box.SetItems(&dots);
}

// Makes a panel docked to the bottom of its parent. The order of the calls decides the stacking,
// so a page makes its lowest row first. As in the VCL, the owner frees the row; the pages keep
// plain pointers and free none of them.
FXPanel* MakeRow(vcl::TComponent* owner, vcl::TWinControl* parent, const std::string& name, int height) {
    auto* row = vcl::Create<FXPanel>(owner);
    row->SetName(name);
    row->SetParent(parent);
    row->SetHeight(height);
    row->SetAlign(vcl::alBottom);
    return row;
}

// Makes a wrapping text docked to the top of its parent. The top argument is a sort key more than
// a position: top-aligned controls stack in the order of their tops, so callers pass 0 for a title
// and 1000 for the text under it.
FXTextBox* MakeText(vcl::TComponent* owner, vcl::TWinControl* parent, const std::string& name, int size,
                    int top) {
    auto* text = vcl::Create<FXTextBox>(owner);
    text->SetName(name);
    text->SetParent(parent);
    text->TextFont().SetSize(size);
    text->SetWordWrap(true);
    text->SetLayoutVertical(TLayout::Beginning);
    // Set before the alignment, so that the control already lies below its siblings when alTop
    // places it.
    text->SetTop(top);
    text->SetAlign(vcl::alTop);
    text->SetAlignWithMargins(true);
    return text;
}

// Makes a button docked to the right of its row, with its image taken from the icon font. The
// caller still has to connect OnClick.
FXButton* MakeButton(vcl::TComponent* owner, vcl::TWinControl* parent, const std::string& name,
                     const std::string& caption, const char* glyph, FXButtonKind kind, int rightMargin) {
    auto* button = vcl::Create<FXButton>(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetText(caption);
    button->Image()->SetIconType(FXIconType::SegoeIcon);
    button->Image()->SetSelectSegoe(glyph);
    button->SetButtonKind(kind);
    button->SetWidth(200);
    button->SetHeight(50);
    // Each new button comes to the left of those before it.
    button->SetLeft(0);
    button->SetAlign(vcl::alRight);
    button->SetAlignWithMargins(true);
    // The gap lies on the right side of the button. On the update page Button_Download is made
    // first with 0 and touches the row's edge; Button_Cancel, made next with 15, keeps 15 pixels
    // between the two.
    button->Margins()->SetBounds(0, 0, rightMargin, 0);
    return button;
}

// The moving dots and the progress line of a running step.
void MakeProgressRow(vcl::TComponent* owner, FXPanel* row, const std::string& adderText,
                     FXAnimatedTextBox*& box, FXProgress*& progress) {
    // Both results go straight into the page's own fields through the reference parameters, which
    // is how later steps reach the text and the line.
    progress = vcl::Create<FXProgress>(owner);
    progress->SetName("Progress");
    progress->SetParent(row);
    progress->SetAlign(vcl::alBottom);
    // DownloadInstaller passes no percentage to the page, so the line starts in a kind that needs
    // no value.
    progress->SetProgressKind(FXProgressKind::Intermediate);

    box = vcl::Create<FXAnimatedTextBox>(owner);
    box->SetName("Animated_Box");
    box->SetParent(row);
    // The adder text stays in place while the items change behind it, so a new step replaces the
    // adder text and leaves the dots alone.
    box->SetAdderMode(true);
    box->SetAdderText(adderText);
    SetLoadingDots(*box);
    box->TextFont().SetSize(12);
    box->SetWordWrap(true);
    box->SetLayoutHorizontal(TLayout::Center);
    // Sized to its text at the top; the progress line takes the bottom of the row.
    box->SetAlign(vcl::alTop);
    box->SetAlignWithMargins(true);
    box->Margins()->SetBounds(5, 5, 5, 20);
}

} // namespace

// ---- FXTaskExecutingTemplate ----

const vcl::TClassInfo& FXTaskExecutingTemplate::ClassInfo() const {
    using C = FXTaskExecutingTemplate;
    using namespace vcl::props;
    // Built on the first call and shared by every instance. The enumeration names carry no values
    // of their own, so their order has to match the order of the enumeration.
    static const vcl::TClassInfo info{
        "FXTaskExecutingTemplate",
        &FXFillForm::ClassInfo(),
        {Boolean("ShowCancel", &C::ShowCancel, &C::SetShowCancel, true),
         Enum("SelectedIcon", "FXStandardIconType",
              {"None", "Checkmark", "Error", "Question", "Information", "Warning", "Star"}, &C::SelectedIcon,
              &C::SetSelectedIcon),
         Enum("ProgressKind", "FXProgressKind", {"Normal", "Intermediate", "Paused", "Error"},
              &C::ProgressKind, &C::SetProgressKind)}};
    return info;
}

// Makes the two bottom rows before the scroll box, which then takes the remaining space. Apart
// from Text, SetText and Canceled, the property methods of this page use these controls without a
// null check, so they need this to have run.
void FXTaskExecutingTemplate::BuildControls() {
    FXPanel* container = FContainer;

    Button_Contain = MakeRow(this, container, "Button_Contain", 50);
    Button_Cancel =
        MakeButton(this, Button_Contain, "Button_Cancel", "Cancel", GlyphCancel, FXButtonKind::Normal, 15);
    Button_Cancel->OnClick = [this](vcl::TObject* Sender) { ButtonCancelClick(Sender); };

    Download_Progress = MakeRow(this, container, "Download_Progress", 50);
    MakeProgressRow(this, Download_Progress, "Loading", Animated_Box, Progress);

    Main_Contain = vcl::Create<FXScrollBox>(this);
    Main_Contain->SetName("Main_Contain");
    Main_Contain->SetParent(container);
    Main_Contain->SetAlign(vcl::alClient);

    Title_Box = MakeText(this, Main_Contain, "Title_Box", 18, 0);
    // The left margin of 75 clears the icon, which starts at 5 and is 50 wide: it ends at 55 and
    // leaves a gap of 20. The top margin of 50 lines the title up with the icon's top.
    Title_Box->Margins()->SetBounds(75, 50, 5, 5);
    Title_Box->SetText("Title");
    Text_Box = MakeText(this, Main_Contain, "Text_Box", 12, 1000);
    Text_Box->Margins()->SetBounds(75, 5, 5, 5);
    Text_Box->SetText("Text");

    Dialog_Icon = vcl::Create<FXStandardIcon>(this);
    Dialog_Icon->SetName("Dialog_Icon");
    Dialog_Icon->SetParent(Main_Contain);
    Dialog_Icon->SetBounds(5, 50, 50, 50);
    Dialog_Icon->SetProportional(false);
    Dialog_Icon->SetSelectedIcon(FXStandardIconType::Information);
    // Runs last because it needs the icon and both texts.
    ApplyIconMargins();
}

// The flag is set before the event, so a handler already reads Canceled as true; a running task
// can also poll it. No method sets it back, so it stays true for the life of the page.
void FXTaskExecutingTemplate::ButtonCancelClick(vcl::TObject*) {
    FCanceled = true;
    if (OnCancel)
        OnCancel(this);
}

// Derives the icon's visibility and the texts' left margins from the selected icon: 75 beside an
// icon, 5 when it is None, so that no empty column remains.
void FXTaskExecutingTemplate::ApplyIconMargins() {
    const bool icon = Dialog_Icon->SelectedIcon() != FXStandardIconType::None;
    Dialog_Icon->SetVisible(icon);
    const int left = icon ? 75 : 5;
    Title_Box->Margins()->SetLeft(left);
    Text_Box->Margins()->SetLeft(left);
}

std::string FXTaskExecutingTemplate::Title() const {
    return Title_Box->Text();
}

void FXTaskExecutingTemplate::SetTitle(const std::string& Value) {
    Title_Box->SetText(Value);
}

// Reads from the same place that SetText writes to: the form's caption until Text_Box exists, the
// text control afterwards. A caption set early is not carried over, because BuildControls gives
// Text_Box its own starting text.
std::string FXTaskExecutingTemplate::Text() const {
    return Text_Box ? Text_Box->Text() : FXFillForm::Text();
}

void FXTaskExecutingTemplate::SetText(const std::string& Value) {
    // Before the controls exist (the page's own set-up) this is the form's caption.
    if (Text_Box)
        Text_Box->SetText(Value);
    else
        FXFillForm::SetText(Value);
}

FXPercent FXTaskExecutingTemplate::ProgressValue() const {
    return Progress->Value();
}

void FXTaskExecutingTemplate::SetProgressValue(FXPercent Value) {
    Progress->SetValue(Value);
}

FXProgressKind FXTaskExecutingTemplate::ProgressKind() const {
    return Progress->ProgressKind();
}

void FXTaskExecutingTemplate::SetProgressKind(FXProgressKind Value) {
    Progress->SetProgressKind(Value);
}

// Returns the fixed part alone, without the dots that move behind it.
std::string FXTaskExecutingTemplate::ProgressText() const {
    return Animated_Box->AdderText();
}

void FXTaskExecutingTemplate::SetProgressText(const std::string& Value) {
    Animated_Box->SetAdderText(Value);
}

FXStandardIconType FXTaskExecutingTemplate::SelectedIcon() const {
    return Dialog_Icon->SelectedIcon();
}

void FXTaskExecutingTemplate::SetSelectedIcon(FXStandardIconType Value) {
    Dialog_Icon->SetSelectedIcon(Value);
    // Has to follow the change, since it reads the new icon back from the control.
    ApplyIconMargins();
}

// The row's own visibility is the state; no separate field has to be kept in step with it.
bool FXTaskExecutingTemplate::ShowCancel() const {
    return Button_Contain->Visible();
}

void FXTaskExecutingTemplate::SetShowCancel(bool Value) {
    Button_Contain->SetVisible(Value);
}

// ---- FXFormUpdateTemplate ----

// Downloads the installer, starts it and closes the program; every change of the page runs on
// the main thread, and only while the page is not being destroyed.
class FXFormUpdateTemplate::TInstallThread final : public rtl::TThread {
public:
    // The strings are taken by value, so changing the page's properties during a run does not
    // touch what the worker reads.
    TInstallThread(FXFormUpdateTemplate& page, std::string url, std::string parameters)
        : FPage(page), FURL(std::move(url)), FParameters(std::move(parameters)) {}
    // Joins here and not in the base destructor, because Execute still reads FURL and FParameters,
    // which go as soon as this body ends.
    ~TInstallThread() override { TerminateAndWait(); }

protected:
    // Runs the whole sequence on the worker thread. The target folder is made first; when the
    // installer does not start, whether by failure or by a stop, the file and then its folder are
    // removed. After a successful start both stay, since the installer runs from there.
    void Execute() override {
        const std::string fileName = FPage.InstallerFileName();
        if (!StartInstaller(fileName)) {
            // Nothing stays behind of an installer that did not start.
            if (!fileName.empty()) {
                ::unlink(fileName.c_str());
                ::rmdir(rtl::ExtractFileDir(fileName).c_str());
            }
            // The file has to go first, as rmdir removes empty folders only. DownloadInstaller may
            // have removed the folder already; the calls then fail and their results are ignored.
            return;
        }
        // A stop during this wait leaves the program open, although the installer has been
        // started.
        if (!SleepUnlessTerminated(5000))
            return;
        // Queued without waiting: closing the main form may free the page, which waits for this
        // thread.
        rtl::QueueCall(nullptr, [] {
            // The call captures nothing, so it can still run after the page and the thread are
            // gone. That is also why the application and its main form are tested at this point.
            if (vcl::Application && vcl::Application->MainForm())
                vcl::Application->MainForm()->Close();
        });
    }

private:
    // Downloads and starts the installer; false when it did not start (failed or stopped).
    bool StartInstaller(const std::string& fileName) {
        if (!SleepUnlessTerminated(1000))
            return false;
        // Runs on the worker thread, outside OnPage, so the main thread stays free to paint and to
        // handle a close during the transfer.
        const bool downloaded = FPage.DownloadInstaller(FURL, fileName);
        // A stopped transfer also returns false, so a stop is told apart before the result is
        // judged; otherwise it would be treated as a download error.
        if (Terminated())
            return false;
        if (!downloaded) {
            OnPage([](FXFormUpdateTemplate& page) { page.ShowError(DownloadErrorTitle, DownloadErrorText); });
            return false;
        }
        OnPage([](FXFormUpdateTemplate& page) { page.Animated_Box->SetAdderText("Installing"); });
        if (!SleepUnlessTerminated(1000))
            return false;
        // Stays false when OnPage skips the step because of a stop, and the caller then cleans up.
        // The capture by reference works because Synchronize returns after the step has run.
        bool started = false;
        OnPage([&](FXFormUpdateTemplate& page) {
            started = page.RunInstaller(fileName, FParameters);
            if (started) {
                page.Animated_Box->SetAdderText("Closing");
            } else {
                // Set before the panel appears, so that the copy button has its text from the
                // first click. A failed download has stored its own detail by then.
                page.FLastErrorText = "The installer could not be started.";
                page.ShowError(InstallErrorTitle, InstallErrorText);
            }
        });
        return started;
    }

    // Runs step on the main thread unless the page has begun to go.
    void OnPage(const std::function<void(FXFormUpdateTemplate&)>& step) {
        // The test is made on the main thread, right before the step. When the page is freed on
        // that thread, Terminate cannot come between the test and the step.
        Synchronize([this, &step] {
            if (!Terminated())
                step(FPage);
        });
    }

    // Stays valid for the whole run because the page joins this thread before it is destroyed.
    FXFormUpdateTemplate& FPage;
    const std::string FURL;
    const std::string FParameters;
};

// The constructors and the destructor are defined here, after TInstallThread, because the
// unique_ptr member needs the complete class to destroy it.
FXFormUpdateTemplate::FXFormUpdateTemplate(vcl::TComponent* AOwner) : FXFillForm(AOwner) {}

FXFormUpdateTemplate::FXFormUpdateTemplate(vcl::TComponent* AOwner, int Dummy) : FXFillForm(AOwner, Dummy) {}

FXFormUpdateTemplate::~FXFormUpdateTemplate() {
    // Returns at once when BeforeDestruction has already stopped the thread, as FInstallThread is
    // then null.
    StopInstall();
}

const vcl::TClassInfo& FXFormUpdateTemplate::ClassInfo() const {
    using C = FXFormUpdateTemplate;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXFormUpdateTemplate",
        &FXFillForm::ClassInfo(),
        {String("AppName", &C::AppName, &C::SetAppName),
         Boolean("AllowSnooze", &C::AllowSnooze, &C::SetAllowSnooze, true),
         String("DownloadURL", &C::DownloadURL, &C::SetDownloadURL),
         String("InstallParameters", &C::InstallParameters, &C::SetInstallParameters)}};
    return info;
}

// Stops the worker while the object is still whole: the worker calls virtual methods, and once a
// derived destructor has run, its overrides can no longer be reached.
void FXFormUpdateTemplate::BeforeDestruction() {
    StopInstall();
    FXFillForm::BeforeDestruction();
}

// Blocks the caller until the worker has ended. Terminate comes first, so that a step which still
// reaches the main thread finds the flag set and does nothing. Calling it without a thread does
// nothing.
void FXFormUpdateTemplate::StopInstall() {
    if (!FInstallThread)
        return;
    FInstallThread->Terminate();
    rtl::RemoveQueuedCalls(FInstallThread.get());
    FInstallThread->WaitFor();
    FInstallThread.reset();
}

// A finished thread object stays in FInstallThread until the next StopInstall, so a non-null
// pointer alone does not mean a running install.
bool FXFormUpdateTemplate::Installing() const {
    return FInstallThread && !FInstallThread->Finished();
}

// Lays out all states of the page at once and shows the offer; the progress row, the error row and
// the error panel start hidden. ButtonClick and ShowError later switch between them by visibility
// alone.
void FXFormUpdateTemplate::BuildControls() {
    FXPanel* container = FContainer;

    // Bottom rows: each new one comes above those before it.
    Error_Buttons = MakeRow(this, container, "Error_Buttons", 50);
    Error_Buttons->SetVisible(false);
    Button_CopyError = MakeButton(this, Error_Buttons, "Button_CopyError", "Copy error", GlyphCopy,
                                  FXButtonKind::Normal, 15);
    Button_CopyError->SetStateText("Copied!");
    Button_CopyError->StateImage()->SetIconType(FXIconType::SegoeIcon);
    Button_CopyError->StateImage()->SetSelectSegoe(GlyphCopied);
    // ButtonClick just copies the text, so the change to the "Copied!" look is left to the button.
    Button_CopyError->SetAutoStateToggle(true);
    Button_CopyError->SetTag(CopyErrorTag);
    Button_Close =
        MakeButton(this, Error_Buttons, "Button_Close", "Close", GlyphClose, FXButtonKind::Accent, 0);
    Button_Close->SetTag(CloseTag);

    Download_Progress = MakeRow(this, container, "Download_Progress", 50);
    Download_Progress->SetVisible(false);
    MakeProgressRow(this, Download_Progress, "Downloading updates", Animated_Box, Progress);

    Button_Contain = MakeRow(this, container, "Button_Contain", 50);
    Button_Download = MakeButton(this, Button_Contain, "Button_Download", "Download", GlyphDownload,
                                 FXButtonKind::Accent, 0);
    Button_Download->SetTag(DownloadTag);
    Button_Cancel =
        MakeButton(this, Button_Contain, "Button_Cancel", "Snooze", GlyphSnooze, FXButtonKind::Normal, 15);
    Button_Cancel->SetTag(SnoozeTag);
    // Applies a value that SetAllowSnooze may have stored before this button existed.
    Button_Cancel->SetEnabled(FAllowSnooze);

    // One handler serves all four buttons and tells them apart by tag. A VCL tag starts as 0,
    // which equals SnoozeTag, so a button added here without a tag would hide the page.
    for (FXButton* button : {Button_CopyError, Button_Close, Button_Download, Button_Cancel})
        button->OnClick = [this](vcl::TObject* Sender) { ButtonClick(Sender); };

    Main_Contain = vcl::Create<FXScrollBox>(this);
    Main_Contain->SetName("Main_Contain");
    Main_Contain->SetParent(container);
    Main_Contain->SetAlign(vcl::alClient);

    Title_Box = MakeText(this, Main_Contain, "Title_Box", 18, 0);
    Title_Box->Margins()->SetBounds(75, 50, 5, 5);
    ShowTitle();
    auto* note = MakeText(this, Main_Contain, "Note_Box", 12, 1000);
    note->Margins()->SetBounds(75, 5, 5, 5);
    note->SetText(
        "On mobile networks, data charges may occur. After the update, the application will re-open "
        "automatically.");

    App_Image = vcl::Create<vcl::TImage>(this);
    App_Image->SetName("App_Image");
    App_Image->SetParent(Main_Contain);
    App_Image->SetBounds(5, 50, 50, 50);
    App_Image->SetStretch(true);
    vcl::TIcon icon;
    // Takes the icon of the running program's own file. When there is none the image stays empty,
    // and the texts keep their margin of 75.
    if (vcl::ExtractAssociatedIcon(rtl::ParamStr(0), icon, 50)) {
        vcl::TPngImage png;
        ConvertToPNG(icon, &png);
        App_Image->Picture().SetGraphic(&png);
    }

    Error_Contain = vcl::Create<FXPanel>(this);
    Error_Contain->SetName("Error_Contain");
    Error_Contain->SetParent(Main_Contain);
    // Puts the panel after the title at 0 and the note at 1000 in the scroll box.
    Error_Contain->SetTop(2000);
    Error_Contain->SetHeight(150);
    Error_Contain->SetAlign(vcl::alTop);
    Error_Contain->SetAlignWithMargins(true);
    Error_Contain->Margins()->SetBounds(0, 50, 0, 0);
    Error_Contain->SetVisible(false);
    Error_Title = MakeText(this, Error_Contain, "Error_Title", 18, 0);
    Error_Title->Margins()->SetBounds(75, 5, 5, 5);
    Error_Text = MakeText(this, Error_Contain, "Error_Text", 14, 1000);
    Error_Text->Margins()->SetBounds(75, 5, 5, 5);
    auto* glyph = vcl::Create<FXTextBox>(this);
    glyph->SetName("Error_Glyph");
    glyph->SetParent(Error_Contain);
    // Keeps the fixed square of 50 by 50 set on the next line, whatever size the glyph needs.
    glyph->SetAutoSize(false);
    glyph->SetBounds(5, 5, 50, 50);
    // The glyph belongs to the theme's icon font; without a theme manager the text keeps the font
    // it has.
    if (GlobalThemeManager)
        glyph->TextFont().SetName(GlobalThemeManager->GetIconFont());
    glyph->TextFont().SetSize(40);
    glyph->SetText(GlyphError);
}

// Called from BuildControls and from SetAppName, which may come before the title exists. With the
// name "Notes" the text begins "Notes needs an update."
void FXFormUpdateTemplate::ShowTitle() {
    if (Title_Box)
        Title_Box->SetText(
            rtl::Format("%s needs an update. Would you like to download the update now?", {FAppName}));
}

void FXFormUpdateTemplate::SetAppName(const std::string& Value) {
    FAppName = Value;
    ShowTitle();
}

void FXFormUpdateTemplate::SetAllowSnooze(bool Value) {
    FAllowSnooze = Value;
    if (Button_Cancel)
        Button_Cancel->SetEnabled(Value);
}

// Reads the tag through a static_cast, so the handler may be connected to senders that are
// components and to nothing else.
void FXFormUpdateTemplate::ButtonClick(vcl::TObject* Sender) {
    switch (static_cast<vcl::TComponent*>(Sender)->Tag()) {
    case SnoozeTag:
    case CloseTag:
        // Just hides the page: DoClose is not run, so CloseAction plays no part and the page can
        // be shown again.
        Hide();
        break;
    case DownloadTag:
        // The offer's row goes before the install starts, which takes the download button out of
        // reach during the run.
        Button_Contain->SetVisible(false);
        Download_Progress->SetVisible(true);
        StartInstall();
        break;
    case CopyErrorTag:
        vcl::Clipboard().SetAsText(FLastErrorText);
        break;
    }
}

// Does nothing while an install runs. A thread that has finished is released first, so a new one
// can take its place.
void FXFormUpdateTemplate::StartInstall() {
    if (Installing())
        return;
    StopInstall();
    FInstallThread = std::make_unique<TInstallThread>(*this, FDownloadURL, FInstallParameters);
    // Starts after the assignment above because DownloadInstaller reads FInstallThread on the
    // worker to find its stop flag.
    FInstallThread->Start();
}

// Has to run on the main thread, as it changes controls. The title and the note stay, and the
// error panel appears below them.
void FXFormUpdateTemplate::ShowError(const std::string& ATitle, const std::string& AText) {
    Download_Progress->SetVisible(false);
    Button_Contain->SetVisible(false);
    Error_Title->SetText(ATitle);
    Error_Text->SetText(AText);
    Error_Contain->SetVisible(true);
    Error_Buttons->SetVisible(true);
}

// Turns both kinds of failure into false plus a text: a plain false gets the general sentence, an
// exception its own message. The thread pointer stays valid during the call, since StopInstall
// releases it after the wait.
bool FXFormUpdateTemplate::DownloadInstaller(const std::string& URL, const std::string& FileName) {
    const TInstallThread* thread = FInstallThread.get();
    bool done = false;
    try {
        // Lets the transfer ask whether to go on. Without a thread the answer is false, and the
        // transfer runs to its end.
        done = DownloadToFile(URL, FileName, [thread] { return thread && thread->Terminated(); });
        if (!done)
            FLastErrorText = "The file could not be downloaded.";
    } catch (const std::exception& e) {
        FLastErrorText = e.what();
        done = false;
    }
    // A partial file keeps rmdir from removing the folder; Execute then deletes the file and tries
    // again.
    if (!done && !FileName.empty())
        ::rmdir(rtl::ExtractFileDir(FileName).c_str()); // the private folder, when it is empty
    return done;
}

bool FXFormUpdateTemplate::RunInstaller(const std::string& FileName, const std::string& Parameters) {
    // The downloaded file becomes a program of its owner only.
    if (::chmod(FileName.c_str(), 0700) != 0)
        return false;
    // ShellExecute reports success with a value above 32; a result of 2, for instance, is an error
    // code and gives false. The installer's own folder becomes its working directory.
    return winapi::ShellExecute(nullptr, "open", FileName, Parameters, rtl::ExtractFileDir(FileName),
                                winapi::SW_SHOWNORMAL) > 32;
}

// The folder exists when this returns but the file does not, so the caller has to remove the
// folder if nothing comes of it. With a temporary folder of /tmp the result looks like
// /tmp/update-k3Jf9a/updateinstall_a7c2k9x1.exe.
std::string FXFormUpdateTemplate::InstallerFileName() {
    std::string folder = rtl::IncludeTrailingPathDelimiter(ExpandPath("%TEMP%")) + "update-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in a
    // zero byte; the finished name is read back from that buffer.
    std::vector<char> pattern(folder.begin(), folder.end());
    pattern.push_back('\0');
    // mkdtemp makes the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return "";
    folder = pattern.data();
    return folder + "/" +
           rtl::Format("updateinstall_%s.exe",
                       {RandomFromClasses(8, {TCharClass::Lowercase, TCharClass::Digits})});
}

} // namespace Lumo
