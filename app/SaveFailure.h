#pragma once
// Telling the player why a file could not be saved, in the running language. The write's own error
// is the platform's English text; the cause is found again from the place the file goes to.

#include "utility/Tarn.Files.h"

#include <string>

namespace Quellora {

// The cause of a failed write of path, as a sentence of the "DIALOGS" page: a missing folder that
// cannot be made, a read-only or full drive, no permission, or a refusal without a known cause.
std::string SaveFailureReason(const std::string& path);
// Paths in the player's messages break after their folder separators.
using Tarn::PathOnLines;

} // namespace Quellora
