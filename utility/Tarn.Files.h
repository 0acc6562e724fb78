#pragma once
// Byte sizes as text, path expansion ("shell:" folder names, %NAME% variables) and paths broken
// onto lines.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tarn {

// Units 0 "B", 1 "KB", 2 "MB", 3 "GB", 4 "TB", 5 "PB"; each step is a factor of 1024.
std::string SizeToText(int64_t size, int fromUnit, int decimals);
std::string SizeToTextUnit(int64_t size, int fromUnit, int toUnit, int decimals);
// SizeToText of the file's size with 2 decimals; "NaN" when the file does not exist.
std::string GetFileSizeText(const std::string& fileName);

std::string ExpandPath(const std::string& path);
// Puts in every variable named between two consecutive "%" signs that is defined and not empty.
// The result is built in one pass, so text put in is never scanned again.
std::string ReplaceEnvironmentVariables(const std::string& text);
// When the path holds "shell:" (lower case), puts in the shell folders named after it: the
// machine's "Shell Folders" names first, then the user's.
std::string ReplaceShellFolders(const std::string& path);

// The path on lines of at most about MaxLine characters, broken after its folder separators, so
// that a text box (which breaks lines only at spaces) shows it whole.
std::string PathOnLines(const std::string& path, size_t maxLine = 40);

} // namespace Tarn
