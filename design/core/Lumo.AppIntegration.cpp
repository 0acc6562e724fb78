/*
 * Shows the pages of an update check and connects them to the application manager through
 * UpdatePageHooks. Each hook takes a fresh snapshot of the manager's state where it needs one and
 * passes it to a page function. The checking page can be freed while messages are processed, so
 * LivePrompts records which pages still exist, and it is asked after every such call before a page
 * is used.
 */
#include "design/core/Lumo.AppIntegration.h"

#include "design/core/Lumo.AppManager.h"
#include "design/core/Lumo.FormTemplates.h"
#include "design/core/Lumo.QuickDialogs.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Forms.h"

#include <set>

namespace Lumo {

namespace {

// The checking pages that exist: a page freed with its form is never touched again.
std::set<const vcl::TCustomForm*> LivePrompts;

// Compares the address only, so it may be called with a pointer to a page already freed.
bool PromptAlive(const vcl::TCustomForm* Page) {
    return Page && LivePrompts.contains(Page);
}

} // namespace

void ShowUpdateCheckPrompt(vcl::TCustomForm* Form, vcl::TCustomForm*& Page, const FXUpdateCheckState& State) {
    Page = nullptr;
    if (!Form)
        return;
    auto* page = vcl::Create<FXTaskExecutingTemplate>(Form, 0);
    LivePrompts.insert(page);
    // However the page comes to be freed, its destruction takes it out of LivePrompts.
    page->OnDestroy = [page](vcl::TObject*) { LivePrompts.erase(page); };
    page->SetFillMode(FXFormFill::TitleBar);
    page->SetCloseAction(FXFormCloseAction::Free);

    page->SetTitle("Checking for updates");
    if (!State.ApplicationName.empty())
        page->SetText("Checking the update server for a new version of \"" + State.ApplicationName +
                      "\". Please stand by...");
    else
        page->SetText("Checking the update server for a new version of this software. Please stand by...");
    page->SetProgressText("Now contacting the update server");
    page->SetShowCancel(false);
    page->Show();
    // Handed out before the wait, so code that runs during message processing can already reach
    // the page.
    Page = page;

    // Keeps the page up for about the given delay while the application stays responsive: 2000
    // gives 400 rounds of 5 ms, plus the time the messages take. It ends early once the page is
    // gone.
    for (int i = 0; i < State.UserUpdateWaitDelay / 5; ++i) {
        if (vcl::Application)
            vcl::Application->ProcessMessages();
        if (!PromptAlive(page))
            break;
        rtl::Sleep(5);
    }
    // The caller must not keep a pointer to a page that was freed, or is being freed, during the
    // wait.
    if (!PromptAlive(page) || page->IsDestroying())
        Page = nullptr;
}

void CloseUpdateCheckPrompt(vcl::TCustomForm*& Page) {
    vcl::TCustomForm* page = Page;
    // Cleared before messages are processed, so a nested call with the same variable finds null
    // and returns.
    Page = nullptr;
    if (!PromptAlive(page))
        return;
    page->Hide();
    if (vcl::Application)
        vcl::Application->ProcessMessages();
    // Processing messages may have freed the page already; without this second check it would be
    // freed twice.
    if (PromptAlive(page))
        vcl::Free(page);
}

void ShowUpdateResult(vcl::TCustomForm* Form, bool Force, const FXUpdateCheckState& State) {
    if (!State.UpdateCheckSuccess) {
        ShowMessageDialog("An error occured", "We could not check for updates");
        return;
    }
    // A successful check with another result ends without telling the user anything.
    if (State.UpdateCheckResult != 1)
        return;
    const std::string link = State.ServerVersion.GetDownloadLink("updateurl");
    // The update page needs both a link and a form to belong to; lacking either, the user gets a
    // message instead.
    if (link.empty() || !Form) {
        ShowMessageDialog("An error occured",
                          "The update link was not found. You will need to update manually.");
        return;
    }
    auto* page = vcl::Create<FXFormUpdateTemplate>(Form, 0);
    page->SetFillMode(FXFormFill::TitleBar);
    page->SetCloseAction(FXFormCloseAction::Free);
    // A forced update takes away the choice to postpone.
    page->SetAllowSnooze(!Force);
    page->SetAppName(State.ApplicationName);
    page->SetDownloadURL(link);
    page->SetInstallParameters(UpdateInstallParameters);
    page->Show();
}

namespace {

// The manager's state as the pages read it.
FXUpdateCheckState CurrentUpdateState() {
    FXUpdateCheckState state;
    // Without a manager the fields keep their initial values, so the pages can still be called.
    if (AppManagerData) {
        state.ApplicationName = AppManagerData->ApplicationName();
        state.UpdateCheckSuccess = AppManagerData->UpdateCheckSuccess();
        state.UpdateCheckResult = AppManagerData->UpdateCheckResult();
        state.ServerVersion = AppManagerData->ServerVersion();
    }
    if (ActiveAppManager)
        state.UserUpdateWaitDelay = static_cast<int>(ActiveAppManager->UserUpdateWaitDelay());
    return state;
}

} // namespace

void InstallUpdatePages() {
    UpdatePageHooks.ShowUpdateCheckPrompt = [](vcl::TForm* Form, vcl::TForm*& Page) {
        // A TForm pointer cannot bind to the TCustomForm reference that the function takes, so a
        // local stands between them. The cast back gives null when the page is gone.
        vcl::TCustomForm* page = nullptr;
        ShowUpdateCheckPrompt(Form, page, CurrentUpdateState());
        Page = dynamic_cast<vcl::TForm*>(page);
    };
    UpdatePageHooks.CloseUpdateCheckPrompt = [](vcl::TForm*& Page) {
        vcl::TCustomForm* page = Page;
        CloseUpdateCheckPrompt(page);
        Page = nullptr;
    };
    UpdatePageHooks.ShowUpdateResult = [](vcl::TForm* Form, bool Force) {
        ShowUpdateResult(Form, Force, CurrentUpdateState());
    };
}

} // namespace Lumo
