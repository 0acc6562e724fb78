/*
 * Drives the asset page and the code beneath it on a simulated screen: the folder scan, search and
 * kind filter, thumbnails with their cache, and the editor. Assets enter the global AssetLibrary
 * by a scan, through AddAssetFiles or by hand, and the id, for scanned files the MD5 of the path,
 * leads to the asset's settings file. The page lists the library; selecting an item loads its
 * settings into the editor, and saving writes them back. For pictures, a 100 ms timer keeps a
 * placement preview in step with the editor. Tests fill the library first, then call ShowPage, and
 * move time on by hand.
 */
#include "app/AssetPage.h"
#include "app/AssetPresentation.h"
#include "app/AssetRecords.h"
#include "app/AssetThumbnails.h"
#include "app/PreviewAssetPlacementUI.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.RadioButton.h"
#include "design/controls/Lumo.Slider.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "tests/support/Sandbox.h"
#include "utility/Tarn.IniSettings.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Quellora;
using vcl::Rect;

namespace {

// Works out the expected ids with GLib, apart from the code under test. GLib returns a newly
// allocated string, so it is copied and then released with g_free.
std::string Md5(const std::string& text) {
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_MD5, text.data(), gssize(text.size()));
    std::string result = digest;
    g_free(digest);
    return result;
}

// The stream is a temporary, so the file is written and closed by the time the function returns.
// One byte is enough wherever just the name matters, but it decodes neither as a picture nor as a
// sound.
void Touch(const std::string& path) {
    std::ofstream(path) << "x";
}

// A picture file of one colour.
std::string WritePicture(const std::string& path, int width, int height, vcl::TColor color = 0x3366CC) {
    // The source has 24 bits per pixel and so no alpha channel; transparency found in a thumbnail
    // comes from making the thumbnail.
    vcl::TBitmap bitmap(width, height, vcl::pf24bit);
    bitmap.Canvas().Brush().SetColor(color);
    bitmap.Canvas().FillRect(Rect(0, 0, width, height));
    bitmap.SaveToFile(path);
    return path;
}

// Expects 32-bit pixels with alpha as the last of four bytes: x = 2 reads byte 2 * 4 + 3 = 11 of
// the row. A 24-bit bitmap would be read at the wrong places.
uint8_t AlphaAt(const vcl::TBitmap& bitmap, int x, int y) {
    return bitmap.ScanLine(y)[x * 4 + 3];
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const TAssetData& asset : AssetLibrary)
        names.push_back(asset.FileName);
    return names;
}

// The asset page in a themed window of the main window's size on the offscreen backend (a 1920 x
// 1080 monitor), with manual timers and a sandboxed asset store.
class AssetPageTest : public testing::Test {
protected:
    // The backend and the timer service are in place before the application, the window and the
    // page are made, so that these use the simulated screen and clock. ForceLight keeps the
    // colours independent of the desktop's setting.
    void SetUp() override {
        auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
        // The raw pointer is taken before the ownership moves to SetBackend; afterwards the
        // unique_ptr is empty.
        Backend = backend.get();
        // The second rectangle is 40 pixels shorter than the first. The preview boxes expected
        // further down are measured on the full 1080.
        Backend->SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true}});
        vcl::backend::SetBackend(std::move(backend));
        rtl::SetCurrentTimerService(&Timers);
        App = vcl::Make<vcl::TApplication>();
        Lumo::InitializeThemeManager();
        Lumo::GlobalThemeManager->SetDarkThemeMode(Lumo::FXDarkSetting::ForceLight);
        AssetStoreFolder = Store.Path() + "/";
    }
    // The application goes first, because it owns the window and through it the page, and these
    // may still need the theme manager, the timers and the backend while they are destroyed. The
    // thumbnails and the library are global, so they are emptied for the next test.
    void TearDown() override {
        App.reset();
        Lumo::FinalizeThemeManager();
        rtl::SetCurrentTimerService(nullptr);
        vcl::backend::SetBackend(nullptr);
        FreeAssetThumbnails();
        AssetLibrary.clear();
        AssetStoreFolder.clear();
    }

    // The window with the page; the library is shown.
    TAssetPage* ShowPage() {
        Form = vcl::Create<Lumo::FXForm>(App.get());
        // Keeps the window at the bounds set on the next line instead of letting the system place
        // it.
        Form->SetPosition(vcl::poDesigned);
        Form->SetBounds(100, 50, 834, 700);
        auto* layout = vcl::Create<Lumo::FXLayout>(Form);
        layout->SetParent(Form);
        layout->SetAlign(vcl::alClient);
        Page = vcl::Create<TAssetPage>(Form, layout);
        Form->Show();
        Page->PageShown();
        App->ProcessMessages();
        return Page;
    }
    // Sets the index and then calls the selection handler itself, so the editor is filled before
    // the function returns. An index of -1 stands for no selection.
    void Select(int index) {
        Page->FXLinearControlList1->SetItemIndex(index);
        Page->FXLinearControlList1ItemSelect(Page->FXLinearControlList1);
    }
    // Adds a real, decodable picture. AddAssetFiles appends in the order of the calls, unlike the
    // scan, which puts sounds first, so tests can count on the index an asset gets.
    void AddImage(const std::string& name, int width = 40, int height = 30) {
        const std::string path = Files / name;
        WritePicture(path, width, height);
        AddAssetFiles({path});
    }
    // The file holds the single byte "x": good enough for the list and the settings, but it cannot
    // be opened for playing.
    void AddSound(const std::string& name) {
        const std::string path = Files / name;
        Touch(path);
        AddAssetFiles({path});
    }
    // Opens the settings file afresh on each call, so the checks see what is on disk and not what
    // the page holds in memory.
    Tarn::TSettingsManager Settings(int index) {
        return Tarn::TSettingsManager(GetAssetSettingsFile(AssetLibrary[size_t(index)].Id));
    }

    // Settings files go to Store and the assets to Files, so what the page saves does not appear
    // among the files being scanned.
    testing_support::TempDir Store;
    testing_support::TempDir Files;
    // Time stands still until a test calls Advance, so a tick of the preview timer comes exactly
    // when the test wants it.
    rtl::ManualTimerService Timers;
    vcl::backend::TOffscreenBackend* Backend = nullptr;
    vcl::TOwned<vcl::TApplication> App;
    Lumo::FXForm* Form = nullptr;
    TAssetPage* Page = nullptr;
};

} // namespace

// ---- scan ----

TEST_F(AssetPageTest, ScanListsSoundsFirstThenPicturesByMaskWithIdsFromThePath) {
    // Of these names "a.webp" and "noext" must be left out, as must the picture in the subfolder,
    // since the scan does not descend. The entry put into the library beforehand must disappear: a
    // scan replaces the list and does not add to it.
    for (const char* name :
         {"b.png", "Bell.MP3", "c.JPEG", "d.jpg", "e.gif", "f.Bmp", "a.webp", "g.mp3", "noext"})
        Touch(Files / name);
    std::filesystem::create_directories(Files / "sub");
    Touch(Files / "sub/inner.png");
    AssetLibrary = {{"old", "/old.png", "old.png", TAssetKind::Image}};

    LoadAssetsFrom(Files.Path());

    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Bell.MP3", "g.mp3", "b.png", "c.JPEG", "d.jpg", "e.gif", "f.Bmp"}));
    for (const TAssetData& asset : AssetLibrary) {
        EXPECT_EQ(asset.FilePath, Files / asset.FileName);
        EXPECT_EQ(asset.Id, Md5(asset.FilePath));
        EXPECT_EQ(asset.Id.size(), 32u);
    }
    // The index counts in library order: the two sounds take 0 and 1, "b.png" 2, "c.JPEG" 3 and
    // "d.jpg" 4.
    EXPECT_EQ(GetAssetIndex(Md5(Files / "d.jpg")), 4);
}

TEST_F(AssetPageTest, ExtensionsAreMatchedInAnyLetterCase) {
    // The last extension decides, so "song.mp3.txt" is not a sound. Kind is compared just for the
    // names that are scanned.
    struct Case {
        const char* Name;
        bool Scanned;
        TAssetKind Kind;
    } cases[] = {
        {"Bell.MP3", true, TAssetKind::Audio},        {"tick.Mp3", true, TAssetKind::Audio},
        {"Logo.PNG", true, TAssetKind::Image},        {"photo.JpEg", true, TAssetKind::Image},
        {"anim.GIF", true, TAssetKind::Image},        {"a.webp", false, TAssetKind::Unknown},
        {"song.mp3.txt", false, TAssetKind::Unknown},
    };
    for (const Case& c : cases) {
        // A new folder for each name, so that the size of the library, 1 or 0, speaks for that
        // name alone.
        testing_support::TempDir folder;
        Touch(folder / c.Name);
        LoadAssetsFrom(folder.Path());
        ASSERT_EQ(AssetLibrary.size(), c.Scanned ? 1u : 0u) << c.Name;
        if (c.Scanned)
            EXPECT_EQ(AssetLibrary[0].Kind, c.Kind) << c.Name;
    }
}

TEST_F(AssetPageTest, MissingFolderGivesAnEmptyLibrary) {
    // The old entry shows that a missing folder still empties the library instead of leaving it as
    // it was, and that it raises nothing.
    AssetLibrary = {{"old", "/old.png", "old.png", TAssetKind::Image}};
    EXPECT_NO_THROW(LoadAssetsFrom(Files / "Assets"));
    EXPECT_TRUE(AssetLibrary.empty());
    // The program's own folder (the test binary's) has no "Assets" folder either.
    EXPECT_NO_THROW(LoadAssets());
    EXPECT_TRUE(AssetLibrary.empty());

    ShowPage();
    EXPECT_EQ(Page->FXLinearControlList1->ItemCount(), 0);
    EXPECT_FALSE(Page->EditorColumn->Visible());
}

// The id comes from the text of the path, not from the contents or the resolved file. "/./a.png"
// opens the same picture, yet it gets an id and a settings file of its own, so settings saved for
// one do not show up for the other.
TEST_F(AssetPageTest, SamePictureThroughAnotherPathIsAnotherAsset) {
    const std::string path = WritePicture(Files / "a.png", 4, 4);
    AddAssetFiles({path, Files.Path() + "/./a.png"});
    ASSERT_EQ(AssetLibrary.size(), 2u);
    EXPECT_NE(AssetLibrary[0].Id, AssetLibrary[1].Id);
    EXPECT_NE(GetAssetSettingsFile(AssetLibrary[0].Id), GetAssetSettingsFile(AssetLibrary[1].Id));
}

// ---- search and filter ----

TEST_F(AssetPageTest, SearchAndKindFilterHideTheRightItems) {
    // Made by hand with no files behind them: search and filter look at names and kinds, not at
    // the disk.
    AssetLibrary = {
        {"1", "/a/Bier.png", "Bier.png", TAssetKind::Image},
        {"2", "/a/Bell.mp3", "Bell.mp3", TAssetKind::Audio},
        {"3", "/a/Drink Water.png", "Drink Water.png", TAssetKind::Image},
        {"4", "/a/Take a Break.gif", "Take a Break.gif", TAssetKind::Image},
        {"5", "/a/Chime.mp3", "Chime.mp3", TAssetKind::Audio},
    };
    // Hidden lists library indices in rising order; the kind Unknown means no filter by kind.
    // Search and filter must both let an item through, so "bell" among pictures hides the lot. The
    // extension takes part in the search: "png" keeps the two .png files and hides the .gif. Names
    // need not match exactly: "belmp3" lacks one of the seven letters of "bellmp3", and 6 / 7 =
    // 0.86 is enough, while "Chime.mp3" stays hidden although it shares the extension.
    struct Case {
        const char* Search;
        TAssetKind Filter;
        std::vector<int> Hidden;
    } cases[] = {
        {"", TAssetKind::Unknown, {}},
        {"bier", TAssetKind::Unknown, {1, 2, 3, 4}},
        {"BIER", TAssetKind::Unknown, {1, 2, 3, 4}},
        {"xyz", TAssetKind::Unknown, {0, 1, 2, 3, 4}},
        {"", TAssetKind::Audio, {0, 2, 3}},
        {"", TAssetKind::Image, {1, 4}},
        {"drink-water", TAssetKind::Unknown, {0, 1, 3, 4}}, // punctuation is dropped on both sides
        {"bel.mp3", TAssetKind::Unknown, {0, 2, 3, 4}},     // "belmp3" resembles "bellmp3" (0.86)
        {"bell", TAssetKind::Image, {0, 1, 2, 3, 4}},
        {"!!!", TAssetKind::Unknown, {}}, // nothing left to search for
        {"png", TAssetKind::Image, {1, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetHiddenItemsBySearch(c.Search, c.Filter), c.Hidden)
            << "search '" << c.Search << "' filter " << int(c.Filter);
}

TEST_F(AssetPageTest, FilterButtonStepsThroughTheKindsAndFiltersTheList) {
    AssetLibrary = {
        {"1", "/a/Bell.mp3", "Bell.mp3", TAssetKind::Audio},
        {"2", "/a/Bier.png", "Bier.png", TAssetKind::Image},
    };
    ShowPage();
    // The tag runs 1, 2, 0: pictures, sounds, everything. The button is checked while a filter is
    // on, and the last step returns to the starting state, which the search below relies on.
    struct Step {
        intptr_t Tag;
        bool Checked;
        const char* Glyph;
        TAssetKind Kind;
        bool BellVisible, BierVisible;
    } steps[] = {
        {1, true, "\xEE\xA2\xB9", TAssetKind::Image, false, true},
        {2, true, "\xEE\xB1\x8F", TAssetKind::Audio, true, false},
        {0, false, "\xEE\x9C\x9C", TAssetKind::Unknown, true, true},
    };
    for (const Step& s : steps) {
        Page->FXButton20->Click();
        EXPECT_EQ(Page->FXButton20->Tag(), s.Tag);
        EXPECT_EQ(Page->FXButton20->Checked(), s.Checked);
        EXPECT_EQ(Page->FXButton20->Image()->GetSelectSegoe(), s.Glyph);
        EXPECT_EQ(AssetFilterKind(s.Tag), s.Kind);
        EXPECT_EQ(Page->FXLinearControlList1->GetItemVisible(0), s.BellVisible) << s.Tag;
        EXPECT_EQ(Page->FXLinearControlList1->GetItemVisible(1), s.BierVisible) << s.Tag;
    }

    // The search text applies when the search button is pressed, not while typing.
    Page->FXEdit1->SetText("bier");
    // With the tag back at 0 the filter hides nothing, so the bell disappears below through the
    // search alone.
    EXPECT_TRUE(Page->FXLinearControlList1->GetItemVisible(0));
    Page->FXButton12->Click();
    EXPECT_FALSE(Page->FXLinearControlList1->GetItemVisible(0));
    EXPECT_TRUE(Page->FXLinearControlList1->GetItemVisible(1));
}

// ---- thumbnails ----

TEST_F(AssetPageTest, ThumbnailIsOneWiderThanHighWithThePictureCentredOnePixelRight) {
    // The picture is fitted into Side + 1 by Side and then moved one pixel right. For 200 x 100
    // and a side of 120 that is 121 x 60, at (121 - 121) / 2 + 1 = 1 and (120 - 60) / 2 = 30. For
    // 100 x 200 it is 60 x 120, at (121 - 60) / 2 + 1 = 31 and 0, with whole-number division. The
    // last case shows that small pictures are enlarged: 10 x 1 becomes 21 x 2.
    struct Case {
        int Width, Height, Side;
        vcl::TRect Drawn; // left, top, right, bottom inside the thumbnail (clipped to it)
    } cases[] = {
        {200, 100, 120, Rect(1, 30, 121, 90)}, // 121 x 60 from (1, 30); its last column is cut off
        {100, 200, 120, Rect(31, 0, 91, 120)}, // 60 x 120 from (31, 0)
        {50, 50, 120, Rect(1, 0, 121, 120)},   // 120 x 120 from (1, 0)
        {10, 1, 20, Rect(1, 9, 21, 11)},       // 21 x 2 from (1, 9)
    };
    for (const Case& c : cases) {
        // The same file is overwritten for each case. That works because MakeAssetThumbnail reads
        // the file anew; the cache would return the first picture again for an equal side.
        const std::string path = WritePicture(Files / "p.bmp", c.Width, c.Height);
        const std::unique_ptr<vcl::TBitmap> thumbnail = MakeAssetThumbnail(path, c.Side);
        ASSERT_TRUE(thumbnail) << c.Width << "x" << c.Height;
        EXPECT_EQ(thumbnail->Width(), c.Side + 1);
        EXPECT_EQ(thumbnail->Height(), c.Side);
        EXPECT_EQ(thumbnail->PixelFormat(), vcl::pf32bit);
        for (int y = 0; y < thumbnail->Height(); ++y)
            for (int x = 0; x < thumbnail->Width(); ++x) {
                // Right and Bottom lie just outside the drawn part. In the first case columns 1 to
                // 120 and rows 30 to 89 are opaque, and column 0 stays transparent.
                const bool inside =
                    x >= c.Drawn.Left && x < c.Drawn.Right && y >= c.Drawn.Top && y < c.Drawn.Bottom;
                // ASSERT ends the test at the first wrong pixel; a shifted picture could otherwise
                // report thousands of the 121 * 120 = 14520 pixels.
                ASSERT_EQ(AlphaAt(*thumbnail, x, y), inside ? 255 : 0)
                    << c.Width << "x" << c.Height << " at " << x << "," << y;
            }
    }
}

// Contents that do not decode, a missing file and a side of 0 are all answered with a null pointer
// and not with an exception, so callers have to check for null.
TEST_F(AssetPageTest, PictureThatCannotBeLoadedGivesNoThumbnail) {
    std::ofstream(Files / "broken.png") << "not a picture";
    EXPECT_EQ(MakeAssetThumbnail(Files / "broken.png", 120), nullptr);
    EXPECT_EQ(MakeAssetThumbnail(Files / "missing.png", 120), nullptr);
    EXPECT_EQ(MakeAssetThumbnail(WritePicture(Files / "ok.bmp", 4, 4), 0), nullptr);
}

TEST_F(AssetPageTest, CacheKeysByPathAndSideAndKeepsFailures) {
    const std::string path = WritePicture(Files / "p.bmp", 20, 10);
    TAssetThumbnailCache cache;
    // The cache keeps ownership of the bitmap; the plain pointer is good while the entry is held.
    // The same address further down, after the file is gone, proves that nothing was made again.
    const vcl::TBitmap* big = cache.Get(path, 120);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Width(), 121);
    const vcl::TBitmap* small = cache.Get(path, 60);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Width(), 61);
    EXPECT_EQ(cache.Count(), 2u);
    // Four bytes per pixel: (14520 + 3660) * 4 = 72720 for the two sizes of the one picture.
    EXPECT_EQ(cache.Bytes(), size_t(121 * 120 + 61 * 60) * 4);

    // Held: the file is not read again.
    std::filesystem::remove(path);
    EXPECT_EQ(cache.Get(path, 120), big);
    EXPECT_EQ(cache.Count(), 2u);

    // A failure is held as no thumbnail.
    EXPECT_EQ(cache.Get(Files / "missing.png", 120), nullptr);
    // A null from Get does not tell a held failure from an absent entry; Contains does. Because
    // the failure is held, a broken file is not tried again each time it is asked for. It counts
    // as an entry like the others.
    EXPECT_TRUE(cache.Contains(Files / "missing.png", 120));
    EXPECT_FALSE(cache.Contains(Files / "missing.png", 119));
    EXPECT_EQ(cache.Count(), 3u);
}

TEST_F(AssetPageTest, CacheDropsTheLeastRecentlyUsedBeyondItsBounds) {
    // A thumbnail with side 10 is 11 x 10 pixels, so it takes 440 bytes.
    const size_t one = size_t(11 * 10) * 4;
    // Whichever bound is reached first applies: 1320 bytes hold three, a count of 2 holds two, and
    // one spare byte does not admit a fourth. With a bound of 1 byte the newest entry still stays,
    // since the caller is about to use it.
    struct Case {
        size_t MaxBytes, MaxCount;
        size_t Count;
    } cases[] = {{one * 3, 100, 3}, {one * 100, 2, 2}, {one * 3 + 1, 100, 3}, {1, 100, 1}};
    for (const Case& c : cases) {
        TAssetThumbnailCache cache(c.MaxBytes, c.MaxCount);
        std::vector<std::string> paths;
        for (int i = 0; i < 5; ++i)
            paths.push_back(WritePicture(Files / ("p" + std::to_string(i) + ".bmp"), 8, 8));
        cache.Get(paths[0], 10);
        cache.Get(paths[1], 10);
        cache.Get(paths[0], 10); // used again: paths[1] is now the oldest
        for (int i = 2; i < 5; ++i)
            cache.Get(paths[size_t(i)], 10);
        EXPECT_EQ(cache.Count(), c.Count) << c.MaxBytes << "/" << c.MaxCount;
        // A single entry may be larger than MaxBytes, so the larger of the two is the limit.
        EXPECT_LE(cache.Bytes(), std::max(c.MaxBytes, one));
        EXPECT_TRUE(cache.Contains(paths[4], 10)); // the newest always stays
        EXPECT_FALSE(cache.Contains(paths[1], 10));
        // From oldest to newest the order of use is p1, p0, p2, p3, p4, so p0 would survive only
        // where four entries fit.
        EXPECT_EQ(cache.Contains(paths[0], 10), c.Count >= 4);
    }
}

TEST_F(AssetPageTest, ItemShowsTheNameWithoutExtensionAndAThumbnailOrAGlyph) {
    AddImage("Drink Water.bmp", 200, 100);
    AddSound("Bell.mp3");
    // A bare GIF header: the name puts the file into the library as a picture, but it cannot be
    // decoded. That leads to the other glyph, not to the one for sounds.
    std::ofstream(Files / "Broken.gif") << "GIF89a";
    AddAssetFiles({Files / "Broken.gif"});
    ShowPage();
    Lumo::FXIconView* view = Page->FXIconView2;
    Lumo::FXTextBox* text = Page->FXTextBox17;
    // The height of the view is the side asked of the thumbnail cache, which is why the bitmap
    // below is 121 wide and the entry is looked up under 120.
    const int side = view->Height();
    EXPECT_EQ(side, 120);

    LoadAssetInfo(0, text, view);
    EXPECT_EQ(text->Text(), "Drink Water");
    EXPECT_EQ(view->Image()->GetIconType(), Lumo::FXIconType::BitMap);
    EXPECT_EQ(view->Image()->GetSelectBitmap()->Width(), side + 1);
    EXPECT_TRUE(AssetThumbnails().Contains(AssetLibrary[0].FilePath, side));

    LoadAssetInfo(1, text, view);
    EXPECT_EQ(text->Text(), "Bell");
    EXPECT_EQ(view->Image()->GetIconType(), Lumo::FXIconType::SegoeIcon);
    EXPECT_EQ(view->Image()->GetSelectSegoe(), "\xEE\xA3\x96"); // U+E8D6

    LoadAssetInfo(2, text, view);
    EXPECT_EQ(text->Text(), "Broken");
    EXPECT_EQ(view->Image()->GetIconType(), Lumo::FXIconType::SegoeIcon);
    EXPECT_EQ(view->Image()->GetSelectSegoe(), "\xEE\x9E\x83"); // U+E783

    // Outside the library: nothing changes.
    LoadAssetInfo(3, text, view);
    LoadAssetInfo(-1, text, view);
    EXPECT_EQ(text->Text(), "Broken");
}

TEST_F(AssetPageTest, PaintingMakesThumbnailsForTheItemsOnScreenOnly) {
    for (int i = 0; i < 200; ++i)
        AddImage("pic" + std::to_string(i) + ".bmp", 16, 16);
    ShowPage();
    // Thumbnails are made while items are painted, not when the list is filled; otherwise 200
    // would be held here. The count equals the number of visible items because each has its own
    // path and they share one side.
    Page->FXLinearControlList1->Redraw();
    const size_t made = AssetThumbnails().Count();
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, 60u);
    EXPECT_EQ(made, Page->FXLinearControlList1->VisibleItems().size());
}

// ---- editor ----

TEST_F(AssetPageTest, SelectionShowsTheEditorOfTheAssetsKind) {
    // The sound gets index 0 and the picture index 1. The picture is chosen first, so the later
    // change to the sound must also hide the picture's section and stop the preview timer.
    AddSound("Bell.mp3");
    AddImage("Blink.png");
    ShowPage();
    EXPECT_EQ(Page->FXLinearControlList1->ItemCount(), 2);
    EXPECT_FALSE(Page->EditorColumn->Visible());

    Select(1);
    EXPECT_TRUE(Page->EditorColumn->Visible());
    EXPECT_TRUE(Page->FXButton13->Visible());
    EXPECT_TRUE(Page->asset_edit_image->Visible());
    EXPECT_FALSE(Page->asset_edit_audio->Visible());
    EXPECT_EQ(Page->FXValueTextBox5->Value(), "Blink.png");
    // The text is expected as its key in double brackets, not as a translated word.
    EXPECT_EQ(Page->FXValueTextBox7->Value(), "[[assets@kind_image]]");
    EXPECT_NE(Page->FXValueTextBox6->Value(), "NaN");
    EXPECT_TRUE(Page->PreviewUpdate32->Enabled());

    Select(0);
    EXPECT_FALSE(Page->asset_edit_image->Visible());
    EXPECT_TRUE(Page->asset_edit_audio->Visible());
    EXPECT_EQ(Page->FXValueTextBox7->Value(), "[[assets@kind_audio]]");
    EXPECT_FALSE(Page->PreviewUpdate32->Enabled());

    // Clearing the selection hides the editor and its save button again, as before the first
    // choice.
    Page->FXLinearControlList1->SetItemIndex(-1);
    Page->FXLinearControlList1ItemSelect(Page->FXLinearControlList1);
    EXPECT_FALSE(Page->EditorColumn->Visible());
    EXPECT_FALSE(Page->FXButton13->Visible());
}

TEST_F(AssetPageTest, ClickOnATileSelectsItsAsset) {
    AddImage("Blink.png");
    ShowPage();
    // Goes the way of a real click, from the backend through the window to the list, where Select
    // calls the handler directly. The point lies 20 pixels inside the tile and is turned into
    // screen coordinates, which the backend expects.
    const vcl::TRect tile = Page->FXLinearControlList1->GetItemDisplayRect(0);
    const vcl::TPoint at = Page->FXLinearControlList1->ClientToScreen({tile.Left + 20, tile.Top + 20});
    Backend->MouseMove(at);
    Backend->MouseDown(at);
    Backend->MouseUp(at);
    App->ProcessMessages();
    EXPECT_TRUE(Page->EditorColumn->Visible());
    EXPECT_EQ(Page->FXValueTextBox5->Value(), "Blink.png");
}

TEST_F(AssetPageTest, ImageSettingsFillTheEditor) {
    // The file holds opacity as a share and the slider shows percent: 0.35 gives 35, 0.555 gives
    // 55.5 and is rounded to 56. The slider runs from 10 to 100, so 0.005 ends at 10 and 7 at 100.
    // X is read from "left" and Y from "top". Keys that are missing take the defaults 60, 250, 25,
    // 25 and anchor 0, also in a file that holds other keys.
    struct Case {
        const char* File; // the settings file, empty for none
        int64_t Opacity;
        int64_t Size, X, Y;
        int CheckedAnchor; // -1: none checked
    } cases[] = {
        {"", 60, 250, 25, 25, 0},
        {"[cfg]\nopacity=0.35\nwidth=300\nanchor=3\ntop=40\nleft=60\n", 35, 300, 60, 40, 3},
        {"[cfg]\nopacity=0.005\nanchor=4\ntop=0\nleft=0\n", 10, 250, 0, 0, 4}, // below the slider
        {"[cfg]\nopacity=7\nanchor=7\n", 100, 250, 25, 25, -1},                // no such anchor
        // Unreadable values read as 0, then kept in the editors' ranges.
        {"[cfg]\nopacity=abc\nwidth=x\nanchor=-1\n", 10, 1, 25, 25, -1},
        {"[cfg]\nopacity=0.555\nwidth=99999\nleft=-40000\n", 56, 32767, -32767, 25, 0}, // kept in range
    };
    AddImage("Blink.png");
    ShowPage();
    for (const Case& c : cases) {
        // The file is put in place before Select, because the editor reads the settings when the
        // selection is handled.
        const std::string file = GetAssetSettingsFile(AssetLibrary[0].Id);
        rtl::DeleteFile(file);
        if (*c.File)
            std::ofstream(file) << c.File;
        Select(0);
        EXPECT_EQ(Page->FXSlider2->Position(), c.Opacity) << c.File;
        EXPECT_EQ(Page->FXNumberEdit1->ValueInt(), c.Size) << c.File;
        EXPECT_EQ(Page->FXNumberEdit2->ValueInt(), c.X) << c.File;
        EXPECT_EQ(Page->FXNumberEdit3->ValueInt(), c.Y) << c.File;
        EXPECT_EQ(Page->FXRadioButton1->GetCheckedTag(), c.CheckedAnchor) << c.File;
        // Reset is on just when there is a settings file to delete. Filling the editor is not a
        // change by the user, so the save button stays off and flat.
        EXPECT_EQ(Page->FXButton19->Enabled(), *c.File != 0) << c.File;
        EXPECT_FALSE(Page->FXButton13->Enabled());
        EXPECT_EQ(Page->FXButton13->ButtonKind(), Lumo::FXButtonKind::Flat);
        Page->FXLinearControlList1->SetItemIndex(-1);
    }
}

TEST_F(AssetPageTest, SaveWritesTheEditorsValuesAndResetRestoresTheDefaults) {
    AddImage("Blink.png");
    AddSound("Bell.mp3");
    ShowPage();

    Select(0);
    EXPECT_FALSE(Page->FXButton19->Enabled()); // no settings file yet
    Page->FXSlider2->SetPosition(35);
    Page->FXNumberEdit1->SetValueInt(180);
    Page->FXRadioButton4->SetChecked(true);
    Page->FXNumberEdit2->SetValueInt(-5);
    Page->FXNumberEdit3->SetValueInt(70);
    // Called by the test itself, so the state of the save button does not hang on whether setting
    // a value from code counts as a change.
    Page->MarkAssetEditorChanged();
    EXPECT_TRUE(Page->FXButton13->Enabled());
    EXPECT_EQ(Page->FXButton13->ButtonKind(), Lumo::FXButtonKind::Accent);
    Page->FXButton13->Click();
    EXPECT_FALSE(Page->FXButton13->Enabled());
    EXPECT_TRUE(Page->FXButton19->Enabled());
    {
        Tarn::TSettingsManager settings = Settings(0);
        EXPECT_DOUBLE_EQ(settings.Get<double>("opacity", "cfg", 0), 0.35);
        EXPECT_EQ(settings.Get<int32_t>("width", "cfg", 0), 180);
        EXPECT_EQ(settings.Get<int32_t>("anchor", "cfg", 0), 3);
        EXPECT_EQ(settings.Get<int32_t>("left", "cfg", 0), -5);
        EXPECT_EQ(settings.Get<int32_t>("top", "cfg", 0), 70);
        // A picture's file gets no volume, and further down a sound's file gets no width: saving
        // writes the values of the asset's own kind.
        EXPECT_FALSE(settings.ValueExists("volume", "cfg"));
    }
    // The saved values come back; then no anchor checked is written as 0.
    Select(1);
    Select(0);
    EXPECT_EQ(Page->FXSlider2->Position(), 35);
    EXPECT_EQ(Page->FXRadioButton1->GetCheckedTag(), 3);
    Page->FXRadioButton4->SetChecked(false);
    Page->FXButton13->Click();
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Settings(0).Get<int32_t>("anchor", "cfg", -1), 0);

    // Reset deletes the file: the editor shows the defaults and reset is off again.
    Page->FXButton19->Click();
    EXPECT_FALSE(rtl::FileExists(GetAssetSettingsFile(AssetLibrary[0].Id)));
    EXPECT_EQ(Page->FXSlider2->Position(), 60);
    EXPECT_EQ(Page->FXNumberEdit1->ValueInt(), 250);
    EXPECT_FALSE(Page->FXButton19->Enabled());

    // A sound's volume.
    Select(1);
    // 100 is the default for a sound with no settings file. The file stores a share again, so 45
    // is written as 0.45.
    EXPECT_EQ(Page->FXSlider1->Position(), 100);
    Page->FXSlider1->SetPosition(45);
    Page->FXButton13->Click();
    EXPECT_DOUBLE_EQ(Settings(1).Get<double>("volume", "cfg", 0), 0.45);
    EXPECT_FALSE(Settings(1).ValueExists("width", "cfg"));
    Select(0);
    Select(1);
    EXPECT_EQ(Page->FXSlider1->Position(), 45);
}

TEST_F(AssetPageTest, SaveMakesTheStoreFolderAgain) {
    AddImage("Blink.png");
    ShowPage();
    // Points to a folder that does not exist. Selecting must cope with that and show the defaults,
    // and saving must create the folder before it writes.
    AssetStoreFolder = Store / "gone/";
    Select(0);
    Page->FXButton13->Click();
    EXPECT_TRUE(rtl::FileExists(GetAssetSettingsFile(AssetLibrary[0].Id)));
}

TEST_F(AssetPageTest, ResetButtonsSetSizeAndOffsets) {
    // The anchors are pointers to members because the table is built before the page exists;
    // (Page->*c.Anchor) picks the button later. FXRadioButton5 centres the picture, so its offsets
    // go back to 0, while the two corner anchors go back to 25.
    struct Case {
        Lumo::FXRadioButton* TAssetPage::*Anchor;
        int64_t Offset;
    } cases[] = {{&TAssetPage::FXRadioButton1, 25},
                 {&TAssetPage::FXRadioButton4, 25},
                 {&TAssetPage::FXRadioButton5, 0}};
    AddImage("Blink.png");
    ShowPage();
    Select(0);
    for (const Case& c : cases) {
        (Page->*c.Anchor)->SetChecked(true);
        // Neither 300 nor -300 is a reset value, so both editors must really be changed.
        // MarkAssetEditorSaved then turns the save button off, and its being on afterwards is the
        // work of the reset button.
        Page->FXNumberEdit2->SetValueInt(300);
        Page->FXNumberEdit3->SetValueInt(-300);
        Page->MarkAssetEditorSaved();
        Page->FXButton16->Click();
        EXPECT_EQ(Page->FXNumberEdit2->ValueInt(), c.Offset);
        EXPECT_EQ(Page->FXNumberEdit3->ValueInt(), c.Offset);
        EXPECT_TRUE(Page->FXButton13->Enabled());
    }
    Page->FXNumberEdit1->SetValueInt(90);
    Page->MarkAssetEditorSaved();
    Page->FXButton15->Click();
    EXPECT_EQ(Page->FXNumberEdit1->ValueInt(), 250);
    EXPECT_TRUE(Page->FXButton13->Enabled());
}

TEST_F(AssetPageTest, SliderHintsShowPercent) {
    AddImage("Blink.png");
    ShowPage();
    for (Lumo::FXSlider* slider : {Page->FXSlider1, Page->FXSlider2}) {
        std::string hint = "60";
        // Calls the handler the page has attached to the slider. The text is passed by reference,
        // and the percent sign is added in place.
        slider->OnHint(slider, hint);
        EXPECT_EQ(hint, "60%");
    }
}

TEST_F(AssetPageTest, PlacementPreviewFollowsTheEditorWhileTheMouseIsOverTheImageSection) {
    AddImage("Blink.png");
    ShowPage();
    vcl::TControl* under = nullptr;
    // Stands in for the real mouse position. The variable is captured by reference, so assigning
    // to it later changes what the page sees, and it must live as long as the timer may tick.
    Page->ControlUnderCursor = [&under] { return under; };
    Select(0);
    ASSERT_TRUE(Page->PreviewUpdate32->Enabled());
    EXPECT_EQ(Page->PreviewUpdate32->Interval(), 100u);

    // Offsets count inwards from the anchored edge of the 1920 x 1080 monitor: FXRadioButton4
    // gives 1920 - 25 - 250 = 1645 and 1080 - 25 - 250 = 805. For the centre they are added: 960 -
    // 100 + 25 = 885. A negative offset moves the box outwards, 1920 + 10 - 100 = 1830, so it ends
    // 10 pixels past the monitor. Alpha is the percentage of 255, rounded: 60 gives 153, 10 gives
    // 25.5 and so 26, 35 gives 89.25 and so 89.
    struct Case {
        Lumo::FXRadioButton* TAssetPage::*Anchor;
        int Size, X, Y, Opacity;
        vcl::TRect Box;
        uint8_t Alpha;
    } cases[] = {
        {&TAssetPage::FXRadioButton1, 250, 25, 25, 60, Rect(25, 25, 275, 275), 153},
        {&TAssetPage::FXRadioButton4, 250, 25, 25, 100, Rect(1645, 805, 1895, 1055), 255},
        {&TAssetPage::FXRadioButton5, 200, 25, 25, 10, Rect(885, 465, 1085, 665), 26},
        {&TAssetPage::FXRadioButton2, 100, -10, 0, 35, Rect(1830, 0, 1930, 100), 89},
    };
    under = Page->FXNumberEdit1;
    for (const Case& c : cases) {
        (Page->*c.Anchor)->SetChecked(true);
        Page->FXNumberEdit1->SetValueInt(c.Size);
        Page->FXNumberEdit2->SetValueInt(c.X);
        Page->FXNumberEdit3->SetValueInt(c.Y);
        Page->FXSlider2->SetPosition(c.Opacity);
        // One interval of the timer. New values in the editor reach the preview on the next tick,
        // not at once.
        Timers.Advance(100);
        EXPECT_TRUE(Page->PreviewAssetPlacement->Visible());
        EXPECT_EQ(Page->PreviewAssetPlacement->BoundsRect(), c.Box);
        EXPECT_EQ(Page->PreviewAssetPlacement->AlphaBlendValue(), c.Alpha);
        EXPECT_EQ(Page->PreviewAssetPlacement->Color(), Lumo::GlobalThemeManager->SystemColor.GetAccent());
    }

    // Each of the section's controls shows it; others (and none) hide it.
    const std::vector<vcl::TControl*> showing = {
        Page->FXNumberEdit1,  Page->FXRadioButton1, Page->FXRadioButton2,  Page->FXRadioButton3,
        Page->FXRadioButton4, Page->FXRadioButton5, Page->FXNumberEdit2,   Page->FXNumberEdit3,
        Page->FXButton15,     Page->FXButton16,     Page->SizeLayout,      Page->PositionLayout,
        Page->AnchorLayout,   Page->LabelPosition,  Page->LabelSize,       Page->LabelAnchor,
        Page->LetterW,        Page->LetterX,        Page->LetterY,         Page->LabelOpacity,
        Page->FXSlider2,      Page->OpacityLayout,  Page->asset_edit_image};
    EXPECT_EQ(showing.size(), 23u);
    for (vcl::TControl* control : showing) {
        // Hides the preview first, so that its return can be credited to this one control and not
        // to the one before.
        under = nullptr;
        Timers.Advance(100);
        EXPECT_FALSE(Page->PreviewAssetPlacement->Visible());
        under = control;
        Timers.Advance(100);
        EXPECT_TRUE(Page->PreviewAssetPlacement->Visible()) << control->Name();
    }
    for (vcl::TControl* control : std::vector<vcl::TControl*>{Page->FXLinearControlList1, Page->FXButton13,
                                                              Page->FXValueTextBox5, Page->FXScrollLayout4}) {
        under = control;
        Timers.Advance(100);
        EXPECT_FALSE(Page->PreviewAssetPlacement->Visible()) << control->Name();
    }

    // A new selection and closing end the preview.
    under = Page->FXNumberEdit1;
    // Brings the preview back after the loop above left it hidden, so that Close has something to
    // hide. Close acts at once, without waiting for a tick, and also stops the timer.
    Timers.Advance(100);
    Page->Close();
    EXPECT_FALSE(Page->PreviewAssetPlacement->Visible());
    EXPECT_FALSE(Page->PreviewUpdate32->Enabled());
}

TEST_F(AssetPageTest, PlacementPreviewRestsWhileThePageIsHidden) {
    AddImage("Blink.png");
    AddSound("Bell.mp3");
    ShowPage();
    Page->ControlUnderCursor = [this] { return Page->FXNumberEdit1; };
    Select(0);
    Timers.Advance(100);
    EXPECT_TRUE(Page->PreviewAssetPlacement->Visible());

    // Hiding the page is noticed on the next tick, which hides the preview and turns the timer
    // off. A stopped timer cannot notice the page coming back, so PageShown has to start it again.
    Page->Page->SetVisible(false);
    Timers.Advance(100);
    EXPECT_FALSE(Page->PreviewAssetPlacement->Visible());
    EXPECT_FALSE(Page->PreviewUpdate32->Enabled());

    Page->Page->SetVisible(true);
    Page->PageShown();
    EXPECT_TRUE(Page->PreviewUpdate32->Enabled());
    Timers.Advance(100);
    EXPECT_TRUE(Page->PreviewAssetPlacement->Visible());

    // Not for a sound.
    Select(1);
    Page->PageShown();
    EXPECT_FALSE(Page->PreviewUpdate32->Enabled());
}

TEST_F(AssetPageTest, PlacementPreviewIsATranslucentClickThroughWindow) {
    ShowPage();
    // The window exists as soon as the page does, hidden, and is looked at here before a selection
    // has changed it. Being disabled lets the mouse reach what lies beneath. The alpha of 100 out
    // of 255 is the starting value, which a tick replaces with the one from the opacity slider.
    TPreviewAssetPlacement* preview = Page->PreviewAssetPlacement;
    EXPECT_FALSE(preview->Visible());
    EXPECT_EQ(preview->BorderStyle(), vcl::bsNone);
    EXPECT_EQ(preview->FormStyle(), vcl::fsStayOnTop);
    EXPECT_FALSE(preview->Enabled());
    EXPECT_TRUE(preview->AlphaBlend());
    EXPECT_EQ(preview->AlphaBlendValue(), 100);
    EXPECT_EQ(preview->Text(), "Position preview");
}

TEST_F(AssetPageTest, SoundThatCannotBeOpenedUnchecksThePreviewButton) {
    AddSound("Bell.mp3");
    ShowPage();
    Select(0);
    // The click would leave the button checked as if playing. The one-byte file cannot be opened,
    // so the page has to uncheck the button again, and the player must hold no open file.
    Page->FXButton14->Click();
    EXPECT_FALSE(Page->FXButton14->Checked());
    EXPECT_FALSE(Page->PreviewPlayer().IsFileOpen());
}
