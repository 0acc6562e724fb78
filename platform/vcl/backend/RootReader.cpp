#include "platform/vcl/backend/RootReader.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>

namespace vcl::backend {

namespace {

// The segment of the last reads, on the display it is attached to. Reads run on the main thread.
struct TRootReader {
    Display* Connection = nullptr;
    XShmSegmentInfo Segment{};
    size_t Capacity = 0;
    bool Unavailable = false; // the server cannot share memory with this program
};

TRootReader& Reader() {
    static TRootReader reader;
    return reader;
}

// Detaches this program from the segment; the server lets it go when it detaches or disconnects.
// The segment was marked for removal as soon as both had attached, so nothing stays behind.
void DropSegment(TRootReader& reader, bool detachServer) {
    if (!reader.Capacity)
        return;
    if (detachServer) {
        XShmDetach(reader.Connection, &reader.Segment);
        XSync(reader.Connection, False);
    }
    shmdt(reader.Segment.shmaddr);
    reader.Segment = {};
    reader.Capacity = 0;
}

// A segment of at least Bytes attached on both sides; false when the server cannot attach one.
bool Reserve(TRootReader& reader, GdkDisplay* display, size_t bytes) {
    Display* connection = GDK_DISPLAY_XDISPLAY(display);
    if (reader.Connection != connection) {
        // Another display: the old one's server side went with its connection.
        DropSegment(reader, false);
        reader.Connection = connection;
        reader.Unavailable = !XShmQueryExtension(connection);
    }
    if (reader.Unavailable)
        return false;
    if (bytes <= reader.Capacity)
        return true;
    DropSegment(reader, true);
    constexpr size_t Granule = 64 * 1024;
    bytes = (bytes + Granule - 1) / Granule * Granule;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        reader.Unavailable = true;
        return false;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        reader.Unavailable = true;
        return false;
    }
    reader.Segment.shmid = id;
    reader.Segment.shmaddr = static_cast<char*>(address);
    reader.Segment.readOnly = False;
    // A server on another machine refuses to attach.
    gdk_x11_display_error_trap_push(display);
    XShmAttach(connection, &reader.Segment);
    XSync(connection, False);
    const bool refused = gdk_x11_display_error_trap_pop(display) != 0;
    shmctl(id, IPC_RMID, nullptr);
    if (refused) {
        shmdt(address);
        reader.Segment = {};
        reader.Unavailable = true;
        return false;
    }
    reader.Capacity = bytes;
    return true;
}

// Reads part of the root window into the segment; nullptr on failure. The caller destroys the image
// after setting its data to nullptr (the data is the segment's).
XImage* ReadIntoSegment(TRootReader& reader, GdkDisplay* display, Visual* visual, int depth,
                        const TRect& part) {
    Display* connection = GDK_DISPLAY_XDISPLAY(display);
    XImage* image =
        XShmCreateImage(connection, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &reader.Segment,
                        static_cast<unsigned>(part.Width()), static_cast<unsigned>(part.Height()));
    if (!image)
        return nullptr;
    const size_t bytes = size_t(image->bytes_per_line) * size_t(image->height);
    if (image->bits_per_pixel != 32 || !Reserve(reader, display, bytes)) {
        XDestroyImage(image);
        return nullptr;
    }
    image->data = reader.Segment.shmaddr;
    gdk_x11_display_error_trap_push(display);
    const Bool read =
        XShmGetImage(connection, DefaultRootWindow(connection), image, part.Left, part.Top, AllPlanes);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0 || !read;
    if (failed) {
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

} // namespace

cairo_surface_t* ReadRootArea(GdkDisplay* display, const TRect& area) {
    if (!display || !GDK_IS_X11_DISPLAY(display) || area.IsEmpty())
        return nullptr;
    Display* connection = GDK_DISPLAY_XDISPLAY(display);
    Screen* screen = DefaultScreenOfDisplay(connection);
    const TRect part = IntersectRect(area, TRect(0, 0, WidthOfScreen(screen), HeightOfScreen(screen)));
    Visual* visual = DefaultVisualOfScreen(screen);
    const int depth = DefaultDepthOfScreen(screen);
    if (part.IsEmpty() || (depth != 24 && depth != 32) || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return nullptr;
    TRootReader& reader = Reader();
    XImage* image = ReadIntoSegment(reader, display, visual, depth, part);
    if (!image && reader.Capacity) {
        // A segment the server no longer knows (its connection was replaced): once more with a new one.
        DropSegment(reader, false);
        image = ReadIntoSegment(reader, display, visual, depth, part);
    }
    if (!image)
        return nullptr;
    cairo_surface_t* result = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.Width(), area.Height());
    if (cairo_surface_status(result) == CAIRO_STATUS_SUCCESS) {
        uint8_t* data = cairo_image_surface_get_data(result);
        const size_t stride = size_t(cairo_image_surface_get_stride(result));
        for (int y = 0; y < area.Height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
            std::fill(row, row + area.Width(), 0xFF000000u);
        }
        for (int y = 0; y < part.Height(); ++y) {
            const auto* source =
                reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y + part.Top - area.Top) * stride) +
                        (part.Left - area.Left);
            for (int x = 0; x < part.Width(); ++x)
                row[x] = source[x] | 0xFF000000u;
        }
        cairo_surface_mark_dirty(result);
    } else {
        cairo_surface_destroy(result);
        result = nullptr;
    }
    image->data = nullptr;
    XDestroyImage(image);
    return result;
}

} // namespace vcl::backend
