#pragma once
// Telling the player why a file could not be saved, in the running language. The write's own error
// is the platform's English text; the cause is found again from the place the file goes to.

#include <string>

namespace Quellora {

// The cause of a failed write of path, as a sentence of the "DIALOGS" page: a missing folder that
// cannot be made, a read-only or full drive, no permission, or a refusal without a known cause.
std::string SaveFailureReason(const std::string& path);
// The path on lines of at most about MaxLine characters, broken after its folder separators, so
// that a message box (which breaks lines only at spaces) shows it whole.
std::string PathOnLines(const std::string& path, size_t maxLine = 40);

} // namespace Quellora
