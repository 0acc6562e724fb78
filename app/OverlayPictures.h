#pragma once
// What image overlays need, made ahead of their firing. When a session with image actions starts,
// a hidden overlay window is made with its window-system window (so that showing it only maps it),
// then each image action's picture is loaded and scaled to its overlay's size, one a main-loop
// turn; both are held while the session runs (the pictures within a byte bound), so that a firing
// only copies the picture and shows the window. A firing takes the window and another is made a
// moment later. A firing whose picture is not held (beyond the bound, made before its file or its
// width changed) makes it then, and one without a window ready makes the window, as before.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vcl {
class TBitmap;
class TGraphic;
} // namespace vcl

namespace Quellora {

class TAssetDisplay;

// The picture of an overlay width pixels wide: the source scaled to width - 1 pixels and a height
// in its proportions, one pixel right of the left edge (the first column stays transparent);
// 32-bit premultiplied. nullptr when the source has no pixels or a side would be below 1 or above
// 32767 pixels (the most a window can have). The source's colour-key transparency is switched off:
// only its own alpha is see-through.
std::unique_ptr<vcl::TBitmap> MakeOverlayPicture(vcl::TGraphic& source, int64_t width);

// Starts making the overlay window and the pictures of the image actions of SessionActions (each
// asset and width once, in the actions' order) and drops those held before. Main thread; after a
// session started.
void PrepareSessionOverlays();
// Drops the held pictures and window and stops making them (the session ended).
void ReleaseSessionOverlays();
// The held picture of a file for an overlay width pixels wide, when the file has not changed since
// it was made; nullptr otherwise.
const vcl::TBitmap* PreparedOverlay(const std::string& filePath, int64_t width);
// The hidden overlay window made ahead, handed to the caller (who shows it and whose it is from
// then on); nullptr when none is ready. Another is made a moment later while the session runs.
TAssetDisplay* TakePreparedOverlayWindow();
// Pixel bytes of the held pictures, and their bound.
size_t PreparedOverlayBytes();
constexpr size_t PreparedOverlayMaxBytes = size_t{4} << 20;

} // namespace Quellora
