/*
 * Runs a theme change through a tree of owned components: each one restyles itself first, then
 * hands the call to the themed components it owns, which do the same.
 */
#include "design/core/Lumo.Components.h"

#include "platform/vcl/TypInfo.h"

#include <algorithm>

namespace Lumo {

const vcl::TClassInfo& FXComponent::ClassInfo() const {
    static const vcl::TClassInfo info{"FXComponent", &vcl::TComponent::ClassInfo(), {}};
    return info;
}

void FXComponent::UpdateTheme(bool UpdateChildren) {
    ApplyTheme();
    if (!UpdateChildren)
        return;
    // A child's theme change may free a sibling: only components still owned are called.
    for (vcl::TComponent* child : GetChildComponents()) {
        // Read again for each child: the loop walks a copy, whose pointers are only compared until
        // found here.
        const auto& owned = ComponentList();
        if (std::find(owned.begin(), owned.end(), child) == owned.end())
            continue;
        if (auto* themed = dynamic_cast<IFXComponent*>(child))
            themed->UpdateTheme(UpdateChildren);
    }
}

std::vector<vcl::TComponent*> FXComponent::GetChildComponents() const {
    return ComponentList();
}

} // namespace Lumo
