/*
 * Turns an index in the asset library into a picture on the screen or a sound on a thread.
 * ShowAsset reads the asset's settings file and hands images to DisplayAsset and sounds to
 * PlaybackAsset. Both DisplayAsset overloads end in ShowOverlay, which fills a prepared or new
 * window and starts its hide timer. Playbacks owns the sound threads: PlaybackAsset drops the
 * ended ones and adds the new one, and ShutdownPlayback ends the rest. The list and PlayerFactory
 * have no lock, so each thread gets its own copy of the path, the limits and the factory.
 */
#include "app/AssetPresentation.h"

#include "app/ActionExecutor.h"
#include "app/AssetDisplayUI.h"
#include "app/AssetRecords.h"
#include "app/OverlayPictures.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Picture.h"
#include "utility/Tarn.Graphics.h"
#include "utility/Tarn.IniSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Quellora {

namespace {

const std::string Section = "cfg";

// Opacity and volume outside 0.1..1 come only from hand-edited files; they are kept in that range.
float PresentationLevel(double value) {
    // The test is negated because every ordered comparison with NaN is false: value < 0.1 would
    // let NaN through to the cast.
    if (!(value >= 0.1)) // also NaN
        return 0.1f;
    return static_cast<float>(std::min(value, 1.0));
}

class TAudioAssetPlayer final : public IAssetPlayer {
public:
    bool OpenFile(const std::string& filePath) override { return FPlayer.OpenFile(filePath); }
    void SetVolume(float value) override { FPlayer.SetVolume(value); }
    void Play() override { FPlayer.Play(); }
    Tarn::TPlayStatus GetPlayStatus() const override { return FPlayer.GetPlayStatus(); }
    bool IsFileOpen() const override { return FPlayer.IsFileOpen(); }
    void CloseFile() override { FPlayer.CloseFile(); }

private:
    Tarn::TAudioPlayer FPlayer;
};

class TPlaybackThread final : public rtl::TThread {
public:
    TPlaybackThread(std::string filePath, uint32_t duration, float volume, TAssetPlayerFactory factory)
        : FFilePath(std::move(filePath)), FDuration(duration), FVolume(volume), FFactory(std::move(factory)) {
    }
    // Joins here and not in a base destructor: Execute uses the members below, which are gone once
    // this destructor has returned. Deleting a running playback therefore blocks until it has
    // ended.
    ~TPlaybackThread() override { TerminateAndWait(); }

protected:
    void Execute() override {
        try {
            Play();
        } catch (...) {
            // A playback that fails ends quietly.
        }
    }

private:
    void Play() {
        // The player is made, used and destroyed on this thread. A factory may return null; the
        // playback then ends without a sound.
        std::unique_ptr<IAssetPlayer> player = FFactory ? FFactory() : std::make_unique<TAudioAssetPlayer>();
        if (!player)
            return;
        // Taken before the file is opened, so the time spent loading counts towards the duration.
        const int64_t start = rtl::MonotonicMs();
        try {
            player->OpenFile(FFilePath);
            player->SetVolume(FVolume);
            player->Play();
        } catch (...) {
            // Nothing plays then: the first check below ends the playback.
        }
        // A terminate request (shutdown) wakes the wait at once.
        while (SleepUnlessTerminated(500)) {
            if (SessionStopped.load())
                break;
            // Whole seconds, rounded down: with a duration of 3, a check at 2900 ms gives 2 and
            // goes on, one at 3000 ms gives 3 and ends. A duration of 0 ends at the first check.
            if ((rtl::MonotonicMs() - start) / 1000 >= static_cast<int64_t>(FDuration))
                break;
            if (player->GetPlayStatus() == Tarn::psStopped)
                break;
        }
        if (player->IsFileOpen())
            player->CloseFile();
    }

    std::string FFilePath;
    uint32_t FDuration;
    float FVolume;
    TAssetPlayerFactory FFactory;
};

// Every playback thread that may still run; main thread only.
std::vector<std::unique_ptr<TPlaybackThread>> Playbacks;
TAssetPlayerFactory PlayerFactory;

// A coordinate beyond the range of int is kept at its end.
int Saturated(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Shows an overlay picture with its top-left corner at rect's; nullptr (nothing shown) without a
// picture or when its edges would leave the coordinate range.
TAssetDisplay* ShowOverlay(std::unique_ptr<vcl::TBitmap> picture, uint32_t duration, float opacity,
                           const vcl::TRect& rect) {
    if (!picture)
        return nullptr;
    const int width = picture->Width(), height = picture->Height();
    // Subtracts from the maximum because Left + width could itself overflow. With a width of 251
    // the largest Left accepted is 2147483396.
    if (rect.Left > std::numeric_limits<int>::max() - width ||
        rect.Top > std::numeric_limits<int>::max() - height)
        return nullptr;
    // The window made ahead only needs mapping (another is made a moment later).
    TAssetDisplay* display = TakePreparedOverlayWindow();
    if (!display)
        display = vcl::Create<TAssetDisplay>(vcl::Application);
    display->Aborted->SetEnabled(true);
    display->FBitMap = std::move(picture);
    // Maps 0..1 to 0..255, so 0.6 becomes 153. The clamp serves direct callers of DisplayAsset,
    // whose opacity has not passed through PresentationLevel.
    display->SetAlphaBlendValue(
        static_cast<uint8_t>(std::nearbyint(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)));
    display->SetBounds(rect.Left, rect.Top, width, height);
    // Seconds to milliseconds in 64 bits: 5,000,000 s would be 5,000,000,000 ms, which the next
    // line cuts to the 32-bit maximum. A duration of 0 becomes 1 ms.
    const uint64_t interval = std::max<uint64_t>(1, uint64_t{duration} * 1000);
    display->AutoHide->SetInterval(static_cast<uint32_t>(std::min<uint64_t>(interval, UINT32_MAX)));
    display->AutoHide->SetEnabled(true);
    display->ShowNoActivate();
    return display;
}

// Erasing an entry destroys its thread object, whose destructor joins; as only finished threads
// are taken, this does not wait for a sound to end.
void ReapPlaybacks() {
    std::erase_if(Playbacks, [](const std::unique_ptr<TPlaybackThread>& t) { return t->Finished(); });
}

} // namespace

TIconAnchor IconAnchorFromOrdinal(int ordinal) {
    // Center has the highest ordinal and serves as the upper bound; an enumerator added after it
    // must take its place here.
    if (ordinal < 0 || ordinal > static_cast<int>(TIconAnchor::Center))
        return TIconAnchor::TopLeft;
    return static_cast<TIconAnchor>(ordinal);
}

std::string GetAssetSettingsFile(const std::string& id) {
    return AssetStoreFolder + id + ".ini";
}

std::unique_ptr<Tarn::TSettingsManager> GetAssetSettings(const std::string& id) {
    return std::make_unique<Tarn::TSettingsManager>(GetAssetSettingsFile(id));
}

// Example: on a 1920 x 1080 monitor at the origin, BottomRight with a 250 x 250 box and offsets of
// 25 starts at x = 1670, y = 830 and moves back to 1645, 805. Without a Screen the monitor counts
// as an empty rectangle at 0, 0.
vcl::TRect GetAssetDisplayBound(TIconAnchor anchor, int width, int height, int left, int top) {
    const vcl::TRect monitor = vcl::Screen ? vcl::Screen->PrimaryMonitor()->BoundsRect() : vcl::TRect();
    // Hand-edited settings can hold any 32-bit value: the sums run in 64 bits, so none overflows.
    const int64_t mw = monitor.Width(), mh = monitor.Height();
    // Held in 64 bits before the sign changes below: negating the lowest int, -2147483648, has no
    // result in 32 bits.
    int64_t x = 0, y = 0, dx = left, dy = top;
    switch (anchor) {
    case TIconAnchor::TopRight:
        x = mw - width;
        dx = -dx;
        break;
    case TIconAnchor::BottomLeft:
        y = mh - height;
        dy = -dy;
        break;
    case TIconAnchor::BottomRight:
        x = mw - width;
        y = mh - height;
        dx = -dx;
        dy = -dy;
        break;
    case TIconAnchor::Center:
        x = (mw - width) / 2;
        y = (mh - height) / 2;
        break;
    default: // TopLeft, and any value outside the enumeration
        break;
    }
    // The primary monitor need not sit at the origin of the X screen.
    const int64_t boxLeft = monitor.Left + x + dx, boxTop = monitor.Top + y + dy;
    // Each edge is limited by itself, so a box that crosses the end of the range comes out
    // narrower or lower than asked.
    return vcl::Rect(Saturated(boxLeft), Saturated(boxTop), Saturated(boxLeft + width),
                     Saturated(boxTop + height));
}

void ShowAsset(int index, uint32_t duration) {
    if (index < 0 || index >= static_cast<int>(AssetLibrary.size()))
        return;
    // The library returns a TAssetData by value; binding it to a const reference keeps that copy
    // alive until the function returns.
    const TAssetData& asset = AssetLibrary[static_cast<size_t>(index)];
    switch (asset.Kind) {
    case TAssetKind::Image: {
        int width, left, top;
        TIconAnchor anchor;
        float opacity;
        {
            // The inner block ends the settings object before the overlay is made; only the values
            // read leave it.
            const auto settings = GetAssetSettings(asset.Id);
            width = settings->Get<int32_t>("width", Section, 250);
            anchor = IconAnchorFromOrdinal(settings->Get<int32_t>("anchor", Section, 0));
            left = settings->Get<int32_t>("left", Section, 25);
            top = settings->Get<int32_t>("top", Section, 25);
            opacity = PresentationLevel(settings->Get<double>("opacity", Section, 0.6));
        }
        // The box is a square of the stored width. The overlay takes its corner from the box but
        // its height from the picture.
        DisplayAsset(asset.FilePath, duration, opacity,
                     GetAssetDisplayBound(anchor, width, width, left, top));
        break;
    }
    case TAssetKind::Audio: {
        float volume;
        {
            const auto settings = GetAssetSettings(asset.Id);
            volume = PresentationLevel(settings->Get<double>("volume", Section, 1.0));
        }
        PlaybackAsset(asset.FilePath, duration, volume);
        break;
    }
    default:
        break;
    }
}

// Prepared pictures are looked up by path and pixel width: a box from 1645 to 1895 asks for 251.
// The subtraction runs in 64 bits because the edges may lie at opposite ends of int.
TAssetDisplay* DisplayAsset(const std::string& filePath, uint32_t duration, float opacity,
                            const vcl::TRect& rect) {
    // A picture made when the session started is copied; any other is loaded and scaled now.
    if (const vcl::TBitmap* prepared = PreparedOverlay(filePath, int64_t{rect.Right} - rect.Left + 1)) {
        // ShowOverlay takes ownership of its picture, so the prepared one is copied and stays
        // available for the next showing.
        auto picture = std::make_unique<vcl::TBitmap>();
        picture->Assign(*prepared);
        return ShowOverlay(std::move(picture), duration, opacity, rect);
    }
    vcl::TPicture picture;
    picture.LoadFromFile(filePath);
    if (!picture.Graphic())
        return nullptr;
    return DisplayAsset(*picture.Graphic(), duration, opacity, rect);
}

TAssetDisplay* DisplayAsset(vcl::TGraphic& source, uint32_t duration, float opacity, const vcl::TRect& rect) {
    // One pixel wider than the box; the height keeps the picture's proportions.
    return ShowOverlay(MakeOverlayPicture(source, int64_t{rect.Right} - rect.Left + 1), duration, opacity,
                       rect);
}

void PlaybackAsset(const std::string& filePath, uint32_t duration, float volume) {
    ReapPlaybacks();
    auto thread = std::make_unique<TPlaybackThread>(filePath, duration, volume, PlayerFactory);
    thread->Start();
    Playbacks.push_back(std::move(thread));
}

void ShutdownPlayback() {
    // All threads are told first and joined afterwards, so they wind down side by side; ending
    // them one by one would add up their waits.
    for (auto& thread : Playbacks)
        thread->Terminate();
    for (auto& thread : Playbacks)
        thread->WaitFor();
    Playbacks.clear();
}

// Ended threads stay in the list until the next playback or the shutdown, so its size alone would
// count too many.
int ActivePlaybackCount() {
    return static_cast<int>(
        std::count_if(Playbacks.begin(), Playbacks.end(),
                      [](const std::unique_ptr<TPlaybackThread>& t) { return !t->Finished(); }));
}

void SetAssetPlayerFactory(TAssetPlayerFactory factory) {
    PlayerFactory = std::move(factory);
}

} // namespace Quellora
