/*
 * Finds the program's windowed control at the mouse's current position.
 */
#include "utility/Tarn.Forms.h"

#include "platform/vcl/Forms.h"

namespace Tarn {

vcl::TWinControl* GetControlUnderCursor() {
    return vcl::WindowFromPoint(vcl::Mouse.CursorPos());
}

} // namespace Tarn
