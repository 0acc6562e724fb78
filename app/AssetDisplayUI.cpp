#include "app/AssetDisplayUI.h"

#include "app/QuelloraProgram.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

namespace Quellora {

using namespace vcl;

TAssetDisplay::TAssetDisplay(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetAlphaBlend(true);
    // The picture's own alpha, times the opacity, is what is see-through; no colour is keyed out.
    SetPerPixelAlpha(true);
    Font().SetName("Segoe UI");

    AutoHide = Create<TTimer>(this);
    AutoHide->SetEnabled(false);
    AutoHide->SetOnTimer([this](TObject* sender) { AutoHideTimer(sender); });
    Aborted = Create<TTimer>(this);
    Aborted->SetInterval(500);
    Aborted->SetOnTimer([this](TObject* sender) { AbortedTimer(sender); });

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TAssetDisplay::~TAssetDisplay() = default;

void TAssetDisplay::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // Always on top, mouse input passes through, no task-bar entry, never takes the focus.
    params.ExStyle |= WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
    params.WndParent = nullptr;
}

void TAssetDisplay::FormCreate(TObject*) {
    FBitMap = std::make_unique<TBitmap>();
    FBitMap->SetPixelFormat(pf32bit);
    // Its canvas leaves premultiplied pixels: drawn with their alpha, not with a key colour.
    FBitMap->SetAlphaFormat(afPremultiplied);
    FBitMap->SetTransparent(true);
}

void TAssetDisplay::FormDestroy(TObject*) {
    FBitMap.reset();
}

void TAssetDisplay::FormPaint(TObject*) {
    if (FBitMap)
        Canvas().Draw(0, 0, *FBitMap);
}

void TAssetDisplay::FormClose(TObject*, TCloseAction& action) {
    action = caFree;
}

void TAssetDisplay::AutoHideTimer(TObject*) {
    Close();
}

void TAssetDisplay::AbortedTimer(TObject*) {
    if (SessionStopped.load())
        Close();
}

} // namespace Quellora
