/*
 * Walks a component tree depth first and replaces string properties that are whole references by
 * their texts. Each call handles one component, then recurses with the same manager into owned
 * components and child controls.
 */
#include "utility/Tarn.Languages.AppLocalizations.Objects.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/TypInfo.h"

namespace Tarn {

void ApplyLanguageToComponent(vcl::TComponent* Component, TLanguageManagerClass& Manager, bool Recursive) {
    if (!Component)
        return;

    for (const vcl::TPropInfo* info : vcl::GetPropList(*Component, vcl::TTypeKinds{vcl::tkString})) {
        if (!info->SetStr || !info->GetStr)
            continue;
        std::string value = info->GetStr(*Component);
        if (Manager.ParseStrInplace(value))
            info->SetStr(*Component, value);
    }

    if (!Recursive)
        return;
    // By index: a setter may change the lists, and a stale iterator must not be followed.
    for (int i = 0; i < Component->ComponentCount(); ++i)
        ApplyLanguageToComponent(Component->Components(i), Manager, true);
    // A control that is both owned and a child is visited twice; the second visit changes only
    // values that are still references.
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Component))
        for (int i = 0; i < windowed->ControlCount(); ++i)
            ApplyLanguageToComponent(windowed->Controls(i), Manager, true);
}

} // namespace Tarn
