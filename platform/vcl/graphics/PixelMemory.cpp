#include "platform/vcl/graphics/PixelMemory.h"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vcl {

void PrefaultForWriting(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    constexpr size_t Worthwhile = 64 * 1024; // smaller blocks mostly reuse present pages
    if (!data || size < Worthwhile)
        return;
    const uintptr_t start = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

cairo_surface_t* CreatePictureSurface(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    PrefaultForWriting(cairo_image_surface_get_data(surface),
                       size_t(cairo_image_surface_get_stride(surface)) * size_t(height > 0 ? height : 0));
    return surface;
}

} // namespace vcl
