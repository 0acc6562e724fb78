#pragma once
// The audio system's library (SDL 2), loaded on first use: a program that plays no sound does not
// map it and its many dependencies at start. Its types and constants come from its own header; its
// functions are called through the table handed out here.

#include <SDL.h>

#include <string>

namespace bass {

struct TSdlLibrary {
    int (*InitSubSystem)(Uint32 flags);
    void (*QuitSubSystem)(Uint32 flags);
    int (*GetNumAudioDevices)(int isCapture);
    const char* (*GetAudioDeviceName)(int index, int isCapture);
    SDL_AudioDeviceID (*OpenAudioDevice)(const char* device, int isCapture, const SDL_AudioSpec* desired,
                                         SDL_AudioSpec* obtained, int allowedChanges);
    void (*PauseAudioDevice)(SDL_AudioDeviceID device, int pauseOn);
    void (*CloseAudioDevice)(SDL_AudioDeviceID device);
};

// Loads the library once (safe from any thread) and returns its functions; nullptr when it cannot
// be loaded or lacks a function, with *error (when given) saying why.
const TSdlLibrary* SdlLibrary(std::string* error = nullptr);

// Whether the current file has been loaded (by SdlLibrary) in this process.
bool SdlLibraryLoaded();

// Tests only: the file loaded instead of "libSDL2-2.0.so.0" from now on (empty: that one again).
void SetSdlLibraryFile(const std::string& fileName);

} // namespace bass
