/*
 * Implements a borderless form that lies inside a parent form and covers its client area, with or
 * without the title bar strip. AfterConstruction takes the owner as parent, and InitForm then
 * positions the form, creates the container and controls in a reading bracket and applies the
 * theme. FParentForm is a borrowed pointer kept valid by free notifications. Relocate refreshes
 * FTitlebarHeight, which ApplyContainerMargins relies on, so it has to run first.
 */
#include "design/core/Lumo.FormClasses.h"

#include "design/controls/Lumo.Panels.h"
#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.Forms.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.ToolTip.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/TypInfo.h"

namespace Lumo {

namespace {

bool DarkTheme() {
    // Without a theme manager the theme counts as light.
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

} // namespace

// Delegates to the other constructor and then replaces its Free close action with Hide. The int
// there has no value to carry; it only tells the overloads apart.
FXFillForm::FXFillForm(vcl::TComponent* AOwner) : FXFillForm(AOwner, 0) {
    FCloseAction = FXFormCloseAction::Hide;
}

FXFillForm::FXFillForm(vcl::TComponent* AOwner, int)
    : vcl::TForm(AOwner), FCustomColors(std::make_unique<FXColorSets>(this)),
      FDrawColors(GlobalThemeManager
                      ? std::make_unique<FXColorSet>(GlobalThemeManager->SystemColorSet, DarkTheme())
                      : std::make_unique<FXColorSet>()) {
    FCloseAction = FXFormCloseAction::Free;
}

FXFillForm::~FXFillForm() = default;

const vcl::TClassInfo& FXFillForm::ClassInfo() const {
    using C = FXFillForm;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXFillForm",
        &vcl::TForm::ClassInfo(),
        {Object<C, FXColorSets>("CustomColors", "FXColorSets", &C::CustomColors, &C::SetCustomColors),
         Enum("FillMode", "FXFormFill", {"TitleBar", "Complete"}, &C::FillMode, &C::SetFillMode),
         Enum("CloseAction", "FXFormCloseAction", {"Default", "Free", "Hide", "Minimise"}, &C::CloseAction,
              &C::SetCloseAction)}};
    return info;
}

void FXFillForm::AfterConstruction() {
    // Must precede InitForm, whose Relocate needs the parent. If the owner is not a form, no
    // parent is set and the form keeps its own bounds.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner()))
        SetParentForm(form);
    InitForm();
    vcl::TForm::AfterConstruction();
}

void FXFillForm::InitForm() {
    FMargin = 20;
    SetPosition(vcl::poDesigned);
    SetBorderStyle(vcl::bsNone);
    SetText("");
    SetBorderIcons({});
    SetAlphaBlend(true);
    SetAnchors({vcl::akLeft, vcl::akTop, vcl::akRight, vcl::akBottom});

    Relocate();

    // The controls are made as designed values are read: Loaded runs once they all exist.
    vcl::ReadComponent(this, [this] {
        // The container is made only when the form has no controls yet.
        if (ControlCount() == 0) {
            FContainer = vcl::Create<FXPanel>(this);
            FContainer->SetName("Container");
            FContainer->SetParent(this);
            FContainer->SetAlign(vcl::alClient);
            FContainer->SetAlignWithMargins(true);
            ApplyContainerMargins();
        }
        BuildControls();
    });
    // Comes last, so the pass over the components also reaches the controls just built.
    UpdateTheme(true);
}

void FXFillForm::SetBoundsRect(const vcl::TRect& Rect) {
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

void FXFillForm::Relocate() {
    if (!FParentForm)
        return;
    auto* themed = dynamic_cast<FXCustomForm*>(FParentForm);
    FTitlebarHeight = themed ? themed->GetTitlebarHeight() : 0;
    vcl::TRect area = FParentForm->ClientRect();
    // In an 800 by 600 client area with a 35 pixel title bar, TitleBar mode gives top 35 and
    // height 565, while Complete covers all 600.
    if (FFillMode == FXFormFill::TitleBar)
        area.Top = FTitlebarHeight;
    SetBoundsRect(area);
}

void FXFillForm::ApplyContainerMargins() {
    if (!FContainer)
        return;
    FContainer->DisableAlign();
    // Complete mode also covers the title bar, so its height is added to the margin: 20 + 35 = 55.
    // In TitleBar mode the form itself starts at 35 and a margin of 20 leads to the same place.
    const int top = FMargin + (FFillMode == FXFormFill::Complete ? FTitlebarHeight : 0);
    FContainer->Margins()->SetBounds(FMargin, top, FMargin, FMargin);
    FContainer->EnableAlign();
}

void FXFillForm::SetParentForm(vcl::TCustomForm* Value) {
    if (FParentForm == Value)
        return;
    // Drops the notification from the old parent before registering with the new one. Null is
    // accepted and detaches the form.
    if (FParentForm)
        RemoveFreeNotification(FParentForm);
    FParentForm = Value;
    if (FParentForm)
        FreeNotification(FParentForm);
    SetParent(FParentForm);
}

void FXFillForm::SetFillMode(FXFormFill Value) {
    if (FFillMode == Value)
        return;
    FFillMode = Value;
    Relocate();
    ApplyContainerMargins();
}

void FXFillForm::UpdateTheme(bool UpdateChildren) {
    const bool dark = DarkTheme();
    // Enabled custom colours win over the theme's. With neither custom colours nor a manager,
    // FDrawColors keeps what it had.
    if (FCustomColors->GetEnabled()) {
        FDrawColors->SetBackGround(GetThemeColor(*FCustomColors, FXColorKind::BackGround));
        FDrawColors->SetForeGround(GetThemeColor(*FCustomColors, FXColorKind::ForeGround));
    } else if (GlobalThemeManager) {
        FDrawColors->SetBackGround(GetThemeColor(GlobalThemeManager->SystemColor, FXColorKind::BackGround));
        FDrawColors->SetForeGround(GetThemeColor(GlobalThemeManager->SystemColor, FXColorKind::ForeGround));
    }
    if (FContainer)
        FContainer->CustomColors()->Assign(FCustomColors.get());

    SetColor(FDrawColors->GetBackGround());
    if (dark)
        vcl::HintWindowClass = [] {
            return vcl::TOwned<vcl::THintWindow>(vcl::Make<FXDarkTooltip>().release());
        };
    else
        vcl::HintWindowClass = [] {
            return vcl::TOwned<vcl::THintWindow>(vcl::Make<FXLightTooltip>().release());
        };
    Font().SetColor(FDrawColors->GetForeGround());

    // Handlers run after the form has its new colours but before its components are re-themed.
    if (OnThemeChange)
        OnThemeChange(this, FXThemeType::AppTheme, dark,
                      GlobalThemeManager ? GlobalThemeManager->GetAccentColor() : 0);

    if (UpdateChildren) {
        FXThemePass pass;
        LockDrawing();
        // By index: a component may make or free others while it re-themes.
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* themed = dynamic_cast<IFXComponent*>(Components(i)))
                themed->UpdateTheme(UpdateChildren);
        UnlockDrawing();
    }
    Invalidate();
}

void FXFillForm::DoClose(vcl::TCloseAction& Action) {
    // Set before the inherited call, so an OnClose handler sees this choice and can still change
    // it.
    Action = FCloseAction == FXFormCloseAction::Hide ? vcl::caHide : vcl::caFree;
    vcl::TForm::DoClose(Action);
}

void FXFillForm::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    vcl::TForm::MouseDown(Button, Shift, X, Y);
    vcl::ReleaseCapture();
    if (Button != vcl::mbLeft || !FParentForm)
        return;
    // Drags the parent's window, since this form lies inside it and should move along with it.
    if (FParentForm->NativeWindow())
        FParentForm->NativeWindow()->BeginMoveDrag(ClientToScreen({X, Y}));
}

void FXFillForm::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TForm::Notification(AComponent, Operation);
    // Forgets a parent that is being destroyed; otherwise Relocate and MouseDown would use a
    // dangling pointer.
    if (Operation == vcl::opRemove && AComponent == FParentForm)
        FParentForm = nullptr;
}

} // namespace Lumo
