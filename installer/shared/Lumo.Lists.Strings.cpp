/*
 * Keeps a string list and copies its count into the base list's item count, so that the base class
 * lays out and paints one item per string. An edit of the strings comes back through
 * StringsChanged, which recounts and lays out again, while a margin change only redraws. DrawItem
 * lets the base paint the item first and then puts the text on top.
 */
#include "installer/shared/Lumo.Lists.Strings.h"

#include "design/core/Lumo.Graphics.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"

namespace Lumo {

FXLinearStringsList::FXLinearStringsList(vcl::TComponent* AOwner) : FXCustomLinearDrawList(AOwner) {
    FStrings = std::make_unique<vcl::TStringList>();
    // Edits made straight on the list that Items() hands out also arrive here, so callers need not
    // report them.
    FStrings->OnChange = [this](vcl::TObject*) { StringsChanged(); };
    FItemMargins = std::make_unique<FXSideValues>(this);
    FItemMargins->OnChange = [this](vcl::TObject*) { RedrawIfReady(); };
    SetFullLine(true);
    SetItemHeight(40);
    StringsChanged();
}

const vcl::TClassInfo& FXLinearStringsList::ClassInfo() const {
    using C = FXLinearStringsList;
    using namespace vcl::props;
    static const vcl::TClassInfo info{
        "FXLinearStringsList",
        &FXCustomLinearDrawList::ClassInfo(),
        {Object<C, FXSideValues>("ItemMargins", "FXSideValues", &C::ItemMargins, &C::SetItemMargins),
         Object<C, vcl::TStringList>("Items", "TStringList", &C::Items, &C::SetItems)}};
    return info;
}

void FXLinearStringsList::SetItems(vcl::TStringList* Value) {
    if (Value != FStrings.get())
        FStrings->Assign(Value);
    // Setting the list to itself skips the copy but still recounts and redraws.
    StringsChanged();
}

void FXLinearStringsList::StringsChanged() {
    SetItemCount(FStrings->Count());
    RelayoutAndRedrawIfReady();
}

void FXLinearStringsList::DrawItem(int Index, const vcl::TRect& ARect, vcl::TCanvas& Canvas) {
    FXCustomLinearDrawList::DrawItem(Index, ARect, Canvas);
    // An index with no string behind it shows only what the base class painted.
    if (Index < 0 || Index >= FStrings->Count())
        return;
    Canvas.Font().Assign(TextFont());
    Canvas.Font().SetColor(DrawColors().GetForeGround());
    Canvas.Brush().SetStyle(vcl::bsClear);
    DrawTextInRect(Canvas, ItemTextRect(ARect), FStrings->Strings(Index), ItemTextFlags());
}

vcl::TRect FXLinearStringsList::ItemTextRect(const vcl::TRect& ItemRect) const {
    return FItemMargins->RectangleInflate(ItemRect);
}

FXTextFlags FXLinearStringsList::ItemTextFlags() {
    return {FXTextFlag::Left, FXTextFlag::VerticalCenter, FXTextFlag::TrimCutoff};
}

} // namespace Lumo
