#pragma once
// The placement preview of the asset editor: a borderless box in the accent colour that shows on
// the screen where an image asset's overlay will appear, as translucent as the overlay will be. It
// stays on top, takes no mouse input and never the focus, and has no task-bar entry.

#include "platform/vcl/Forms.h"

namespace Quellora {

class TPreviewAssetPlacement : public vcl::TForm {
public:
    explicit TPreviewAssetPlacement(vcl::TComponent* AOwner);

protected:
    void CreateParams(vcl::TCreateParams& params) override;

private:
    void Build();
    void FormPaint();
};

} // namespace Quellora
