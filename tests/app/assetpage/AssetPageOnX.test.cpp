// The asset page with the shipped assets in a themed window on a real X server (Xvfb with openbox)
// through the GTK backend, in English, light and dark: the screen is saved as PNG files in the build
// folder (assetpage/) for a person to look at, and the placement preview follows the mouse over the
// editor. Skipped when Xvfb or openbox cannot start.

#include "app/AssetPage.h"
#include "app/AssetPresentation.h"
#include "app/AssetRecords.h"
#include "app/PreviewAssetPlacementUI.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Gtk.h"
#include "tests/support/FormOnScreen.h"
#include "tests/support/Sandbox.h"
#include "tests/support/XServer.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"
#include "utility/Tarn.Languages.AppLocalizations.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Last: the X headers define macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Quellora;
using testing_support::TXServer;

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 900;

// Saves a part of the screen as a PNG file.
bool SaveScreen(const TXServer& x, const vcl::TRect& area, const std::string& path) {
    XImage* image = XGetImage(x.Connection(), DefaultRootWindow(x.Connection()), area.Left, area.Top,
                              unsigned(area.Width()), unsigned(area.Height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.Width(), area.Height());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < area.Height(); ++y)
        for (int px = 0; px < area.Width(); ++px)
            reinterpret_cast<uint32_t*>(data + y * stride)[px] = uint32_t(XGetPixel(image, px, y) & 0xFFFFFF);
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

unsigned long XidOf(const vcl::TCustomForm& form) {
    return form.NativeWindow() ? form.NativeWindow()->NativeHandle() : 0;
}

// Far enough from the tile's colour to be a drawn picture.
bool Differs(uint32_t a, uint32_t b) {
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF),
              dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF), db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db > 100;
}

int IndexOf(const std::string& fileName) {
    for (size_t i = 0; i < AssetLibrary.size(); ++i)
        if (AssetLibrary[i].FileName == fileName)
            return int(i);
    return -1;
}

} // namespace

TEST(AssetPageOnX, PageAndEditorWithTheShippedAssetsInBothThemes) {
    TXServer x;
    std::string why;
    if (!x.Start(ScreenWidth, ScreenHeight, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(x.UseGtk()) << "GTK cannot open " << x.DisplayName();
    const std::filesystem::path out = QUELLORA_SCREENSHOT_DIR;
    std::filesystem::create_directories(out);

    testing_support::TempDir store;
    {
        auto app = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Tarn::InitLanguageManager(
            Tarn::ISO_en, Tarn::ISO_en,
            std::make_unique<Tarn::TLanguageManagerDirectoryReader>(QUELLORA_LOCALIZATIONS_DIR));
        AssetStoreFolder = store.Path() + "/";

        // The content area of the main window beside its 250-pixel sidebar.
        auto* form = vcl::Create<Lumo::FXForm>(app.get());
        form->SetPosition(vcl::poDesigned);
        form->SetBounds(40, 40, 860, 760);
        form->SetText("Assets");
        auto* pageLayout = vcl::Create<Lumo::FXLayout>(form);
        pageLayout->SetParent(form);
        pageLayout->SetAlign(vcl::alClient);
        pageLayout->SetAlignWithMargins(true);
        pageLayout->Margins()->SetBounds(15, 15, 15, 15);
        auto* page = vcl::Create<TAssetPage>(form, pageLayout);
        Tarn::LangApplyToComponent(form, true);
        EXPECT_EQ(page->FXEdit1->TextHint(), "Search");
        EXPECT_EQ(page->FXValueTextBox5->ValueName(), "File name");
        form->Show();
        page->PageShown();
        ASSERT_TRUE(rtl::MainLoop::RunUntil([&] { return x.WindowViewable(XidOf(*form)); }, 10000));
        // The mouse away from the editor, so that no placement preview covers the window.
        ASSERT_TRUE(x.MoveMouse(ScreenWidth - 10, ScreenHeight - 10));

        const vcl::TRect area = form->BoundsRect();
        // Without assets: the list's empty text.
        ASSERT_TRUE(testing_support::WaitUntilScreenShows(*form)) << "the empty page";
        ASSERT_TRUE(SaveScreen(x, area, (out / "empty-light.png").string()));
        EXPECT_EQ(page->FXLinearControlList1->NoItemsOutputText(), "No assets found");

        LoadAssetsFrom(QUELLORA_SHIPPED_ASSETS);
        ASSERT_EQ(AssetLibrary.size(), 6u);
        page->PageShown();
        for (const bool dark : {false, true}) {
            const std::string theme = dark ? "dark" : "light";
            Lumo::GlobalThemeManager->SetDarkThemeMode(dark ? Lumo::FXDarkSetting::ForceDark
                                                            : Lumo::FXDarkSetting::ForceLight);
            page->ApplyTheme();

            // The library without a selection.
            page->FXLinearControlList1->SetItemIndex(-1);
            page->FXLinearControlList1ItemSelect(page->FXLinearControlList1);
            ASSERT_TRUE(testing_support::WaitUntilScreenShows(*form)) << "the library " << theme;
            ASSERT_TRUE(SaveScreen(x, area, (out / ("library-" + theme + ".png")).string()));
            // Each picture tile shows a thumbnail: much of its picture view differs from the tile.
            for (const char* name : {"Blink.jpg", "Take a Break.gif", "Posture.bmp"}) {
                const vcl::TRect tile = page->FXLinearControlList1->GetItemDisplayRect(IndexOf(name));
                const vcl::TPoint origin = page->FXLinearControlList1->ClientToScreen({tile.Left, tile.Top});
                const uint32_t background = x.PixelAt(origin.X + 3, origin.Y + 3);
                int drawn = 0;
                for (int dy = 40; dy <= 100; dy += 10)
                    for (int dx = 45; dx <= 105; dx += 10)
                        drawn += Differs(x.PixelAt(origin.X + dx, origin.Y + dy), background) ? 1 : 0;
                EXPECT_GT(drawn, 20) << name << " " << theme;
            }

            // The editor of a picture and of a sound.
            page->FXLinearControlList1->SetItemIndex(IndexOf("Drink Water.png"));
            page->FXLinearControlList1ItemSelect(page->FXLinearControlList1);
            ASSERT_TRUE(testing_support::WaitUntilScreenShows(*form)) << "the picture's editor " << theme;
            EXPECT_TRUE(page->EditorColumn->Visible());
            EXPECT_EQ(page->FXValueTextBox7->Value(), "Image");
            ASSERT_TRUE(SaveScreen(x, area, (out / ("image-editor-" + theme + ".png")).string()));

            page->FXLinearControlList1->SetItemIndex(IndexOf("Bell.mp3"));
            page->FXLinearControlList1ItemSelect(page->FXLinearControlList1);
            ASSERT_TRUE(testing_support::WaitUntilScreenShows(*form)) << "the sound's editor " << theme;
            EXPECT_EQ(page->FXValueTextBox7->Value(), "Audio");
            ASSERT_TRUE(SaveScreen(x, area, (out / ("sound-editor-" + theme + ".png")).string()));
        }

        // The placement preview shows while the mouse is over the size edit, and goes when it leaves.
        page->FXLinearControlList1->SetItemIndex(IndexOf("Blink.jpg"));
        page->FXLinearControlList1ItemSelect(page->FXLinearControlList1);
        ASSERT_TRUE(testing_support::WaitUntilScreenShows(*form)) << "the editor of Blink.jpg";
        const vcl::TRect box = GetAssetDisplayBound(TIconAnchor::TopLeft, 250, 250, 25, 25);
        const vcl::TPoint centre{box.Left + box.Width() / 2, box.Top + box.Height() / 2};
        const uint32_t under = x.PixelAt(centre.X, centre.Y);
        const vcl::TPoint overSize = page->FXNumberEdit1->ClientToScreen({10, 10});
        ASSERT_TRUE(x.MoveMouse(overSize.X, overSize.Y));
        ASSERT_TRUE(rtl::MainLoop::RunUntil(
            [&] {
                return page->PreviewAssetPlacement->Visible() &&
                       x.WindowViewable(XidOf(*page->PreviewAssetPlacement));
            },
            5000))
            << "no placement preview";
        EXPECT_EQ(page->PreviewAssetPlacement->BoundsRect(), box);
        // Translucent: what the screen shows of it depends on a compositing manager, so the wait is for
        // a change where it lies.
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return x.PixelAt(centre.X, centre.Y) != under; }, 10000))
            << "the placement preview is not painted";
        ASSERT_TRUE(SaveScreen(x, vcl::Rect(0, 0, ScreenWidth, ScreenHeight),
                               (out / "placement-preview.png").string()));
        ASSERT_TRUE(x.MoveMouse(area.Left + 100, area.Top + 300));
        EXPECT_TRUE(rtl::MainLoop::RunUntil([&] { return !page->PreviewAssetPlacement->Visible(); }, 5000));

        page->Close();
        Tarn::FreeLanguageManager();
        Lumo::FinalizeThemeManager();
        app.reset();
    }
    FreeAssetThumbnails();
    AssetLibrary.clear();
    AssetStoreFolder.clear();
    x.Stop();
}
