/*
 * Creates picture surfaces of four sizes, checks their format, size and cleared pixels, then
 * destroys each and asks the kernel whether the memory of the large ones has left the process.
 */
#include "platform/vcl/graphics/PixelMemory.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

namespace {

// msync wants a page-aligned address, so the address is rounded down: with 4096-byte pages 0x12345
// becomes 0x12000. An unmapped page makes it fail with ENOMEM; other outcomes count as mapped.
bool IsMapped(const void* address) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(uintptr_t(address) & ~(page - 1));
    return msync(start, page, MS_ASYNC) == 0 || errno != ENOMEM;
}

} // namespace

TEST(PictureSurfaceTest, AReturnableOneIsClearedAndWholeAndALargeOneGivesItsMemoryBackWhenFreed) {
    // Once a large block is freed, the C library serves blocks up to its size from its heap,
    // which stays mapped when they are freed.
    {
        // 8 MiB is more than the largest picture below, 1032 x 830 x 4 = 3,426,240 bytes. volatile
        // keeps the write from being optimised away.
        auto block = std::make_unique<volatile uint8_t[]>(8 << 20);
        block[0] = 1;
    }
    struct Case {
        int Width, Height;
        bool Large;
    };
    for (const Case c :
         {Case{1, 1, false}, Case{40, 30, false}, Case{300, 300, true}, Case{1032, 830, true}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        cairo_surface_t* surface = vcl::CreateReturnablePictureSurface(c.Width, c.Height);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_format(surface), CAIRO_FORMAT_ARGB32);
        EXPECT_EQ(cairo_image_surface_get_width(surface), c.Width);
        EXPECT_EQ(cairo_image_surface_get_height(surface), c.Height);
        const int stride = cairo_image_surface_get_stride(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        ASSERT_NE(data, nullptr);
        const size_t size = size_t(stride) * size_t(c.Height);
        size_t set = 0;
        for (size_t i = 0; i < size; ++i)
            set += data[i] != 0;
        EXPECT_EQ(set, 0u) << "cleared";
        data[size - 1] = 0xFF; // the last row is the picture's too
        cairo_surface_destroy(surface);
        if (c.Large) {
            // After the destroy, data serves as an address and must not be read.
            EXPECT_FALSE(IsMapped(data + size / 2)) << "the memory went back to the system";
        }
    }
}
