#include "platform/vcl/backend/SharedPicture.h"

#include "platform/vcl/graphics/PixelMemory.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <memory>

// Xlib's own header, for sending without reading; it defines min and max, which C++ headers
// included after it would take.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace vcl::backend {

namespace {

struct TSharedPixels {
    Display* Connection = nullptr;
    XShmSegmentInfo Segment{};
};

const cairo_user_data_key_t SharedPixelsKey{};

// Whether the display's server attaches this program's segments, learnt with the first one.
// Pictures are made on the main thread.
struct TSharing {
    Display* Connection = nullptr;
    bool Known = false, Works = false;
};

TSharing& Sharing() {
    static TSharing sharing;
    return sharing;
}

// The server detaches the segment after what it was asked before (the frames still to be read);
// the segment was marked for removal when it was made and goes when both have let it go.
void Release(void* data) {
    auto* pixels = static_cast<TSharedPixels*>(data);
    XShmDetach(pixels->Connection, &pixels->Segment);
    XFlush(pixels->Connection);
    shmdt(pixels->Segment.shmaddr);
    delete pixels;
}

} // namespace

cairo_surface_t* CreateSharedPicture(GdkDisplay* display, int width, int height, bool present) {
    if (!display || !GDK_IS_X11_DISPLAY(display) || width <= 0 || height <= 0)
        return nullptr;
    Display* connection = GDK_DISPLAY_XDISPLAY(display);
    TSharing& sharing = Sharing();
    if (sharing.Connection != connection)
        sharing = {connection, false, false};
    if (sharing.Known && !sharing.Works)
        return nullptr;
    if (!sharing.Known && !XShmQueryExtension(connection)) {
        sharing.Known = true;
        return nullptr;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const size_t size = size_t(stride) * size_t(height);
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* address = shmat(id, nullptr, 0);
    auto pixels = std::make_unique<TSharedPixels>();
    pixels->Connection = connection;
    pixels->Segment.shmid = id;
    pixels->Segment.shmaddr = static_cast<char*>(address);
    pixels->Segment.readOnly = True;
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    // Waited for: the server cannot attach a segment already marked for removal, and one on another
    // machine refuses to attach at all.
    gdk_x11_display_error_trap_push(display);
    XShmAttach(connection, &pixels->Segment);
    XSync(connection, False);
    const bool attached = gdk_x11_display_error_trap_pop(display) == 0;
    shmctl(id, IPC_RMID, nullptr);
    if (!sharing.Known) {
        sharing.Works = attached;
        sharing.Known = true;
    }
    if (!attached) {
        shmdt(address);
        return nullptr;
    }
    if (present)
        PrefaultForWriting(address, size);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(address), CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_set_user_data(surface, &SharedPixelsKey, pixels.get(), Release) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        Release(pixels.release());
        return nullptr;
    }
    pixels.release();
    return surface;
}

bool PutSharedPicture(Display* display, unsigned long drawable, GC gc, cairo_surface_t* picture,
                      XImage& image, const TRect& part, TPoint to) {
    auto* pixels = static_cast<TSharedPixels*>(cairo_surface_get_user_data(picture, &SharedPixelsKey));
    if (!pixels || pixels->Connection != display || image.data != pixels->Segment.shmaddr)
        return false;
    image.obdata = reinterpret_cast<char*>(&pixels->Segment);
    return XShmPutImage(display, drawable, gc, &image, part.Left, part.Top, to.X, to.Y,
                        static_cast<unsigned>(part.Width()), static_cast<unsigned>(part.Height()), False);
}

void SendRequests(Display* display) {
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
}

} // namespace vcl::backend
