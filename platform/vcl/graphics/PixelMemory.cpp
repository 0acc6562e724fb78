#include "platform/vcl/graphics/PixelMemory.h"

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

} // namespace vcl
