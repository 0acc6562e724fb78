#include "tests/support/FormOnScreen.h"

#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "tests/support/XServer.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <cstdint>

namespace testing_support {

namespace {

constexpr int Step = 4;
constexpr int Margin = 12;

// $AABBGGRR as the form presents it, as 0xRRGGBB.
uint32_t Rgb(uint32_t presented) {
    return ((presented & 0xFF) << 16) | (presented & 0xFF00) | ((presented >> 16) & 0xFF);
}

bool ScreenShows(vcl::TCustomForm& form) {
    cairo_surface_t* shot = vcl::backend::CurrentBackend().CaptureScreen(form.BoundsRect());
    if (!shot)
        return false;
    const int width = cairo_image_surface_get_width(shot);
    const int height = cairo_image_surface_get_height(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    const unsigned char* data = cairo_image_surface_get_data(shot);
    bool same = true;
    for (int y = Margin; same && y < height - Margin; y += Step) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = Margin; same && x < width - Margin; x += Step)
            same = (row[x] & 0xFFFFFF) == Rgb(form.PresentedPixel(x, y));
    }
    cairo_surface_destroy(shot);
    return same;
}

} // namespace

bool WaitUntilScreenShows(vcl::TCustomForm& form, int limitMs) {
    return rtl::MainLoop::RunUntil([&] { return ScreenShows(form); }, limitMs);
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
