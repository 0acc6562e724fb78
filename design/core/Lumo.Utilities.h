#pragma once
// Windows theme and accent reads, Windows version tests, wheel scrolling steps, opening files through the
// shell, file kinds by their leading bytes, screen capture, the data folder and the command-line switch
// helpers.

#include "platform/rtl/FileKind.h"

#include <cstdint>
#include <string>

namespace vcl {
class TBitmap;
struct TRect;
} // namespace vcl

namespace Lumo {

// File kinds by their leading bytes, as the program's one sniffer gives them (never Icon here).
using TFileKind = rtl::TFileKind;

// The Windows theme and accent colour as the user's registry (or the desktop behind it) gives them.
// True only when "AppsUseLightTheme" exists and is not 1.
bool SystemUsesDarkTheme();
// The accent colour (default RGB 0, 120, 215), with Lighter shifted by 50 per channel.
int32_t SystemAccentColor(bool Lighter);

float GetWindowsVersion();
bool WindowsBuildAtLeast(unsigned build);
int WheelScrollLines();
int WheelScrollAmount(int delta, int pageSize);
void ShellOpen(const std::string& fileName, const std::string& parameters);
// Raises the platform's file error when the file cannot be read.
TFileKind DetectFileKind(const std::string& fileName);
std::string AppDataFolder();

// The argument at index as it was given.
std::string GetParameter(int index);
// The index of the first argument that is "-name" or "/name" (any letter case; name in lower case),
// else -1.
int FindParameter(const std::string& name);
bool HasParameter(const std::string& name);

// Copies an area of the screen into bitmap, resized to it: the whole virtual desktop for monitor
// -2, the primary monitor for -1, else the monitor at that index (EArgumentOutOfRangeException
// when there is none). Where the platform cannot read the screen the bitmap stays black.
void CaptureScreenArea(vcl::TBitmap& bitmap, int monitor);
// Copies a rectangle of the screen (in screen coordinates) into bitmap, resized to it; black where
// the platform cannot read the screen.
void CaptureScreenRect(vcl::TBitmap& bitmap, const vcl::TRect& area);

} // namespace Lumo
