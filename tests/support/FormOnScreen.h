#pragma once
// A wait for on-screen tests: until the screen shows what a form painted.

namespace vcl {
class TCustomForm;
}

namespace testing_support {

// Runs the main loop until the screen shows the top-level form's picture as the form painted it
// last (every fourth pixel each way, leaving out a margin along the edges, where a window manager
// may round the corners), or limitMs have passed; whether it did. Paints what is pending first.
bool WaitUntilScreenShows(vcl::TCustomForm& form, int limitMs = 10000);

} // namespace testing_support
