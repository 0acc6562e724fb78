#pragma once
// The platform's plain modal message box: a text, a caption and an OK button, at the default
// position, outside the design system's themed dialogs.

#include <cstdint>
#include <string>

namespace vcl {

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_YESNO = 0x00000004;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr uint32_t MB_ICONWARNING = 0x00000030;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box and returns the button that closed it (IDOK; IDYES or IDNO with MB_YESNO). On the main thread
// it is modal (the GTK backend runs a message dialog; the offscreen backend records it and returns at once).
// From another thread the box is handed to the main thread and the caller does not wait for it.
int MessageBox(const std::string& text, const std::string& caption = "", uint32_t type = MB_OK);

constexpr uint32_t MB_ICONHAND = MB_ICONERROR;
// Plays the desktop's alert sound (main thread; from another thread it is handed over).
void MessageBeep(uint32_t type);

} // namespace vcl
