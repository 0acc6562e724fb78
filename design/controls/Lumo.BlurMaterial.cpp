/*
 * Paints a control with the piece of a desktop-wide wallpaper picture, or of a blurred screen
 * capture, that lies beneath it. The pictures live in one process-wide TSharedImages: the rebuild
 * functions fill it, painting reads it, and a fingerprint of the wallpaper settings tells when it
 * is out of date. SyncroniseImage ties this together: it checks for staleness, rebuilds if needed
 * and redraws. It runs when the control becomes ready, when its version is set and, depending on
 * the refresh mode, when its form moves or its timer ticks. While a rebuild holds the busy flag,
 * painting falls back to the plain background colour.
 */
#include "design/controls/Lumo.BlurMaterial.h"

#include "design/core/Lumo.BlurFunctions.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.GDI.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.Utilities.h"
#include "design/core/Lumo.VarHelpers.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Picture.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

namespace Lumo {

using vcl::TRect;

namespace {

const char* const DesktopKey = "Control Panel\\Desktop";
const char* const BackgroundSchema = "org.gnome.desktop.background";
constexpr int64_t ScreenshotLifetimeMs = 2000;

// The pictures every blur material of the process shows.
struct TSharedImages {
    // True while a rebuild runs. Painting then treats the picture as absent, and a second
    // wallpaper rebuild returns at once.
    bool Busy = false;
    std::unique_ptr<vcl::TBitmap> Blurred;
    bool BlurredIsPlain = false; // the blurred picture of a plain-colour desktop: that colour
    std::unique_ptr<vcl::TBitmap> Plain;
    std::unique_ptr<vcl::TBitmap> Screenshot;
    TRect ScreenshotArea; // where the screenshot lies on the screen
    // Fingerprint of the wallpaper that Blurred and Plain were built from. One value serves both,
    // so whoever changes it must drop the picture that no longer matches. Empty before the first
    // build, which compares unequal to every number and so forces a rebuild.
    std::optional<int32_t> Fingerprint;
    int64_t LastRebuildMs = 0;
};

// Built on the first call and kept until the process ends; ReleaseBlurMaterialImages frees the
// bitmaps earlier than that.
TSharedImages& Shared() {
    static TSharedImages images;
    return images;
}

// Sets the busy flag for one rebuild and clears it however the rebuild ends.
class TBusyScope {
public:
    // The flag is a bool and not a count: the end of a nested scope would clear it while the outer
    // rebuild still runs.
    TBusyScope() { Shared().Busy = true; }
    ~TBusyScope() { Shared().Busy = false; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
};

// Gives the global screen or, when there is none, one built inside the caller's optional. The
// reference then points into that optional, so the caller must keep it alive for as long as it
// uses the screen.
vcl::TScreen& CurrentScreen(std::optional<vcl::TScreen>& own) {
    if (vcl::Screen)
        return *vcl::Screen;
    return own.emplace();
}

// Fill and Span both cover their target, but with different modes: Fill works per monitor and Span
// over the whole desktop. Stretch leaves the switch and shares the final return with values
// outside the enum.
Tarn::TDrawMode DrawModeOf(FXWallpaperStyle Style) {
    switch (Style) {
    case FXWallpaperStyle::Fill:
        return Tarn::TDrawMode::Center3Fill;
    case FXWallpaperStyle::Fit:
        return Tarn::TDrawMode::CenterFit;
    case FXWallpaperStyle::Tile:
        return Tarn::TDrawMode::Tile;
    case FXWallpaperStyle::Center:
        return Tarn::TDrawMode::Center;
    case FXWallpaperStyle::Span:
        return Tarn::TDrawMode::CenterFill;
    case FXWallpaperStyle::Stretch:
        break;
    }
    return Tarn::TDrawMode::Stretch;
}

// "#rrggbb" or "#rgb" as a colour; nothing for other texts.
std::optional<vcl::TColor> ParseDesktopColor(std::string Text) {
    // The setting may arrive in single quotes: '#fff' becomes #fff. The length check keeps a lone
    // quote from counting as both the opening and the closing one.
    if (Text.size() >= 2 && Text.front() == '\'' && Text.back() == '\'')
        Text = Text.substr(1, Text.size() - 2);
    if (Text.empty() || Text[0] != '#')
        return std::nullopt;
    std::string digits = Text.substr(1);
    // Each short digit stands for a doubled one: "1af" becomes "11aaff".
    if (digits.size() == 3)
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    // The characters are checked here because strtoul would accept a sign or a prefix and would
    // stop silently at the first bad digit.
    if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    const unsigned long rgb = std::strtoul(digits.c_str(), nullptr, 16);
    // TColor keeps red in the low byte, so the outer bytes change places: "#102030" is read as
    // 0x102030 and returned as 0x302010.
    return vcl::TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// The wallpaper picture, decoded by its content; nothing when the file is missing or unreadable.
std::unique_ptr<vcl::TPicture> LoadWallpaper() {
    const std::string path = WallpaperPath();
    std::error_code error;
    // The overload with an error code reports a missing or unreachable path as false instead of
    // throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return nullptr;
    auto picture = std::make_unique<vcl::TPicture>();
    try {
        const std::string bytes = rtl::ReadFileBytes(path);
        picture->LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const rtl::Exception&) {
        return nullptr;
    }
    // A file that decodes to nothing counts as no wallpaper, so the rebuild uses the plain colour.
    if (!picture->Graphic() || picture->Graphic()->Empty())
        return nullptr;
    return picture;
}

std::unique_ptr<vcl::TBitmap> FilledBitmap(int Width, int Height, vcl::TColor Color) {
    // 32-bit: drawn and shown through views of its pixels, never through converted copies.
    auto bitmap = std::make_unique<vcl::TBitmap>(Width, Height, vcl::pf32bit);
    vcl::TCanvas& canvas = bitmap->Canvas();
    canvas.Brush().SetColor(Color);
    canvas.FillRect(canvas.ClipRect());
    return bitmap;
}

} // namespace

// ---- wallpaper ----

FXWallpaperStyle ReadWallpaperStyle() {
    winapi::TRegistry registry(winapi::KEY_READ);
    registry.SetRootKey(winapi::HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(DesktopKey))
        return FXWallpaperStyle::Stretch;
    int32_t style = 0;
    bool tile = false;
    try {
        // WallpaperStyle decides alone whether there is an arrangement to read; without a number
        // in it TileWallpaper is not looked at.
        if (!registry.ValueExists("WallpaperStyle") ||
            !rtl::TryStrToInt(registry.ReadString("WallpaperStyle"), style))
            return FXWallpaperStyle::Stretch;
        // A missing or unreadable TileWallpaper means not tiled; it does not discard the style
        // read before.
        if (registry.ValueExists("TileWallpaper") &&
            !rtl::TryStrToBool(registry.ReadString("TileWallpaper"), tile))
            tile = false;
    } catch (const rtl::Exception&) {
        // A value of another type: no arrangement to read.
        return FXWallpaperStyle::Stretch;
    }
    switch (style) {
    case 10:
        return FXWallpaperStyle::Fill;
    case 6:
        return FXWallpaperStyle::Fit;
    case 22:
        return FXWallpaperStyle::Span;
    // Tiling counts for style 0 alone: style 10 with a true TileWallpaper is still Fill.
    case 0:
        return tile ? FXWallpaperStyle::Tile : FXWallpaperStyle::Center;
    default:
        return FXWallpaperStyle::Stretch;
    }
}

// Joins two sources: the desktop setting can switch the picture off, and the registry value names
// the file. A value that cannot be read as text gives an empty path, the same as no wallpaper.
std::string WallpaperPath() {
    // "none" shows the plain colour only.
    if (winapi::ReadDesktopSetting(BackgroundSchema, "picture-options").value_or("") == "none")
        return {};
    winapi::TRegistry registry(winapi::KEY_READ);
    registry.SetRootKey(winapi::HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(DesktopKey) || !registry.ValueExists("Wallpaper"))
        return {};
    try {
        return registry.ReadString("Wallpaper");
    } catch (const rtl::Exception&) {
        return {};
    }
}

// Text that is not in hex form, such as a colour name, gives black just as a missing setting does.
vcl::TColor WallpaperColor() {
    const auto text = winapi::ReadDesktopSetting(BackgroundSchema, "primary-color");
    return text ? ParseDesktopColor(*text).value_or(vcl::clBlack) : vcl::clBlack;
}

// Joins path, file size, arrangement and colour into one text and hashes it. A 1024-byte
// /pics/a.png with Fill on colour 0 gives "/pics/a.png|1024|0|0". The picture itself is not
// opened, which keeps the check cheap enough to run at each synchronisation.
int32_t WallpaperFingerprint() {
    // The desktop names its wallpaper by path: a new picture of the old size is a change too.
    const std::string path = WallpaperPath();
    std::error_code error;
    const auto size = path.empty() ? std::uintmax_t(-1) : std::filesystem::file_size(path, error);
    // A file whose size cannot be read is written as -1, so its disappearance and its return both
    // change the key.
    const std::string key = path + "|" + (error ? std::string("-1") : std::to_string(size)) + "|" +
                            std::to_string(int(ReadWallpaperStyle())) + "|" +
                            std::to_string(WallpaperColor());
    // std::hash need not give the same value in another run of the program; that is enough here,
    // as the fingerprint stays in memory.
    const size_t hash = std::hash<std::string>{}(key);
    // Folds the upper half of the hash into the lower one, so that all its bits count in the
    // 32-bit result.
    return int32_t(uint32_t(hash ^ (hash >> 32)));
}

namespace {

// The wallpaper picture in its arrangement over the whole virtual desktop, on the plain colour.
std::unique_ptr<vcl::TBitmap> RenderWallpaper(vcl::TScreen& screen, const TRect& desktop, vcl::TColor color,
                                              const vcl::TGraphic* graphic) {
    auto full = FilledBitmap(desktop.Width(), desktop.Height(), color);
    if (!graphic)
        return full;
    const FXWallpaperStyle style = ReadWallpaperStyle();
    const Tarn::TDrawMode mode = DrawModeOf(style);
    vcl::TCanvas& canvas = full->Canvas();
    // Span treats the desktop as one surface, so the picture is drawn once across all monitors
    // instead of once for each.
    if (style == FXWallpaperStyle::Span) {
        DrawGraphicMode(canvas, canvas.ClipRect(), graphic, mode, 0, false, 255);
        return full;
    }
    for (int i = 0; i < screen.MonitorCount(); ++i) {
        TRect r = screen.Monitors(i)->BoundsRect();
        // From screen to bitmap coordinates. With a second monitor left of the main one
        // desktop.Left may be -1920: that monitor then starts at 0 in the bitmap and the main one
        // at 1920.
        r.Offset(-desktop.Left, -desktop.Top);
        const auto rects =
            CalculateDrawRects(vcl::TSize{graphic->Width(), graphic->Height()}, r, DrawModeToOptions(mode));
        // These two modes keep the picture within the monitor's rectangle, so it can go straight
        // onto the large bitmap.
        if (style == FXWallpaperStyle::Fit || style == FXWallpaperStyle::Stretch) {
            for (const TRect& rect : rects)
                DrawGraphicTranslucent(canvas, rect, graphic, 255);
        } else {
            // Drawn through a monitor-sized picture: what overflows a monitor never reaches its
            // neighbour.
            auto monitor = FilledBitmap(r.Width(), r.Height(), color);
            // Taken by value, because the rectangle is moved into the coordinates of the monitor's
            // own bitmap, whose corner is 0, 0.
            for (TRect rect : rects) {
                rect.Offset(-r.Left, -r.Top);
                DrawGraphicTranslucent(monitor->Canvas(), rect, graphic, 255);
            }
            DrawGraphicTranslucent(canvas, r, monitor.get(), 255);
        }
    }
    return full;
}

// A blurred picture is kept at a tenth (an eighth for captures) of the size it covers and scaled
// up where it is shown: blurred, it looks the same and takes a hundredth of the memory.
constexpr int WallpaperBlurFactor = 10, ScreenshotBlurFactor = 8;
// The screen read around a control's rectangle, so that the blur at its edges has what lies beside.
constexpr int ScreenshotMargin = 4 * ScreenshotBlurFactor;

std::unique_ptr<vcl::TBitmap> SmallBlurred(const vcl::TBitmap& Full, double Radius, int Factor) {
    auto small = BlurredSmallCopy(Full, Radius, Factor, false);
    // Shown through a view of its pixels, without a converted copy at each paint.
    small->SetPixelFormat(vcl::pf32bit);
    return small;
}

} // namespace

// Builds the one picture that the version needs and leaves the other alone, unless the wallpaper
// changed. The fingerprint is stored last: if loading or drawing throws, the old value stays and
// the next SyncroniseImage tries again.
void RebuildWallpaperImage(FXBlurVersion Version) {
    TSharedImages& shared = Shared();
    if (shared.Busy)
        return;
    TBusyScope busy;
    std::optional<vcl::TScreen> own;
    vcl::TScreen& screen = CurrentScreen(own);
    const TRect desktop = screen.DesktopRect();
    const vcl::TColor color = WallpaperColor();
    const int32_t fingerprint = WallpaperFingerprint();
    // Both pictures go, although one is rebuilt below. The new fingerprint would otherwise vouch
    // for the other, outdated one, and a control showing that version would keep it.
    if (shared.Fingerprint != fingerprint) {
        shared.Blurred.reset();
        shared.Plain.reset();
    }
    // The picture owns the graphic, so it has to outlive the drawing below.
    const auto picture = LoadWallpaper();
    const vcl::TGraphic* graphic = picture ? picture->Graphic() : nullptr;
    if (Version == FXBlurVersion::Wallpaper) {
        shared.Plain = RenderWallpaper(screen, desktop, color, graphic);
    } else if (graphic) {
        shared.Blurred =
            SmallBlurred(*RenderWallpaper(screen, desktop, color, graphic), 8.0, WallpaperBlurFactor);
        shared.BlurredIsPlain = false;
    } else {
        // A plain colour stays itself under the blur.
        shared.Blurred = FilledBitmap(std::max(desktop.Width() / WallpaperBlurFactor, 4),
                                      std::max(desktop.Height() / WallpaperBlurFactor, 4), color);
        shared.BlurredIsPlain = true;
    }
    shared.Fingerprint = fingerprint;
    shared.LastRebuildMs = rtl::MonotonicMs();
}

void RebuildScreenshotImage(const TRect& area) {
    TBusyScope busy;
    std::optional<vcl::TScreen> own;
    TRect margined = area;
    margined.Inflate(ScreenshotMargin, ScreenshotMargin);
    // The margin is cut off at the desktop's edge. An area from 10,10 to 210,110 grows by 32 to
    // -22,-22 to 242,142 and, on a desktop starting at 0,0, is read from 0,0 to 242,142.
    const TRect under = vcl::IntersectRect(margined, CurrentScreen(own).DesktopRect());
    // 32-bit, as the screen is read: copied in and shrunk without a conversion of its pixels.
    vcl::TBitmap screenshot(0, 0, vcl::pf32bit);
    if (!under.IsEmpty())
        CaptureScreenRect(screenshot, under);
    TSharedImages& shared = Shared();
    // An area wholly off the desktop leaves the bitmap empty. The shared picture is then null and
    // controls paint their background colour.
    shared.Screenshot = screenshot.Empty() ? nullptr : SmallBlurred(screenshot, 3.0, ScreenshotBlurFactor);
    // The rectangle with its margin and not the control's own: painting stretches the small
    // picture back over exactly this area, so the two must be stored together.
    shared.ScreenshotArea = under;
    shared.LastRebuildMs = rtl::MonotonicMs();
}

// Tests the picture first, because a rebuild without a capture still stores its rectangle.
TRect ScreenshotArea() {
    return Shared().Screenshot ? Shared().ScreenshotArea : TRect();
}

namespace {

// The pointer stays owned by the shared state and dies with the next rebuild of that version or
// with a release.
vcl::TBitmap* ImageOf(FXBlurVersion Version) {
    switch (Version) {
    case FXBlurVersion::WallpaperBlurred:
        return Shared().Blurred.get();
    case FXBlurVersion::Wallpaper:
        return Shared().Plain.get();
    case FXBlurVersion::Screenshot:
        return Shared().Screenshot.get();
    case FXBlurVersion::None:
        break;
    }
    return nullptr;
}

// Whether the screenshot covers the part of a screen rectangle that lies on the desktop.
bool ScreenshotCovers(const TRect& area) {
    std::optional<vcl::TScreen> own;
    // Parts of the control beyond the desktop cannot be captured and are not asked for: a control
    // from x -50 to 150 on a desktop starting at 0 needs 0 to 150. One that lies wholly outside
    // counts as covered, which spares it endless rebuilds.
    const TRect needed = vcl::IntersectRect(area, CurrentScreen(own).DesktopRect());
    return needed.IsEmpty() || vcl::IntersectRect(needed, Shared().ScreenshotArea) == needed;
}

} // namespace

// Meant for reading within the current step; a later rebuild replaces the bitmap behind the
// pointer.
const vcl::TBitmap* BlurMaterialImage(FXBlurVersion Version) {
    return ImageOf(Version);
}

// Returns the state to that before the first build. With pictures and fingerprint gone, the next
// SyncroniseImage of a control builds them anew.
void ReleaseBlurMaterialImages() {
    TSharedImages& shared = Shared();
    shared.Blurred.reset();
    shared.Plain.reset();
    shared.Screenshot.reset();
    shared.ScreenshotArea = TRect();
    shared.Fingerprint.reset();
    shared.LastRebuildMs = 0;
}

// ---- FXBlurMaterial ----

FXBlurMaterial::FXBlurMaterial(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FCustomColors->SetDarkBackGround(0x000000);
    FCustomColors->SetLightBackGround(0xFFFFFF);
    FCustomColors->SetAccent(GlobalThemeManager ? GlobalThemeManager->GetAccentColor() : vcl::TColor(0));
    Tick = vcl::Create<vcl::TTimer>(this);
    // The shortest interval, so in Timer mode the control follows the screen as fast as ticks
    // arrive; SyncroniseImage limits how often pictures are rebuilt. The timer starts switched off
    // because the default mode is Automatic.
    Tick->SetInterval(1);
    Tick->SetEnabled(false);
    Tick->SetOnTimer([this](vcl::TObject*) {
        if (!IsDesigning())
            SyncroniseImage();
    });
    SetTabStop(false);
    SetBounds(Left(), Top(), 150, 200);
}

FXBlurMaterial::~FXBlurMaterial() {
    Destroying();
    // The callback holds this control's pointer, so the timer is stopped and freed before the
    // members it uses go away.
    Tick->SetEnabled(false);
    vcl::Free(Tick);
    Tick = nullptr;
}

const vcl::TClassInfo& FXBlurMaterial::ClassInfo() const {
    using C = FXBlurMaterial;
    using namespace vcl::props;
    // Built once, at the first call. The defaults listed here repeat the initialisers of the
    // fields in the class (75, 200, true, Automatic, WallpaperBlurred) and have to change with
    // them.
    static const vcl::TClassInfo info{
        "FXBlurMaterial",
        &FXWindowsControl::ClassInfo(),
        {Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Integer("DarkTintOpacity", &C::DarkTintOpacity, &C::SetDarkTintOpacity, 75),
         Boolean("EnableTinting", &C::EnableTinting, &C::SetEnableTinting, true),
         Enum("RefreshMode", "FXGlassRefreshMode", {"Automatic", "Manual", "Timer"}, &C::RefreshMode,
              &C::SetRefreshMode, FXGlassRefreshMode::Automatic),
         Enum("Version", "FXBlurVersion", {"WallpaperBlurred", "Wallpaper", "Screenshot", "None"},
              &C::Version, &C::SetVersion, FXBlurVersion::WallpaperBlurred),
         Integer("WhiteTintOpacity", &C::WhiteTintOpacity, &C::SetWhiteTintOpacity, 200)}};
    return info;
}

// Rebuilds without asking whether it is needed and does not redraw; SyncroniseImage adds both.
void FXBlurMaterial::RebuildImage() {
    switch (FVersion) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        RebuildWallpaperImage(FVersion);
        break;
    case FXBlurVersion::Screenshot:
        RebuildScreenshotImage(ScreenRect());
        break;
    case FXBlurVersion::None:
        break;
    }
}

TRect FXBlurMaterial::ScreenRect() const {
    const TRect client = ClientRect();
    const vcl::TPoint origin = ClientToScreen(client.TopLeft());
    return vcl::Bounds(origin.X, origin.Y, client.Width(), client.Height());
}

void FXBlurMaterial::SyncroniseImage() {
    const TSharedImages& shared = Shared();
    switch (FVersion) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        // The picture is tested as well as the fingerprint, because the two wallpaper versions
        // share one fingerprint and the other version may have set it.
        if (!ImageOf(FVersion) || shared.Fingerprint != WallpaperFingerprint())
            RebuildImage();
        break;
    case FXBlurVersion::Screenshot:
        // The division drops the fraction: 1999 ms gives 1 and keeps the capture, 2000 ms gives 2
        // and renews it.
        if (!shared.Screenshot || std::abs(rtl::MonotonicMs() - shared.LastRebuildMs) / 1000 > 1 ||
            !ScreenshotCovers(ScreenRect()))
            RebuildImage();
        break;
    case FXBlurVersion::None:
        break;
    }
    // Redraws even when no picture changed, since the control may now lie over another part of it.
    Redraw();
}

bool FXBlurMaterial::TimerRunning() const {
    return Tick->Enabled();
}

// Setting the same version again is not skipped: it checks the picture anew. Before the control is
// ready the value is just stored, and HandleReady does the first synchronisation.
void FXBlurMaterial::SetVersion(FXBlurVersion Value) {
    FVersion = Value;
    if (IsReadyToDraw())
        SyncroniseImage();
}

// Timer mode runs the timer and Automatic reacts to form moves in WndProc. In Manual neither
// applies, and the owner calls SyncroniseImage or RebuildImage.
void FXBlurMaterial::SetRefreshMode(FXGlassRefreshMode Value) {
    if (Value == FRefreshMode)
        return;
    FRefreshMode = Value;
    if (!IsDesigning())
        Tick->SetEnabled(Value == FXGlassRefreshMode::Timer);
}

// The tint is laid on while painting and is not part of the shared picture, so a repaint is enough
// here and in the two opacity setters.
void FXBlurMaterial::SetEnableTinting(bool Value) {
    FEnableTinting = Value;
    Paint();
}

// Stored as given and cut to 8 bits when painted: 300 is read back as 300 but tints like 44.
void FXBlurMaterial::SetDarkTintOpacity(int Value) {
    FDarkTintOpacity = Value;
    Paint();
}

void FXBlurMaterial::SetWhiteTintOpacity(int Value) {
    FWhiteTintOpacity = Value;
    Paint();
}

void FXBlurMaterial::SetCustomColors(FXColorSets* Value) {
    // Handing the control its own colour object skips the copy but still refreshes the theme,
    // which takes up edits made inside that object.
    if (Value != FCustomColors.get())
        FCustomColors->Assign(Value);
    UpdateTheme(false);
}

// Enabled custom colours win over the theme. Without a theme manager the control counts as light
// and keeps the accent it had.
void FXBlurMaterial::RefreshColors() {
    const bool dark = GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
    if (FCustomColors->GetEnabled()) {
        FDrawColors.LoadFrom(*FCustomColors, dark);
    } else {
        if (GlobalThemeManager)
            FDrawColors.SetAccent(GlobalThemeManager->GetAccentColor());
        FDrawColors.SetBackGround(dark ? 0x000000 : 0xFFFFFF);
    }
}

void FXBlurMaterial::HandleReady() {
    FXWindowsControl::HandleReady();
    SyncroniseImage();
}

void FXBlurMaterial::WndProc(vcl::TMessage& Message) {
    FXWindowsControl::WndProc(Message);
    // A move changes which part of the picture lies under the control even when the picture stays
    // the same.
    if (Message.Msg == FXM_FORMMOVED && FRefreshMode == FXGlassRefreshMode::Automatic && IsReadyToDraw() &&
        !WindowNotCreated())
        SyncroniseImage();
}

// Must choose the image as PaintContent does, or it would report one colour for a surface with a
// picture. The tint needs no test: one colour under an even tint is still one colour.
bool FXBlurMaterial::SolidPicture() const {
    // A paint handler may draw anything and the designer shows a frame, so neither is a single
    // colour.
    if (OnPaintBuffer || IsDesigning())
        return false;
    const TSharedImages& shared = Shared();
    const vcl::TBitmap* image = shared.Busy ? nullptr : ImageOf(FVersion);
    // Without a picture the material is its colour; the blur of a plain desktop is one colour too.
    return !image || image->Empty() || (FVersion == FXBlurVersion::WallpaperBlurred && shared.BlurredIsPlain);
}

void FXBlurMaterial::PaintContent() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    if (IsDesigning()) {
        canvas.Pen().SetColor(0xFFFF00);
        canvas.Pen().SetStyle(vcl::psDash);
        canvas.Brush().SetStyle(vcl::bsSolid);
        canvas.Rectangle(ClientRect());
        return;
    }

    // During a rebuild the bitmap may be about to be replaced, so it is left alone and the
    // background colour is painted.
    vcl::TBitmap* image = Shared().Busy ? nullptr : ImageOf(FVersion);
    if (image && !image->Empty()) {
        std::optional<vcl::TScreen> own;
        // The picture lies over the whole desktop, a screenshot over the area it was taken of
        // (scaled up when it is kept small); the control shows the part under it.
        const TRect area = FVersion == FXBlurVersion::Screenshot ? Shared().ScreenshotArea
                                                                 : CurrentScreen(own).DesktopRect();
        const TRect dest = ClientRect();
        const vcl::TPoint origin = ClientToScreen(dest.TopLeft());
        // Places the whole picture relative to the control and lets the canvas clip it. With the
        // control at 300,200 on a 1920 by 1080 desktop starting at 0,0, it is drawn at -300,-200
        // in full size, so the visible part matches the screen position.
        canvas.StretchDraw(vcl::Bounds(dest.Left + area.Left - origin.X, dest.Top + area.Top - origin.Y,
                                       area.Width(), area.Height()),
                           *image);

        if (FEnableTinting) {
            TRect tint = dest;
            tint.Inflate(1, 1);
            const bool dark = GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
            // The theme picks one of the two opacities: 75 of 255 in the dark, 200 of 255 in the
            // light, unless they were changed.
            const uint8_t alpha = uint8_t((dark ? FDarkTintOpacity : FWhiteTintOpacity) & 0xFF);
            GDIFillRect(canvas, tint, FDrawColors.GetBackGround(), alpha, false);
        }
    } else {
        canvas.Brush().SetColor(FDrawColors.GetBackGround());
        canvas.FillRect(canvas.ClipRect());
    }
    // Comes last, so that whatever the base class paints lies over the picture and its tint.
    FXWindowsControl::PaintContent();
}

} // namespace Lumo
