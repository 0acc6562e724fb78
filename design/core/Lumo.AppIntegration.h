#pragma once
// What the application manager shows around an update check: the checking page while the check
// runs, then the update offer or a message about the result.

#include "design/core/Lumo.Version.h"

#include <string>

namespace vcl {
class TCustomForm;
}

namespace Lumo {

// What these pages read of the application manager.
struct FXUpdateCheckState {
    // The application's display name (may be empty).
    std::string ApplicationName;
    // How long the checking page waits, in milliseconds, while messages are processed.
    int UserUpdateWaitDelay = 2000;
    // Whether the last update check got an answer.
    bool UpdateCheckSuccess = false;
    // The service's version compared with the running one: 1 when the service's is newer.
    int UpdateCheckResult = 0;
    // The service's version; its reply holds the installer's address ("updateurl").
    FXVersion ServerVersion;
};

// The switches the downloaded installer is started with: delete itself when it quits, install at
// once and start the installed program afterwards.
inline constexpr const char* UpdateInstallParameters = "-auto-delete -start -auto-execute";

// Shows the checking page over Form (below its title bar) and waits UserUpdateWaitDelay ms while
// processing messages. Page is the page, or nullptr when it was freed during the wait (or Form is
// nullptr).
void ShowUpdateCheckPrompt(vcl::TCustomForm* Form, vcl::TCustomForm*& Page, const FXUpdateCheckState& State);
// Hides and frees a checking page that still exists; Page becomes nullptr.
void CloseUpdateCheckPrompt(vcl::TCustomForm*& Page);
// After a check: "We could not check for updates" when it failed; for a newer version the update
// page over Form (Snooze disabled with Force), or a message when the reply has no installer
// address; nothing when the running version is current.
void ShowUpdateResult(vcl::TCustomForm* Form, bool Force, const FXUpdateCheckState& State);

// Makes these pages the application manager's update pages, reading its state at each call.
void InstallUpdatePages();

} // namespace Lumo
