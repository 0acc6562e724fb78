// What the framework offers of the desktop: the plain message box, screen capture, the window
// under a point, the restore command and the icons of program files.

#include "tests/platform/vcl/framework/Framework.h"

#include "platform/rtl/MainThread.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/ShellIcon.h"
#include "tests/support/Sandbox.h"

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace vcl;

using DesktopTest = FrameworkTest;

namespace {

cairo_surface_t* FilledSurface(int width, int height, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

// $AARRGGBB of a pixel of an ARGB32 surface.
uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST_F(DesktopTest, MessageBoxesAreRecordedWithoutBlockingAndWorkersHandThemOver) {
    std::vector<std::string> scripted;
    Backend->MessageBoxScript = [&](const backend::TOffscreenBackend::TMessageBoxRecord& box) {
        scripted.push_back(box.Text);
    };
    EXPECT_EQ(MessageBox("Disk full", "Quellora", MB_ICONERROR), IDOK);
    ASSERT_EQ(Backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(Backend->MessageBoxes()[0].Caption, "Quellora");
    EXPECT_EQ(Backend->MessageBoxes()[0].Type, MB_ICONERROR);
    EXPECT_EQ(scripted, std::vector<std::string>{"Disk full"});

    // A worker does not wait: the box appears when the main thread serves its queue.
    std::thread worker([] { EXPECT_EQ(MessageBox("from a worker"), IDOK); });
    worker.join();
    EXPECT_EQ(Backend->MessageBoxes().size(), 1u);
    rtl::ServeMainThreadQueue();
    const auto boxes = Backend->TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Text, "from a worker");
    EXPECT_EQ(boxes[1].Type, MB_OK);
    EXPECT_TRUE(Backend->MessageBoxes().empty());
}

TEST_F(DesktopTest, CaptureReturnsTheFakeScreenOrNothing) {
    EXPECT_EQ(Backend->CaptureScreen(Rect(0, 0, 10, 10)), nullptr);

    // Left half red, right half blue, placed at (-10, 0) of the virtual screen.
    cairo_surface_t* image = FilledSurface(40, 20, 1, 0, 0);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 20, 0, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    Backend->SetScreenImage(image, {-10, 0});
    cairo_surface_destroy(image); // the backend keeps its own reference

    cairo_surface_t* shot = Backend->CaptureScreen(Rect(5, 0, 35, 25));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(shot), 30);
    EXPECT_EQ(cairo_image_surface_get_height(shot), 25);
    EXPECT_EQ(PixelAt(shot, 0, 0), 0xFFFF0000u);  // screen x 5: picture x 15
    EXPECT_EQ(PixelAt(shot, 10, 0), 0xFF0000FFu); // screen x 15: picture x 25
    EXPECT_EQ(PixelAt(shot, 29, 0), 0xFF000000u); // beyond the picture
    EXPECT_EQ(PixelAt(shot, 0, 24), 0xFF000000u);
    cairo_surface_destroy(shot);
    EXPECT_EQ(Backend->CaptureScreen(Rect(0, 0, 0, 10)), nullptr);
}

TEST_F(DesktopTest, WindowFromPointFindsTheDeepestWindowedControl) {
    TForm* form = ShowForm(); // (100, 100), 400 x 300
    auto* panel = Create<TWinControl>(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 200, 100);
    auto* inner = Create<TWinControl>(form);
    inner->SetParent(panel);
    inner->SetBounds(20, 20, 50, 50);
    auto* label = Create<TGraphicControl>(form);
    label->SetParent(inner);
    label->SetBounds(0, 0, 10, 10);

    const TPoint origin = form->ClientToScreen({0, 0});
    EXPECT_EQ(WindowFromPoint({origin.X + 300, origin.Y + 200}), form);
    EXPECT_EQ(WindowFromPoint({origin.X + 15, origin.Y + 15}), panel);
    // A graphic control has no window: its windowed parent answers.
    EXPECT_EQ(WindowFromPoint({origin.X + 32, origin.Y + 32}), inner);
    EXPECT_EQ(WindowFromPoint({origin.X + 50, origin.Y + 50}), inner);
    // Disabled and hidden controls are skipped, as is everything outside the program's windows.
    inner->SetEnabled(false);
    EXPECT_EQ(WindowFromPoint({origin.X + 50, origin.Y + 50}), panel);
    panel->SetVisible(false);
    EXPECT_EQ(WindowFromPoint({origin.X + 50, origin.Y + 50}), form);
    EXPECT_EQ(WindowFromPoint({5, 5}), nullptr);
    form->Hide();
    EXPECT_EQ(WindowFromPoint({origin.X + 300, origin.Y + 200}), nullptr);
}

TEST_F(DesktopTest, RestoreCommandReturnsTheWindowToItsNormalStateAndShowsIt) {
    TForm* form = ShowForm();
    form->SetWindowState(wsMinimized);
    form->Perform(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_EQ(form->WindowState(), wsNormal);
    form->Hide();
    form->Perform(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_TRUE(form->Showing());
}

TEST_F(DesktopTest, ProgramIconsComeFromTheirDesktopEntryOrTheGenericIcon) {
    testing_support::TempDir dir;
    const std::string program = dir.Path() + "/Quellora.exe";
    WriteText(program, "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    cairo_surface_t* red = FilledSurface(16, 16, 1, 0, 0);
    ASSERT_EQ(cairo_surface_write_to_png(red, (dir.Path() + "/red.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(red);

    const std::string applications = std::string(std::getenv("XDG_DATA_HOME")) + "/applications";
    const std::string entry = applications + "/quellora-icon-test.desktop";
    WriteText(applications + "/aaa-damaged.desktop", std::string("\x00\xff[Desktop", 10));
    WriteText(entry, "[Desktop Entry]\nType=Application\nName=Quellora\nExec=\"" + program +
                         "\" -force %U\nIcon=" + dir.Path() + "/red.png\n");

    TIcon icon;
    icon.SetTransparent(true);
    ASSERT_TRUE(ExtractAssociatedIcon(program, icon, 32));
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), 32);
    EXPECT_TRUE(icon.Transparent());
    const uint8_t* px = icon.Image().ScanLine(5) + 4 * 5;
    EXPECT_EQ(px[2], 255); // red
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 255);

    // An icon name is looked up in the icon folders (here an unthemed icon of the user's data).
    const std::string icons = std::string(std::getenv("XDG_DATA_HOME")) + "/icons";
    std::filesystem::create_directories(icons);
    std::filesystem::copy_file(dir.Path() + "/red.png", icons + "/quellora-test-icon.png");
    WriteText(entry, "[Desktop Entry]\nType=Application\nName=Quellora\nExec=" + program +
                         "\nIcon=quellora-test-icon\n");
    TIcon named;
    ASSERT_TRUE(ExtractAssociatedIcon(program, named, 24));
    EXPECT_EQ(named.Width(), 24);
    EXPECT_EQ(named.Image().ScanLine(12)[4 * 12 + 2], 255);
    EXPECT_EQ(named.Image().ScanLine(12)[4 * 12 + 1], 0);

    // Without a matching entry (or with an unreadable icon) the theme's generic icon, when the
    // theme has one; never a failure.
    WriteText(entry, "[Desktop Entry]\nType=Application\nName=Quellora\nExec=" + program +
                         "\nIcon=/nonexistent/icon.png\n");
    TIcon generic;
    if (ExtractAssociatedIcon(program, generic)) {
        EXPECT_FALSE(generic.Empty());
    }

    TIcon untouched;
    EXPECT_FALSE(ExtractAssociatedIcon(dir.Path() + "/missing.exe", untouched));
    EXPECT_FALSE(ExtractAssociatedIcon(dir.Path(), untouched));
    EXPECT_FALSE(ExtractAssociatedIcon("", untouched));
    EXPECT_TRUE(untouched.Empty());
    std::filesystem::remove_all(applications);
    std::filesystem::remove_all(icons);
}
