#pragma once
// The console a program was started from: on Linux, the standard output the starting process
// handed down. Attaching keeps a private copy of it, so that a standard output that is closed and
// reused for another file later is never written to; detaching drops the copy.

#include <string_view>

namespace winapi {

// Attaches to the standard output as it is now. False when already attached or when the process
// has no standard output.
bool AttachConsole();
// Detaches; nothing happens when not attached.
void FreeConsole();
bool ConsoleAttached();

// Writes every byte of text to the attached console. False when not attached or when the write
// fails; a console whose reader has gone (a closed pipe) is such a failure, not a signal that ends
// the process. A console that stays full for a second fails too.
bool WriteConsole(std::string_view text);

} // namespace winapi
