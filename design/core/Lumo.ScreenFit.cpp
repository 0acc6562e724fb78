/*
 * Picks the monitor a rectangle belongs to and shifts the rectangle, without resizing it, into
 * that monitor's work area.
 */
#include "design/core/Lumo.ScreenFit.h"

#include "platform/vcl/Forms.h"

#include <algorithm>

namespace Lumo {

vcl::TRect WorkAreaOf(const vcl::TRect& Rect) {
    if (!vcl::Screen)
        return vcl::TRect{};
    for (int i = 0; i < vcl::Screen->MonitorCount(); ++i)
        if (vcl::Screen->Monitors(i)->BoundsRect().Contains(Rect.TopLeft()))
            return vcl::Screen->Monitors(i)->WorkareaRect();
    vcl::TMonitor* monitor = vcl::Screen->MonitorFromRect(Rect);
    return monitor ? monitor->WorkareaRect() : vcl::Screen->WorkAreaRect();
}

vcl::TRect FitInto(vcl::TRect Rect, const vcl::TRect& Area) {
    if (Area.IsEmpty())
        return Rect;
    // Right and bottom are corrected before left and top, so the top-left corner wins when both
    // cannot fit. In an area from 0 to 100, a span 90..120 moves to 70..100; a span 10..160 moves
    // to -50..100 and then back to 0..150.
    Rect.Offset(std::min(0, Area.Right - Rect.Right), std::min(0, Area.Bottom - Rect.Bottom));
    Rect.Offset(std::max(0, Area.Left - Rect.Left), std::max(0, Area.Top - Rect.Top));
    return Rect;
}

vcl::TRect FitToWorkArea(const vcl::TRect& Rect) {
    return FitInto(Rect, WorkAreaOf(Rect));
}

} // namespace Lumo
