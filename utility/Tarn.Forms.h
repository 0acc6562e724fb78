#pragma once
// The program's control under the mouse cursor.

namespace vcl {
class TWinControl;
}

namespace Tarn {

// The windowed control of the program under the mouse cursor, or nullptr when no window of the
// program lies there.
vcl::TWinControl* GetControlUnderCursor();

} // namespace Tarn
