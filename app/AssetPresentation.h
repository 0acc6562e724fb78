#pragma once
// Presenting a firing action's asset: an image as a click-through overlay placed from the asset's
// settings file, a sound on a playback thread of its own. Main thread, except the playback threads.

#include "app/QuelloraProgram.h"
#include "platform/vcl/Controls.h"
#include "utility/Tarn.Audio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Tarn {
class TSettingsManager;
}
namespace vcl {
class TGraphic;
}

namespace Quellora {

class TAssetDisplay;

// The "Asset Store" folder of the data folder, AssetStoreFolder, is the program's
// (app/QuelloraProgram.h).

// Where the overlay of an image asset is anchored on the primary monitor (stored by ordinal).
enum class TIconAnchor : uint8_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3, Center = 4 };

// A stored anchor ordinal; anything outside 0..4 counts as TopLeft.
TIconAnchor IconAnchorFromOrdinal(int ordinal);

// AssetStoreFolder + id + ".ini": section "cfg" with "opacity", "width", "anchor", "top", "left"
// (images) and "volume" (sounds).
std::string GetAssetSettingsFile(const std::string& id);
std::unique_ptr<Tarn::TSettingsManager> GetAssetSettings(const std::string& id);

// The box of an overlay on the primary monitor (its full bounds): aligned to the anchor, then
// pushed away from the anchored edges by left and top (for Center: right and down). Edges beyond
// the range of int are kept at its ends.
vcl::TRect GetAssetDisplayBound(TIconAnchor anchor, int width, int height, int left, int top);

// Presents AssetLibrary[index] for duration seconds: an image as an overlay, a sound on a thread.
// A picture that cannot be loaded raises; nothing is shown then.
void ShowAsset(int index, uint32_t duration);

// Opens a picture file and shows it as an overlay; returns the overlay, or nullptr when the picture
// has no pixels. Raises when the file cannot be loaded.
TAssetDisplay* DisplayAsset(const std::string& filePath, uint32_t duration, float opacity,
                            const vcl::TRect& rect);
// Shows a graphic as an overlay at rect's top-left corner, one pixel wider than rect and as high as
// the picture's proportions ask; returns it (it frees itself when it closes), or nullptr when the
// graphic or the resulting overlay would have no pixels or a side longer than 32767 pixels (the
// most a window can have). Only the graphic's own alpha is see-through: its colour-key transparency
// is switched off.
TAssetDisplay* DisplayAsset(vcl::TGraphic& source, uint32_t duration, float opacity, const vcl::TRect& rect);

// Plays a sound file on a thread of its own until the first of: the session is stopped, duration
// seconds have passed, the sound has ended (checked every 500 ms). The thread is tracked so that
// ShutdownPlayback can end it.
void PlaybackAsset(const std::string& filePath, uint32_t duration, float volume);
// Tells every playback thread to stop and joins them all; at shutdown, before the audio device goes.
void ShutdownPlayback();
// Playback threads that have not ended yet.
int ActivePlaybackCount();

// What a playback thread needs of a player: the audio player in the program, a fake in tests.
class IAssetPlayer {
public:
    virtual ~IAssetPlayer() = default;
    virtual bool OpenFile(const std::string& filePath) = 0;
    virtual void SetVolume(float value) = 0;
    virtual void Play() = 0;
    virtual Tarn::TPlayStatus GetPlayStatus() const = 0;
    virtual bool IsFileOpen() const = 0;
    virtual void CloseFile() = 0;
};
using TAssetPlayerFactory = std::function<std::unique_ptr<IAssetPlayer>()>;
// Players for playbacks started from now on (an empty factory: the audio player). Called on the
// playback thread.
void SetAssetPlayerFactory(TAssetPlayerFactory factory);

} // namespace Quellora
