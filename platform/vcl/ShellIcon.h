#pragma once
// The icon the desktop shows for a program file: the icon of the desktop entry (.desktop file in
// the data folders' "applications") whose Exec or TryExec names the file, else the icon theme's
// generic executable icon.

#include "platform/vcl/graphics/Icon.h"

#include <string>

namespace vcl {

// Fills icon (size × size pixels, or the picture's own size) and returns true; false, with icon
// unchanged, when the file does not exist or no icon can be found or read. Never raises.
bool ExtractAssociatedIcon(const std::string& fileName, TIcon& icon, int size = 32);

} // namespace vcl
