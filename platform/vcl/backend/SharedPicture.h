#pragma once

// Window pictures in memory shared with the X server (MIT-SHM): a frame is sent as one small
// request and the server reads the pixels where they are, instead of the whole picture passing
// through the connection, which on a busy machine costs a scheduling round for every few hundred
// kilobytes (a main window's first frame is 3.4 MB).

#include "platform/vcl/graphics/Graphics.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _GdkDisplay GdkDisplay;
typedef struct _XDisplay Display;
typedef struct _XGC* GC;
typedef struct _XImage XImage;

namespace vcl::backend {

// A new premultiplied ARGB32 picture of the given size in a segment the display's server has
// attached, with its pages present when asked (as CreateReturnablePictureSurface makes them); the
// segment goes with the surface. nullptr when the server shares no memory with this program (a
// display on another machine), the size is empty, or no segment can be had: the caller then makes
// a picture of its own.
cairo_surface_t* CreateSharedPicture(GdkDisplay* display, int width, int height, bool present);

// Puts the part of a picture made by CreateSharedPicture on this display at to in the drawable;
// image describes the picture's pixels as the drawable has them. False for any other picture (the
// caller then sends the pixels).
bool PutSharedPicture(Display* display, unsigned long drawable, GC gc, cairo_surface_t* picture,
                      XImage& image, const TRect& part, TPoint to);

// Sends the requests made so far on the connection. XFlush also reads the connection for events,
// twice, at every call; a frame needs only the sending (GDK's event source reads the events).
void SendRequests(Display* display);

} // namespace vcl::backend
