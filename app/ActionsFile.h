#pragma once
// The session's actions in "actions.json" in the database folder: read once at start-up, written
// on every close request of the main window.

#include "app/SessionModel.h"
#include "utility/Tarn.JSON.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Tarn {
class TSettingsManager;
}

namespace Quellora {

// DatabaseFolder (the program's): the "Database" folder of the data folder, with a trailing
// delimiter; set by the start-up code.

std::string ActionsFilePath();

// One action as {"k":kind,"ta":alarm time,"tw":wait,"d":duration,"a":asset}, in this order.
Tarn::IJObject ToJson(const TActionData& action);
// Clears the action, then reads the members the object holds; others keep their cleared values.
void FromJson(TActionData& action, const Tarn::IJObject& value);

// What loading found, for the notice the player gets once.
enum class TActionsLoad : unsigned char {
    Read,       // the file was read as it is (or there was none)
    KeptAside,  // it could not be read: it was moved aside and the session starts empty
    CopiedAside // it holds text that is not UTF-8: it was read with U+FFFD in its place and a copy
                // of the original was kept aside, since the next save writes the replaced text
};

// Fills SessionActions from the file (empty when there is none). A file that cannot be read is
// kept aside as "actions.json.bad" (replacing an older one) and the session starts empty, so the
// next save never overwrites it. A file with malformed UTF-8 is read, and copied to
// "actions.json.bad" first (told once: not again while that copy holds the same bytes). When the
// file cannot be kept aside, raises (the file stays where it is, untouched).
TActionsLoad LoadActions();
// Writes SessionActions, replacing the file whole; raises on failure.
void SaveActions();
// SessionActions as the file holds them.
Tarn::IJArray ActionsToJson();

// Where a session that could not be saved when the program was ended is kept until the next start:
// "Quellora/recovered-actions.json" in the state folder ($XDG_STATE_HOME, else ~/.local/state).
std::string RecoveryFilePath();
// Writes SessionActions there; raises on failure.
void SaveRecoveryFile();
// The kept session; false when there is none or it cannot be read.
bool LoadRecoveryFile(std::vector<TActionData>& actions);
void DeleteRecoveryFile();

// The main window's close request: saves the actions, then [App] "Last ran" in the status file.
// A failed write is handed to report and the answer is false: the window stays open, and the next
// close request tries again.
bool ActionsCloseRequest(Tarn::TSettingsManager& status,
                         const std::function<void(const std::exception&)>& report);

} // namespace Quellora
