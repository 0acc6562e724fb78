#pragma once
// The GTK 3 backend on X11: one GtkWindow per form, painted from the form's backing surface.

#include "platform/vcl/backend/WindowBackend.h"

#include <memory>

namespace vcl::backend {

// The GTK backend when a display can be opened (GDK's X11 backend is forced), else nullptr.
std::unique_ptr<TWindowBackend> CreateGtkBackend();

// Maps a GDK key value to a virtual key code (0 when it has none).
uint16_t KeyValToVirtualKey(unsigned keyval);

} // namespace vcl::backend
