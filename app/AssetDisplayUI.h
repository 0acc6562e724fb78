#pragma once
// The overlay that shows an image asset: borderless, always on top, click-through, never
// activated, without a task-bar entry, translucent. Each pixel shows the picture's own alpha times
// the opacity (without a compositing manager: opaque, cut to the picture's shape). It closes and
// frees itself after its duration or soon after a stop.

#include "platform/vcl/Forms.h"

#include <memory>

namespace vcl {
class TBitmap;
class TTimer;
} // namespace vcl

namespace Quellora {

class TAssetDisplay : public vcl::TForm {
public:
    explicit TAssetDisplay(vcl::TComponent* owner);
    ~TAssetDisplay() override;

    // The picture as shown, drawn at (0, 0) on every paint.
    std::unique_ptr<vcl::TBitmap> FBitMap;
    // Closes the overlay when its duration has passed; started by the presentation.
    vcl::TTimer* AutoHide = nullptr;
    // Every 500 ms: closes the overlay once the session has been stopped.
    vcl::TTimer* Aborted = nullptr;

protected:
    void CreateParams(vcl::TCreateParams& params) override;

private:
    void FormCreate(vcl::TObject* sender);
    void FormDestroy(vcl::TObject* sender);
    void FormPaint(vcl::TObject* sender);
    void FormClose(vcl::TObject* sender, vcl::TCloseAction& action);
    void AutoHideTimer(vcl::TObject* sender);
    void AbortedTimer(vcl::TObject* sender);
};

} // namespace Quellora
