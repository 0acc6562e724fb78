#pragma once
// Waits for on-screen tests in the program's own process: until the screen shows what a form
// painted, until everything sent so far has been handled on both sides of the window manager.

namespace vcl {
class TCustomForm;
}

namespace testing_support {

class TXServer;

// Runs the main loop until the screen shows the top-level form's picture as the form painted it
// last (every fourth pixel each way, leaving out a margin along the edges, where a window manager
// may round the corners), or limitMs have passed; whether it did. Paints what is pending first.
bool WaitUntilScreenShows(vcl::TCustomForm& form, int limitMs = 10000);

// Runs the main loop until the program, then the window manager, then the program again have
// handled everything sent so far (input, the program's requests, the window manager's answers), or
// limitMs have passed; whether the window manager answered in time.
bool SyncWithWindowManager(const TXServer& x, int limitMs = 10000);

} // namespace testing_support
