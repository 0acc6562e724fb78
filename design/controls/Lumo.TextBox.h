#pragma once
// The design system's labels. FXCustomTextBox draws a themed text in its rectangle and can size
// itself to the text around its layout anchor; FXTextBox is the plain label, FXValueTextBox shows
// a name and a value through a format, FXAnimatedTextBox cycles through a list of texts on a timer.

#include "design/core/Lumo.Colors.h"
#include "design/core/Lumo.Controls.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StringList.h"

#include <memory>
#include <string>

namespace Lumo {

class FXCustomTextBox : public FXWindowsControl {
public:
    explicit FXCustomTextBox(vcl::TComponent* AOwner);
    ~FXCustomTextBox() override;
    const vcl::TClassInfo& ClassInfo() const override;

    // ---- overrides of the base ----
    void PaintContent() override;
    // TextRect := the client rectangle.
    void RecalculateLayout() override;
    void RefreshColors() override;
    void AfterResize() override;
    void InnerMarginsChanged() override;
    void PaddingChanged() override;
    void TextFontChanged() override;
    // Hovering or pressing a label draws nothing.
    void InteractionChanged() override {}
    vcl::TColor Background() override { return FDrawColors->GetBackGround(); }

    // Sizes the control to its text (keeping what its alignment fixes) around its layout anchor.
    void UpdateAutoSize();

    // ---- properties ----
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    // The palette of the last RefreshColors.
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    vcl::TRect TextRect() const { return FTextRect; }
    // The control's text (shared with Caption).
    void SetText(const std::string& Value) override;
    // AutoSize() reads the platform's flag; on by default.
    void SetAutoSize(bool Value) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Elipsis() const { return FElipsis; }
    void SetElipsis(bool Value);
    TLayout LayoutHorizontal() const { return FHorzLayout; }
    void SetLayoutHorizontal(TLayout Value);
    TLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(TLayout Value);
    int InnerMargin() const { return FInnerMargin; }
    void SetInnerMargin(int Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool UseAccentAsForeground() const { return FUseAccentAsForeground; }
    void SetUseAccentAsForeground(bool Value);

    // The drawing flags of the label's settings.
    FXTextFlags TextFlags() const;

protected:
    // The platform's own auto-size rule (around children) does not apply to a label.
    void DoAutoSize() override {}
    // A label that can draw redraws itself when its text changes (SetText): the platform's
    // invalidation of the text change, which would paint the window under it again, is left out.
    void WndProc(vcl::TMessage& Message) override;

private:
    vcl::TRect FTextRect;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    bool FUseAccentAsForeground = false;
    TLayout FVertLayout = TLayout::Center;
    TLayout FHorzLayout = TLayout::Beginning;
    int FInnerMargin = 0;
    bool FWordWrap = false;
    bool FShowAccelChar = false;
    bool FElipsis = false;
};

// The plain label.
class FXTextBox : public FXCustomTextBox {
public:
    explicit FXTextBox(vcl::TComponent* AOwner) : FXCustomTextBox(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;
};

// A label that shows ValueName and Value through ValueFormat ("%S: %S"), or Value first with
// FlipOrder.
class FXValueTextBox : public FXCustomTextBox {
public:
    explicit FXValueTextBox(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    // A format that does not take the two strings raises the format error and changes nothing.
    const std::string& ValueFormat() const { return FValueFormat; }
    void SetValueFormat(const std::string& Value);
    const std::string& ValueName() const { return FValueName; }
    void SetValueName(const std::string& Value);
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value);
    bool FlipOrder() const { return FFlipOrder; }
    void SetFlipOrder(bool Value);

private:
    static std::string ValueText(const std::string& Format, const std::string& Name, const std::string& Value,
                                 bool Flip);
    void ShowValueText();

    std::string FValueFormat = "%S: %S";
    std::string FValueName = "Value";
    std::string FValue = "none";
    bool FFlipOrder = false;
};

// A label that shows the next of its Items every Delay milliseconds while Animating.
class FXAnimatedTextBox : public FXCustomTextBox {
public:
    explicit FXAnimatedTextBox(vcl::TComponent* AOwner);
    ~FXAnimatedTextBox() override;
    const vcl::TClassInfo& ClassInfo() const override;

    vcl::TStringList* Items() const { return FItems.get(); }
    // Copies the list and shows its first item.
    void SetItems(vcl::TStringList* Value);
    int Count() const { return FItems ? FItems->Count() : 0; }
    bool Animating() const { return FAnimating; }
    void SetAnimating(bool Value);
    int Delay() const { return FDelay; }
    void SetDelay(int Value);
    bool AdderMode() const { return FAdderMode; }
    void SetAdderMode(bool Value);
    const std::string& AdderText() const { return FAdderText; }
    void SetAdderText(const std::string& Value);
    // The index of the item the next tick shows.
    int Position() const { return FPosition; }

private:
    void ShowItem(int Index);
    void TimerTick();
    void ItemsChanged();

    std::unique_ptr<vcl::TStringList> FItems;
    bool FAnimating = true;
    int FDelay = 1000;
    vcl::TTimer* FTimer = nullptr;
    int FPosition = 0;
    bool FAdderMode = false;
    std::string FAdderText;
};

} // namespace Lumo
