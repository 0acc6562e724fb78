#pragma once
// The two theme interfaces that tie forms, controls, components and colour sets together. An object
// supports one when it derives from it (ask with dynamic_cast); the component tree owns the
// objects, so the interfaces carry no reference count.

#include "platform/vcl/graphics/Graphics.h"

#include <string_view>

namespace Lumo {

// Something that re-themes itself: the theme manager calls it on every open form, a colour set
// on its owner after a change. With UpdateChildren it passes the call on to what it contains.
class IFXComponent {
public:
    static constexpr std::string_view IID = "{A3FFB2B1-05D3-4758-80A6-8BC97C0D9392}";
    virtual void UpdateTheme(bool UpdateChildren) = 0;

protected:
    ~IFXComponent() = default;
};

// A themed control as its children see it.
class IFXControl {
public:
    static constexpr std::string_view IID = "{5098EF5C-0451-490D-A0B2-24C414F21A24}";
    // Whether the control hosts child controls.
    virtual bool IsContainer() = 0;
    // The colour a child paints behind itself.
    virtual vcl::TColor Background() = 0;
    // Repaints now.
    virtual void Redraw() = 0;

protected:
    ~IFXControl() = default;
};

} // namespace Lumo
