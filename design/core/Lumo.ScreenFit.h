#pragma once
// Keeping popups (hints, tool tips, menus, popup forms) on the screen: the work area of the monitor
// a rectangle belongs to, and the rectangle moved inside it.

#include "platform/vcl/graphics/Graphics.h"

namespace Lumo {

// The work area of the monitor that holds Rect's top-left corner (where a popup was asked for),
// else of the one that holds most of Rect; an empty rectangle without a screen.
vcl::TRect WorkAreaOf(const vcl::TRect& Rect);
// Rect moved by as little as needed to lie inside Area; one larger than Area keeps its top-left
// corner at Area's. An empty Area leaves Rect as it is.
vcl::TRect FitInto(vcl::TRect Rect, const vcl::TRect& Area);
// Rect fitted into the work area of its monitor.
vcl::TRect FitToWorkArea(const vcl::TRect& Rect);

} // namespace Lumo
