#include "app/OverlayPictures.h"

#include "app/AssetDisplayUI.h"
#include "app/AssetPresentation.h"
#include "app/AssetRecords.h"
#include "app/SessionModel.h"
#include "platform/rtl/MainLoop.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/backend/WindowBackend.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Picture.h"
#include "utility/Tarn.Graphics.h"
#include "utility/Tarn.IniSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

namespace Quellora {

namespace {

// The longest side of a window that X11 and cairo surfaces handle.
constexpr int64_t MaxOverlaySide = 32767;

// What tells a changed picture file from the one a picture was made of.
struct TFileStamp {
    std::filesystem::file_time_type Written{};
    uintmax_t Size = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& filePath) {
    std::error_code error;
    TFileStamp stamp;
    stamp.Written = std::filesystem::last_write_time(filePath, error);
    stamp.Size = std::filesystem::file_size(filePath, error);
    return stamp;
}

struct TPrepared {
    std::string FilePath;
    int64_t Width = 0;
    TFileStamp Stamp;
    std::unique_ptr<vcl::TBitmap> Picture;
};

std::vector<TPrepared> Prepared;
// The assets still to make pictures of, in the actions' order.
std::vector<int> Pending;
rtl::TimerService::Handle Step = 0;
// The hidden overlay window made ahead; whether the session wants one (it has image actions), whether
// the first is still to be made, and the timer that makes the next one after a firing took it.
TAssetDisplay* Spare = nullptr;
bool SpareWanted = false;
bool SpareDue = false;
rtl::TimerService::Handle SpareStep = 0;

size_t BytesOf(const vcl::TBitmap& picture) {
    return size_t(picture.Width()) * size_t(picture.Height()) * 4;
}

void StopMaking() {
    if (Step)
        rtl::CurrentTimerService().Remove(Step);
    Step = 0;
    Pending.clear();
    SpareDue = false;
    if (SpareStep)
        rtl::CurrentTimerService().Remove(SpareStep);
    SpareStep = 0;
}

// Makes the hidden overlay window with its window-system window. Its stop check runs once it shows.
void MakeSpare() {
    if (Spare || !vcl::Application)
        return;
    auto* display = vcl::Create<TAssetDisplay>(vcl::Application);
    display->Aborted->SetEnabled(false);
    // Freed with the application while still held: not held any more.
    display->OnDestroy = [previous = display->OnDestroy, display](vcl::TObject* sender) {
        if (Spare == display)
            Spare = nullptr;
        previous(sender);
    };
    Spare = display;
    display->HandleNeeded();
    if (vcl::backend::INativeWindow* window = display->NativeWindow())
        window->Realize();
}

// Makes the picture of one pending asset: its overlay's width from its settings file.
void MakeNext() {
    const int index = Pending.front();
    Pending.erase(Pending.begin());
    const TAssetData& asset = AssetLibrary[size_t(index)];
    const int64_t width = int64_t{GetAssetSettings(asset.Id)->Get<int32_t>("width", "cfg", 250)} + 1;
    const auto held = [&](const TPrepared& p) { return p.FilePath == asset.FilePath && p.Width == width; };
    if (std::any_of(Prepared.begin(), Prepared.end(), held))
        return;
    TPrepared made{asset.FilePath, width, StampOf(asset.FilePath), nullptr};
    vcl::TPicture picture;
    picture.LoadFromFile(asset.FilePath);
    if (picture.Graphic())
        made.Picture = MakeOverlayPicture(*picture.Graphic(), width);
    if (made.Picture && PreparedOverlayBytes() + BytesOf(*made.Picture) <= PreparedOverlayMaxBytes)
        Prepared.push_back(std::move(made));
}

} // namespace

std::unique_ptr<vcl::TBitmap> MakeOverlayPicture(vcl::TGraphic& source, int64_t width) {
    // A picture without pixels has no proportions: nothing to present.
    if (source.Width() <= 0 || source.Height() <= 0)
        return nullptr;
    // The picture's own alpha decides what is see-through: a bitmap's colour key would take every
    // pixel of its corner colour out.
    source.SetTransparent(false);
    const double height =
        std::nearbyint(static_cast<double>(source.Height()) / source.Width() * static_cast<double>(width));
    if (width < 1 || width > MaxOverlaySide || !(height >= 1) || height > MaxOverlaySide)
        return nullptr;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    auto picture = std::make_unique<vcl::TBitmap>();
    picture->SetPixelFormat(vcl::pf32bit);
    // Its canvas leaves premultiplied pixels: drawn with their alpha, not with a key colour.
    picture->SetAlphaFormat(vcl::afPremultiplied);
    picture->SetTransparent(true);
    picture->SetSize(w, h);
    Tarn::FillBitmapColor(*picture, 0, 0, 0, 0);
    // Shifted one pixel right: the first column stays transparent.
    picture->Canvas().StretchDraw(vcl::Rect(1, 0, w + 1, h), source);
    return picture;
}

void PrepareSessionOverlays() {
    ReleaseSessionOverlays();
    for (const TActionData& action : SessionActions) {
        const int index = GetAssetIndex(action.AssetId);
        if (index >= 0 && AssetLibrary.Kind(size_t(index)) == TAssetKind::Image &&
            std::find(Pending.begin(), Pending.end(), index) == Pending.end())
            Pending.push_back(index);
    }
    if (Pending.empty())
        return;
    SpareWanted = true;
    // The window, then one picture a turn of the main loop, so that the program stays responsive
    // while they are made.
    SpareDue = true;
    Step = rtl::CurrentTimerService().Add(10, [] {
        try {
            if (std::exchange(SpareDue, false))
                MakeSpare();
            else
                MakeNext();
        } catch (...) {
            // What cannot be made now is made (and its failure shown) when it fires.
        }
        if (!SpareDue && Pending.empty() && Step) {
            rtl::CurrentTimerService().Remove(Step);
            Step = 0;
        }
    });
}

void ReleaseSessionOverlays() {
    StopMaking();
    Prepared.clear();
    SpareWanted = false;
    if (TAssetDisplay* spare = Spare) {
        Spare = nullptr;
        vcl::Free(spare);
    }
}

TAssetDisplay* TakePreparedOverlayWindow() {
    TAssetDisplay* taken = Spare;
    Spare = nullptr;
    // The next one once the firing's overlay is on the screen.
    if (taken && SpareWanted && !SpareStep)
        SpareStep = rtl::CurrentTimerService().Add(250, [] {
            rtl::CurrentTimerService().Remove(SpareStep);
            SpareStep = 0;
            try {
                MakeSpare();
            } catch (...) {
                // The next firing makes its window then.
            }
        });
    return taken;
}

const vcl::TBitmap* PreparedOverlay(const std::string& filePath, int64_t width) {
    for (const TPrepared& p : Prepared)
        if (p.FilePath == filePath && p.Width == width)
            return p.Stamp == StampOf(filePath) ? p.Picture.get() : nullptr;
    return nullptr;
}

size_t PreparedOverlayBytes() {
    size_t bytes = 0;
    for (const TPrepared& p : Prepared)
        bytes += BytesOf(*p.Picture);
    return bytes;
}

} // namespace Quellora
