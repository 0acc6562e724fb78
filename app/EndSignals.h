#pragma once
// The signals by which the system asks the program to end (SIGINT, SIGTERM, SIGHUP), served on
// the main loop: the main window ends as by the player, without a question, keeping a session it
// cannot save (TMain::EndBySignal); before the window exists they end the main loop.

namespace Quellora {

void InstallEndSignals();
// Removes the handlers again (tests).
void RemoveEndSignals();

} // namespace Quellora
