#include "tests/support/FormOnScreen.h"

#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "tests/support/XServer.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace testing_support {

namespace {

constexpr int Step = 4;
constexpr int Margin = 12;

// $AABBGGRR as the form presents it, as 0xRRGGBB.
uint32_t Rgb(uint32_t presented) {
    return ((presented & 0xFF) << 16) | (presented & 0xFF00) | ((presented >> 16) & 0xFF);
}

// The points (every Step-th pixel each way, inside the margin) where the screen differs from the
// form's picture, and the box around them; -1 points when the screen cannot be read.
struct TDifference {
    int Points = 0;
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
};

TDifference ScreenDifference(vcl::TCustomForm& form) {
    TDifference difference;
    cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(form.BoundsRect());
    if (!shot)
        return {-1};
    const int width = cairo_image_surface_get_width(shot);
    const int height = cairo_image_surface_get_height(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    const unsigned char* data = cairo_image_surface_get_data(shot);
    for (int y = Margin; y < height - Margin; y += Step) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = Margin; x < width - Margin; x += Step) {
            if ((row[x] & 0xFFFFFF) == Rgb(form.PresentedPixel(x, y)))
                continue;
            if (difference.Points == 0)
                difference = {0, x, y, x, y};
            ++difference.Points;
            difference.Left = std::min(difference.Left, x);
            difference.Right = std::max(difference.Right, x);
            difference.Bottom = y;
        }
    }
    cairo_surface_destroy(shot);
    return difference;
}

} // namespace

bool WaitUntilScreenShows(vcl::TCustomForm& form, int limitMs) {
    // A look at the screen takes long on a loaded machine: it is taken only once the loop has
    // nothing ready to run. Otherwise a timer of the program's, due again after every look, would
    // run in every turn of the loop ahead of the toolkit's drawing (of a lower priority), and the
    // window would not show the form's picture for as long as the timer went on. At most a few
    // turns are skipped, should something be ready all the time.
    constexpr int MostSkipped = 10;
    int skipped = 0;
    TDifference last;
    const auto shown = [&] {
        if (g_main_context_pending(nullptr) && ++skipped < MostSkipped)
            return false;
        skipped = 0;
        return (last = ScreenDifference(form)).Points == 0;
    };
    if (rtl::MainLoop::RunUntil(shown, limitMs))
        return true;
    // Where the screen still differed, for the reader of the failed test.
    std::fprintf(stderr, "the screen differs from %s's picture at %d points within (%d,%d)-(%d,%d)\n",
                 form.Name().c_str(), last.Points, last.Left, last.Top, last.Right, last.Bottom);
    return false;
}

bool SyncWithWindowManager(const TXServer& x, int limitMs) {
    const auto program = [] {
        for (int round = 0; round < 2; ++round) { // its input, then what it asked for meanwhile
            gdk_display_sync(gdk_display_get_default());
            rtl::MainLoop::ProcessMessages();
        }
    };
    program();
    const unsigned long question = x.AskWindowManager();
    const bool answered = rtl::MainLoop::RunUntil([&] { return x.WindowManagerAnswered(question); }, limitMs);
    program();
    return answered;
}

} // namespace testing_support
