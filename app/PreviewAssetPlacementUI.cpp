#include "app/PreviewAssetPlacementUI.h"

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
    SetBounds(0, 0, 250, 250);
    Font().SetName("Segoe UI");
}

void TPreviewAssetPlacement::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // Always on top, mouse input passes through, no task-bar entry, never takes the focus.
    params.ExStyle |= WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
    params.WndParent = nullptr;
}

} // namespace Quellora
