#pragma once
// Environment variables with the Windows names the programs use, mapped onto the Linux folders
// (docs/ARCHITECTURE.md, "The desktop platform on Linux"). Real environment variables win; names
// compare without case.

#include <optional>
#include <string>

namespace winapi {

// APPDATA, LOCALAPPDATA, TEMP, TMP, USERPROFILE, PUBLIC, PROGRAMFILES, PROGRAMDATA, SYSTEMROOT,
// SYSTEMDRIVE and USERNAME answer from the mapping when the environment does not hold them.
std::optional<std::string> GetEnvironmentVariable(const std::string& name);

// Replaces every %NAME% whose variable is defined and not empty; other text stays as it is.
std::string ExpandEnvironmentStrings(const std::string& text);

enum class TSpecialFolder { Desktop, Programs, StartMenu, CommonPrograms, CommonDesktop, ProgramData };
// The folder, without a trailing delimiter; empty when there is none (CommonDesktop).
std::string GetSpecialFolderPath(TSpecialFolder folder);

} // namespace winapi
