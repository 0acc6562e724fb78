#pragma once
// Saving a file whole (WriteFileAtomically in Files.h): the temporary file it writes first, and the
// clean-up of the temporaries that a killed save left behind.

#include <chrono>
#include <string>
#include <string_view>

namespace rtl {

// Unnamed: an unnamed file in the target's folder that gets a hidden name only for the moment
// before the rename, where the file system offers it; else (and always with Named) a hidden named
// file ".<name>.XXXXXX" beside the target from the start.
enum class TSaveTemporary { Unnamed, Named };

void WriteFileAtomically(const std::string& path, std::string_view bytes, TSaveTemporary temporary);

// A temporary that was left this long ago without a save holding it is one a killed save left.
constexpr std::chrono::seconds StaleSaveTemporaryAge{10 * 60};

// Removes the temporaries of path's saves that killed saves left: only names of our pattern, only
// regular files of this user unchanged for at least minimumAge, and only when no save holds them
// (a save keeps its temporary locked). Every save does this first. Returns how many went.
int RemoveStaleSaveTemporaries(const std::string& path, std::chrono::seconds minimumAge);

} // namespace rtl
