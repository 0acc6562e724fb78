#pragma once
// The explicit application user-model identifier of the process: the name the desktop groups the
// process's windows and notifications under. Kept for the life of the process.

#include <optional>
#include <string>

namespace winapi {

// False, with nothing changed, for an identifier holding a NUL character.
bool SetCurrentProcessExplicitAppUserModelID(const std::string& id);
// The identifier set for the process; nothing when none has been set.
std::optional<std::string> GetCurrentProcessExplicitAppUserModelID();

} // namespace winapi
