#pragma once
// Memory for pictures.

#include <cstddef>

namespace vcl {

// Makes the pages of a freshly allocated block present in one call, instead of one page fault
// each as they are first written: a picture is written whole right after it is made, and where
// page faults are dear (virtual machines) that halves the cost of a window-sized picture. Only
// whole pages inside the block are touched; without kernel support nothing happens.
void PrefaultForWriting(void* data, size_t size);

} // namespace vcl
