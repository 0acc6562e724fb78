#pragma once
// Memory for pictures.

#include <cstddef>

typedef struct _cairo_surface cairo_surface_t;

namespace vcl {

// Makes the pages of a freshly allocated block present in one call, instead of one page fault
// each as they are first written: a picture is written whole right after it is made, and where
// page faults are dear (virtual machines) that halves the cost of a window-sized picture. Only
// whole pages inside the block are touched; without kernel support nothing happens.
void PrefaultForWriting(void* data, size_t size);

// A new premultiplied ARGB32 image surface, cleared, with its pages present: for pictures that are
// written whole right away.
cairo_surface_t* CreatePictureSurface(int width, int height);

// The same for a picture that is freed while the program runs on (a window's picture, let go while
// the window is idle): a large one is mapped apart from the heap, so that freeing it gives its
// memory back to the system. Pictures made and freed over and over (overlays) are better served by
// the heap, which recycles their pages. Without present, a mapped picture's pages come as they are
// first written: one that is written only in parts holds memory for those parts alone.
cairo_surface_t* CreateReturnablePictureSurface(int width, int height, bool present = true);

} // namespace vcl
