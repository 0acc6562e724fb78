/*
 * Draws a row of equal segments and keeps one selected, marked by an indicator that can slide.
 * RecalculateLayout cuts the content area into rectangles and places the indicator at the selected
 * one. Mouse and keyboard input goes through SetSelectedItem, which either moves FDrawPosition at
 * once or starts the animation, whose steps write the same field. Painting, the focus rectangle
 * and IndicatorRect read FDrawPosition, where -1 means that no indicator exists. The rectangles
 * must match the item list before a selection is changed, as the slide's target is looked up in
 * them.
 */
#include "design/controls/Lumo.Selector.h"

#include "design/core/Lumo.Animation.Component.h"
#include "design/core/Lumo.Graphics.h"
#include "design/core/Lumo.ThemeManager.h"
#include "design/core/Lumo.VarHelpers.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Lumo {

namespace {

// Equal channels make a neutral grey, used as the accent while the control is disabled.
constexpr TColor DisabledColor = 0x808080;

// Without a theme manager the answer is false, so callers use their light-theme values.
bool IsDarkTheme() {
    return GlobalThemeManager && GlobalThemeManager->GetDarkTheme();
}

void FillRoundRect(vcl::TCanvas& Canvas, const vcl::TRect& Rect, int Radius, TColor Color) {
    auto brush = MakeGPBrush(MakeGPColor(Color, 255));
    GDIRoundRect(Canvas, FXRoundRect(Rect, Radius), brush.get(), nullptr);
}

} // namespace

// The list gets its change handler only after the sample items are in, because ItemsChanged leads
// to RecalculateLayout, which needs FAnim. SetBounds comes last for the same reason: a layout
// finds the list and the animation in place.
FXSelector::FXSelector(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FAutoFocusLine = true;
    FBufferedComponent = true;
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FItems =
        std::make_unique<vcl::TStringList>(std::initializer_list<std::string>{"Item1", "Item2", "Item3"});
    FItems->OnChange = [this](vcl::TObject*) { ItemsChanged(); };
    FSelectedItem = 0;
    FAnim = vcl::Create<FXIntAnim>(this);
    FAnim->SetDuration(0.4f);
    FAnim->SetKind(FXAnimationKind::ReverseExpo);
    FAnim->SetLatencyAdjustments(true);
    FAnim->SetLatencyCanSkipSteps(true);
    FAnim->SetOnStep([this](vcl::TObject*, int, int) { AnimationStep(); });
    SetBounds(Left(), Top(), 250, 30);
}

FXSelector::~FXSelector() {
    Destroying();
    // The animation goes first: no step may reach a control that is half gone.
    FAnim->SetOnStep(nullptr);
    vcl::Free(FAnim);
    FAnim = nullptr;
}

const vcl::TClassInfo& FXSelector::ClassInfo() const {
    using C = FXSelector;
    using namespace vcl::props;
    // Built once, on the first call, and shared by all instances.
    static const vcl::TClassInfo info{
        "FXSelector",
        &FXWindowsControl::ClassInfo(),
        {Boolean("Animation", &C::Animation, &C::SetAnimation, true),
         Object<C, FXCompleteColorSets>("CustomColors", "FXCompleteColorSets", &C::CustomColors,
                                        &C::SetCustomColors),
         Set("FocusFlags", "FXFocusFlags", {"CatchTab", "CatchLeft", "CatchUp", "CatchRight", "CatchDown"},
             &FXWindowsControl::FocusFlags, &FXWindowsControl::SetFocusFlags, FXFocusFlags{}),
         Listed("Font", "TFont"),
         Object<C, vcl::TStringList>("Items", "TStringList", &C::Items, &C::SetItems), Event("OnChange"),
         Event("OnChangeValue"),
         Object<FXWindowsControl, FXSideValues>("PaddingFill", "FXSideValues", &FXWindowsControl::PaddingFill,
                                                &FXWindowsControl::SetPaddingFill),
         Integer("SelectedItem", &C::SelectedItem, &C::SetSelectedItem, std::nullopt)}};
    return info;
}

// ---- selection ----

int FXSelector::ItemLeft(int Index) const {
    // Besides -1 for no selection, this catches an index that the list already has but the last
    // layout did not.
    if (Index < 0 || Index >= int(FItemRects.size()))
        return -1;
    return FItemRects[size_t(Index)].Left;
}

// During a slide the rectangle can straddle two segments: with a width of 80 and a position of 120
// it covers 120 to 200, parts of the segments at 80 and 160.
vcl::TRect FXSelector::IndicatorRect() const {
    if (FDrawPosition == -1)
        return vcl::TRect{};
    return vcl::Rect(FDrawPosition, FMainRect.Top, FDrawPosition + FItemWidth, FMainRect.Bottom);
}

void FXSelector::SetSelectedItem(int Value) {
    if (Value == FSelectedItem || Value < -1)
        return;
    if (!IsReading() && Value >= FItems->Count())
        return;
    const int old = FSelectedItem;
    // Stored before the event below, so a handler that reads SelectedItem gets the new value,
    // although the indicator may still be on its way.
    FSelectedItem = Value;
    if (!IsReading()) {
        const int target = ItemLeft(Value);
        // Without a layout (or a shown indicator) there is nothing to slide from or to.
        if (!FAnimation || Value == -1 || old == -1 || IsDesigning() || target == -1 || FDrawPosition == -1) {
            FAnim->Stop();
            // For a value of -1 the target is -1 as well, which hides the indicator.
            FDrawPosition = target;
        } else {
            FAnim->Stop();
            // Starts from where the indicator is drawn now, not from the old item, so a change in
            // mid-slide continues without a jump.
            FAnim->SetStartValue(FDrawPosition);
            FAnim->SetEndValue(target);
            FAnim->Start();
        }
        if (OnChangeValue)
            OnChangeValue(this);
    }
    RedrawIfReady();
}

// A null list empties the items. A repeated ItemsChanged does no harm: the selection is in range
// by then and only the layout runs again.
void FXSelector::SetItems(vcl::TStringList* Value) {
    if (Value)
        FItems->Assign(Value);
    else
        FItems->Clear();
    ItemsChanged();
}

void FXSelector::ItemsChanged() {
    // A list that shrank below the selection selects its last item (none when it is empty). A
    // form stores the selection before the items, so reading keeps it as written.
    if (!IsReading() && FSelectedItem >= FItems->Count()) {
        // The segments first: the indicator's new place comes from them.
        RecalculateLayout();
        // With item 4 selected and three items left, the layout finds no rectangle for 4 and sets
        // FDrawPosition to -1, so this call selects item 2 by a jump instead of a slide. It raises
        // OnChangeValue but not OnChange.
        SetSelectedItem(FItems->Count() - 1);
    }
    RelayoutAndRedrawIfReady();
}

void FXSelector::AnimationStep() {
    if (IsDestroyingOrOrphan())
        return;
    FDrawPosition = FAnim->CurrentValue();
    RedrawIfReady();
}

// At the first item, or with nothing selected, the selection stays as it is and only OnChange
// runs.
void FXSelector::SelectPrevious() {
    if (FSelectedItem > 0)
        SetSelectedItem(FSelectedItem - 1);
    if (OnChange)
        OnChange(this);
}

void FXSelector::SelectNext() {
    // The setter ignores the value equal to the count.
    if (FSelectedItem < FItems->Count())
        SetSelectedItem(FSelectedItem + 1);
    // Runs at the last item too, where the selection did not move. From no selection (-1) the step
    // above leads to item 0.
    if (OnChange)
        OnChange(this);
}

// ---- input ----

void FXSelector::FilterKeyDown(bool& Allow, uint16_t Key, vcl::TShiftState Shift) {
    // The base class goes first, so the false set below for the two arrow keys is the final
    // answer.
    FXWindowsControl::FilterKeyDown(Allow, Key, Shift);
    if (Key == vcl::VK_LEFT) {
        SelectPrevious();
        Allow = false;
    } else if (Key == vcl::VK_RIGHT) {
        SelectNext();
        Allow = false;
    }
}

void FXSelector::KeyPress(std::string& Key) {
    FXWindowsControl::KeyPress(Key);
    // On many keyboards plus is the shifted equals key, so both step forward without the need for
    // Shift.
    if (Key == "+" || Key == "=")
        SelectNext();
    else if (Key == "-")
        SelectPrevious();
}

int FXSelector::ItemAt(int X, int Y) const {
    for (size_t i = 0; i < FItemRects.size(); ++i)
        if (FItemRects[i].Contains(vcl::TPoint{X, Y}))
            return int(i);
    return -1;
}

void FXSelector::MouseMove(vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseMove(Shift, X, Y);
    const int hover = ItemAt(X, Y);
    // Redraws only when the pointer crosses into another segment, not on every mouse move.
    if (hover != FHoverOver) {
        FHoverOver = hover;
        Redraw();
    }
}

void FXSelector::InteractionChanged() {
    FXWindowsControl::InteractionChanged();
    if (InteractionState() == FXControlState::None)
        FHoverOver = -1;
    // Needed on every state change, since the indicator's shade depends on the state when the
    // selected item is hovered.
    Redraw();
}

void FXSelector::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
    // The release acts on the item under it, whatever item the last move left hovered.
    FHoverOver = ItemAt(X, Y);
    // A release outside the segments or on the selected one changes nothing and raises no event.
    if (FHoverOver != -1 && FHoverOver != FSelectedItem) {
        SetSelectedItem(FHoverOver);
        if (OnChange)
            OnChange(this);
        Redraw();
    }
}

// ---- layout, colours, painting ----

void FXSelector::RecalculateLayout() {
    FDrawRect = GetClientRect();
    FMainRect = GetContentRect();
    // The width is rounded down: 250 pixels for 3 items give 83 each, and the last pixel column
    // belongs to no segment, so ItemAt returns -1 there.
    const int count = FItems->Count();
    // No items: no segments and no indicator.
    FItemWidth = count > 0 ? int(std::trunc(double(FMainRect.Width()) / count)) : 0;
    FItemRects.clear();
    for (int i = 0; i < count; ++i)
        FItemRects.push_back(vcl::Rect(FMainRect.Left + i * FItemWidth, FMainRect.Top,
                                       FMainRect.Left + (i + 1) * FItemWidth, FMainRect.Bottom));
    // A slide towards the old layout would end in the wrong place.
    FAnim->Stop();
    FDrawPosition = ItemLeft(FSelectedItem);
}

void FXSelector::RefreshColors() {
    // Loading the theme's set again keeps the shift of the interior below from adding up over
    // repeated calls.
    if (GlobalThemeManager)
        GlobalThemeManager->LoadColorSet(FDrawColors);
    TColor accent = DisabledColor;
    // A disabled control keeps the theme's plain colours, even when custom colours are enabled,
    // and its accent stays grey.
    if (Enabled()) {
        if (FCustomColors->GetEnabled())
            FDrawColors.LoadFrom(*FCustomColors, IsDarkTheme());
        else
            FDrawColors.SetBackGroundInterior(
                ShiftColorChannels(FDrawColors.GetBackGroundInterior(), IsDarkTheme() ? 20 : -20));
        accent = FDrawColors.GetAccent();
    }
    FItemAccentColors.LoadColors(accent, ShiftColorChannels(accent, 25), ShiftColorChannels(accent, -25));
}

// The focus rectangle follows the indicator, also during a slide.
void FXSelector::ComputeFocusRect() {
    if (FDrawPosition == -1)
        FXWindowsControl::ComputeFocusRect();
    else
        FFocusRect = IndicatorRect();
}

void FXSelector::ApplyScale(float Scaling) {
    // An interim value until the next RecalculateLayout derives the width from the content area
    // again.
    FItemWidth = int(std::nearbyint(FItemWidth * double(Scaling)));
    FXWindowsControl::ApplyScale(Scaling);
}

void FXSelector::PaintContent() {
    SetColor(FDrawColors.GetBackGround());
    PaintBackground(false);
    vcl::TCanvas& canvas = Buffer();

    const TColor interior = FDrawColors.GetBackGroundInterior();
    FillRoundRect(canvas, FDrawRect, std::min(FItemWidth, FDrawRect.Height()), interior);
    // The smaller side limits the radius, so narrow segments do not get corners meant for the full
    // height.
    const int radius = std::min(FItemWidth, FMainRect.Height());
    // The hovered index may come from an earlier layout with more segments, hence the upper bound.
    if (FHoverOver >= 0 && FHoverOver < int(FItemRects.size()))
        FillRoundRect(canvas, FItemRects[size_t(FHoverOver)], radius, ShiftColorChannels(interior, 10));
    if (FDrawPosition != -1) {
        // The state's shade shows only while the pointer is on the selected segment; hovering
        // another one leaves the indicator in its normal accent.
        const TColor color = FHoverOver == FSelectedItem ? FItemAccentColors.GetColor(InteractionState())
                                                         : FItemAccentColors.GetNone();
        FillRoundRect(canvas, IndicatorRect(), radius, color);
    }

    // A clear brush keeps the text from painting a box over the shapes beneath it.
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.Font().Assign(TextFont());
    canvas.Font().SetColor(FDrawColors.GetForeGround());
    // Checks both counts because the rectangles date from the last layout and the list may have
    // changed since.
    for (size_t i = 0; i < FItemRects.size() && int(i) < FItems->Count(); ++i)
        DrawTextInRect(canvas, FItemRects[i], FItems->Strings(int(i)),
                       FXTextFlags{FXTextFlag::VerticalCenter, FXTextFlag::Center});

    FXWindowsControl::PaintContent();
}

} // namespace Lumo
