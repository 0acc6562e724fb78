#pragma once
// Starting a file or program through the shell, and the program's own folder.

#include <string>

namespace Tarn {

// Starts fileName with the verb "runas" when elevated, else "open". True when the start succeeded;
// callers may ignore it.
bool ShellRun(const std::string& fileName, bool show = true, const std::string& parameters = "",
              bool elevated = false, const std::string& directory = "");

// The folder of the program file, without a trailing delimiter.
std::string GetApplicationFolder();

} // namespace Tarn
