#include "platform/vcl/graphics/PixelMemory.h"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vcl {

void PrefaultForWriting(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    constexpr size_t Worthwhile = 8 * 1024; // a block of a page or two mostly reuses present pages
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

namespace {

// Blocks from this size up are mapped apart. The C library maps such blocks too, at first, but
// after the first is freed it serves blocks up to that size from the heap, which keeps freed memory.
constexpr size_t MappedApart = 128 * 1024;

struct TMappedPixels {
    void* Data;
    size_t Size;
};

const cairo_user_data_key_t MappedPixelsKey{};

cairo_surface_t* CreateMappedSurface(int width, int height, int stride, size_t size, bool present) {
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    if (present)
        PrefaultForWriting(data, size);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, width, height, stride);
    auto* mapping = new TMappedPixels{data, size};
    const auto unmap = [](void* p) {
        auto* m = static_cast<TMappedPixels*>(p);
        munmap(m->Data, m->Size);
        delete m;
    };
    if (cairo_surface_set_user_data(surface, &MappedPixelsKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        unmap(mapping);
        return nullptr;
    }
    return surface;
}

} // namespace

cairo_surface_t* CreatePictureSurface(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    PrefaultForWriting(cairo_image_surface_get_data(surface),
                       size_t(cairo_image_surface_get_stride(surface)) * size_t(height > 0 ? height : 0));
    return surface;
}

cairo_surface_t* CreateReturnablePictureSurface(int width, int height, bool present) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const size_t size = width > 0 && height > 0 && stride > 0 ? size_t(stride) * size_t(height) : 0;
    if (size >= MappedApart)
        if (cairo_surface_t* surface = CreateMappedSurface(width, height, stride, size, present))
            return surface;
    return CreatePictureSurface(width, height);
}

} // namespace vcl
