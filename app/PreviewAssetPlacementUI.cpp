#include "app/PreviewAssetPlacementUI.h"

#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

namespace Quellora {

using namespace vcl;

TPreviewAssetPlacement::TPreviewAssetPlacement(TComponent* AOwner) : TForm(AOwner) {
    ReadComponent(this, [this] { Build(); });
}

void TPreviewAssetPlacement::Build() {
    SetName("PreviewAssetPlacement");
    SetText("Position preview");
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetFormStyle(fsStayOnTop);
    SetEnabled(false);
    SetColor(clBlack);
    SetAlphaBlend(true);
    SetAlphaBlendValue(100);
    // Its opacity is carried by its pixels, as the overlay's is: a compositing manager blends it as
    // it will blend the overlay, and without one it shows opaque, as the overlay does.
    SetPerPixelAlpha(true);
    OnPaint = [this](TObject*) { FormPaint(); };
    SetBounds(0, 0, 250, 250);
    Font().SetName("Segoe UI");
}

void TPreviewAssetPlacement::FormPaint() {
    // The box in its colour, every pixel opaque: the form's opacity makes it translucent.
    Canvas().Brush().SetStyle(bsSolid);
    Canvas().Brush().SetColor(Color());
    Canvas().FillRect(ClientRect());
}

void TPreviewAssetPlacement::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // Always on top, mouse input passes through, no task-bar entry, never takes the focus.
    params.ExStyle |= WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
    params.WndParent = nullptr;
}

} // namespace Quellora
