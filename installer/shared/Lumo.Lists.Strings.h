#pragma once
// A list of strings shown as the items of the design system's linear draw list: one item per
// string, each drawn as its text on one line. The wizards' process pages list the programs that
// must be closed in it.

#include "design/controls/Lumo.Lists.Linear.h"
#include "platform/vcl/StringList.h"

#include <memory>

namespace Lumo {

class FXLinearStringsList : public FXCustomLinearDrawList {
public:
    explicit FXLinearStringsList(vcl::TComponent* AOwner);
    const vcl::TClassInfo& ClassInfo() const override;

    // The strings; the item count follows every change. Setting assigns a copy.
    vcl::TStringList* Items() const { return FStrings.get(); }
    void SetItems(vcl::TStringList* Value);
    // The inner margins of an item's text; a change redraws.
    FXSideValues* ItemMargins() const { return FItemMargins.get(); }
    void SetItemMargins(FXSideValues* Value) { FItemMargins->Assign(Value); }

    // Where an item's text is drawn in its rectangle ItemRect, and how: on one line, shortened with
    // an ellipsis when it is wider.
    vcl::TRect ItemTextRect(const vcl::TRect& ItemRect) const;
    static FXTextFlags ItemTextFlags();

    using FXDrawList::OnBeforeDrawItem;
    using FXDrawList::OnDrawItem;

protected:
    void DrawItem(int Index, const vcl::TRect& ARect, vcl::TCanvas& Canvas) override;

private:
    void StringsChanged();

    std::unique_ptr<vcl::TStringList> FStrings;
    std::unique_ptr<FXSideValues> FItemMargins;
};

} // namespace Lumo
