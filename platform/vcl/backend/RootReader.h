#pragma once

// Reads areas of the X screen through a shared memory segment that is kept between reads: one
// small request, and the pixels never pass through the connection, which on a busy machine costs
// a scheduling round for every few kilobytes.

#include "platform/vcl/graphics/Graphics.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _GdkDisplay GdkDisplay;

namespace vcl::backend {

// The pixels of an area of the display's root window as a new opaque ARGB32 surface of the area's
// size; what lies beyond the screen is black. nullptr when the server shares no memory with this
// program (a display on another machine), its pixels are not 24-bit RGB, or the area misses the
// screen: the caller then reads another way.
cairo_surface_t* ReadRootArea(GdkDisplay* display, const TRect& area);

} // namespace vcl::backend
