#pragma once
// The themed button: push, accent, toggle, flat toggle, drop-down, link and flat button in one
// class, chosen by ButtonKind. It animates its colour between interaction states, can show an
// icon, briefly show a state text and icon after a click, repeat its click while held down and
// hand a modal result to its form.

#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.Classes.h"
#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace Lumo {

class FXPopupMenu;

using FXBeforeModalResult = std::function<void(vcl::TObject* Sender, bool& SendModal)>;

class FXCustomButton : public FXWindowsControl {
public:
    explicit FXCustomButton(vcl::TComponent* AOwner);
    ~FXCustomButton() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // The Tag of the first checked button among the parent's controls, else the own Tag.
    int GetCheckedTag() const;

    // ---- properties ----
    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXColorStateSets* CustomButtonColors() const { return FCustomButtonColors.get(); }
    void SetCustomButtonColors(FXColorStateSets* Value) { FCustomButtonColors->Assign(Value); }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    int Roundness() const { return FRoundness; }
    void SetRoundness(int Value);
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    FXDetailType Detail() const { return FDetail; }
    void SetDetail(FXDetailType Value);
    bool LeftAccentPill() const { return FLeftAccentPill; }
    void SetLeftAccentPill(bool Value);
    double LineWidth() const { return FLineWidth; }
    void SetLineWidth(double Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    FXIconSelect* StateImage() const { return FStateImage.get(); }
    void SetStateImage(FXIconSelect* Value);
    double ImageScale() const { return FImageScale; }
    void SetImageScale(double Value);
    FXDrawLayout ImageLayout() const { return FImageLayout; }
    void SetImageLayout(FXDrawLayout Value);
    TLayout LayoutHorizontal() const { return FLayoutHorizontal; }
    void SetLayoutHorizontal(TLayout Value);
    TLayout LayoutVertical() const { return FLayoutVertical; }
    void SetLayoutVertical(TLayout Value);
    FXButtonKind ButtonKind() const { return FButtonKind; }
    void SetButtonKind(FXButtonKind Value);
    bool AutomaticCursorPointer() const { return FAutomaticCursorPointer; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticCursorPointer = Value; }
    const std::string& HyperLinkURL() const { return FHyperLinkURL; }
    void SetHyperLinkURL(const std::string& Value) { FHyperLinkURL = Value; }
    FXPopupMenu* DropDown() const { return FDropDown; }
    void SetDropDown(FXPopupMenu* Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    bool RepeatWhenPressed() const { return FRepeatWhenPressed; }
    void SetRepeatWhenPressed(bool Value) { FRepeatWhenPressed = Value; }
    bool AutomaticCheck() const { return FAutomaticCheck; }
    void SetAutomaticCheck(bool Value) { FAutomaticCheck = Value; }
    const std::string& StateText() const { return FStateText; }
    void SetStateText(const std::string& Value);
    bool StateEnabled() const { return FStateEnabled; }
    void SetStateEnabled(bool Value);
    int StateDuration() const { return FStateDuration; }
    void SetStateDuration(int Value);
    bool AutoStateToggle() const { return FAutoStateToggle; }
    void SetAutoStateToggle(bool Value) { FAutoStateToggle = Value; }
    bool Default() const { return FDefault; }
    // The button Return presses in its form (when no other button has the focus); drawn with an
    // accent edge.
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    // The button Escape presses in its form.
    void SetCancel(bool Value) { FCancel = Value; }
    vcl::TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(vcl::TModalResult Value) { FModalResult = Value; }

    vcl::TNotifyEvent OnCheck;
    vcl::TNotifyEvent OnOpenLink;
    vcl::TNotifyEvent OnDropDown;
    FXBeforeModalResult OnBeforeModalResult;

    // ---- layout of the last RecalculateLayout ----
    vcl::TRect DrawRect() const { return FDrawRect; }
    vcl::TRect MainRect() const { return FMainRect; }
    vcl::TRect CaptionRect() const { return FCaptionRect; }
    vcl::TRect IndicatorRect() const { return FIndicatorRect; }
    vcl::TRect ImageRect() const { return FImageRect; }
    vcl::TRect TheTextRect() const { return FTextRect; }
    FXTextFlags TextDrawFlags() const { return FTextDrawFlags; }
    // The resolved colours.
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    const FXColorStateSet& ButtonColors() const { return *FButtonColors; }
    // The edge drawn around a fill that does not stand out from the page by itself.
    vcl::TColor EdgeColor() const { return FEdgeColor; }
    double BorderWidth() const { return FBorderWidth; }
    // Whether the colour animation still runs.
    bool Animating() const { return FAnim->Status() != FXTaskStatus::Stopped; }
    int ArrowOffset() const { return FArrowOffset; }
    // The text and icon shown now: the state ones while StateEnabled.
    const std::string& DisplayedText() const { return FStateEnabled ? FStateText : FText; }
    FXIconSelect& DisplayedImage() const { return FStateEnabled ? *FStateImage : *FImage; }
    vcl::TTimer& StateTimer() const { return *FStateTimer; }
    vcl::TTimer& RepeatTimer() const { return *FRepeatTimer; }

    vcl::TColor Background() override { return FDrawColors->GetBackGround(); }

    void Click() override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyUp(uint16_t& Key, vcl::TShiftState Shift) override;
    void KeyPress(std::string& Key) override;
    void DoExit() override;
    // Return presses the default button, Escape the cancel button, of the form.
    void WndProc(vcl::TMessage& Message) override;
    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

protected:
    void PaintContent() override;
    void RecalculateLayout() override;
    void RefreshColors() override;
    void ApplyScale(float Scaling) override;
    void InteractionChanged() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

private:
    void AnimationStep();
    void StateTimerTick();
    void RepeatTimerTick();

    vcl::TRect FDrawRect, FMainRect, FCaptionRect, FIndicatorRect, FImageRect, FTextRect;
    FXTextFlags FTextDrawFlags;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXColorStateSets> FCustomButtonColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorStateSet> FButtonColors;
    double FBorderWidth = 0;
    vcl::TColor FEdgeColor = 0;
    int FAnimPosition = 255;
    int FArrowOffset = 0;
    vcl::TOwned<FXIntAnim> FAnim;
    vcl::TOwned<vcl::TTimer> FStateTimer;
    vcl::TOwned<vcl::TTimer> FRepeatTimer;
    std::unique_ptr<FXIconSelect> FImage;
    std::unique_ptr<FXIconSelect> FStateImage;

    bool FShowText = true;
    bool FChecked = false;
    bool FAnimation = true;
    bool FAutomaticCursorPointer = true;
    bool FAutomaticCheck = true;
    FXButtonKind FButtonKind = FXButtonKind::Normal;
    FXDrawLayout FImageLayout = FXDrawLayout::Left;
    TLayout FLayoutHorizontal = TLayout::Center;
    TLayout FLayoutVertical = TLayout::Center;
    double FImageScale = 1.25;
    bool FWordWrap = true;
    bool FCancel = false;
    bool FDefault = false;
    int FRoundness = 10;
    int FMargin = 0;
    bool FRepeatWhenPressed = false;
    // Return or Space is down, and has clicked once since it went down.
    bool PressedByDialogKey(uint16_t Key) const;

    bool FKeyHeld = false;

    bool FKeyClicked = false;
    FXDetailType FDetail = FXDetailType::None;
    bool FLeftAccentPill = false;
    double FLineWidth = 3;
    int FStateDuration = 1000;
    bool FStateEnabled = false;
    bool FAutoStateToggle = false;
    std::string FStateText;
    std::string FHyperLinkURL;
    FXPopupMenu* FDropDown = nullptr;
    vcl::TModalResult FModalResult = 0;
};

// Publishes the rest of the button's properties.
class FXButton : public FXCustomButton {
public:
    explicit FXButton(vcl::TComponent* AOwner) : FXCustomButton(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;
};

} // namespace Lumo
