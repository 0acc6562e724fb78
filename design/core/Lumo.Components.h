#pragma once
// The base of the design system's non-visual components: re-themes itself and passes a theme
// change on to the themed components it owns.

#include "design/core/Lumo.Linker.h"
#include "platform/vcl/Classes.h"

#include <vector>

namespace Lumo {

class FXComponent : public vcl::TComponent, public IFXComponent {
public:
    explicit FXComponent(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    // The component's own reaction to a theme change; the base does nothing.
    virtual void ApplyTheme() {}
    // ApplyTheme; with UpdateChildren then every owned themed component in owner order, with the
    // same UpdateChildren.
    void UpdateTheme(bool UpdateChildren) override;

    // The owned components in owner order.
    std::vector<vcl::TComponent*> GetChildComponents() const;

    // The platform's designing state (never set here).
    bool IsDesigning() const { return ComponentState().Contains(vcl::csDesigning); }
};

} // namespace Lumo
