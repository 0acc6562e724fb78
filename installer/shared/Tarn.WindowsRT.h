#pragma once
// The process's application user-model identifier and the running program file.

#include <string>

namespace Tarn {

// The identifier set for the process; when none is set, the running program file's name.
std::string GetProcessAppUserModelID();
// Sets the process's identifier; false when the platform does not take it.
bool SetProcessAppUserModelID(const std::string& id);
// The full path of the running program file.
std::string GetRunningProgramFile();

} // namespace Tarn
