/*
 * Hands out SDL's audio functions as a table of pointers looked up by name at run time. The public
 * functions all go through one shared library object.
 */
#include "platform/audio/SdlLibrary.h"

#include "platform/rtl/LoadedLibrary.h"

namespace bass {

namespace {

rtl::TLoadedLibrary<TSdlLibrary>& Library() {
    // Built by the first call; C++ makes other threads wait for that. Symbols are found by name
    // alone, so each pointer type in the table must match SDL's own declaration.
    static rtl::TLoadedLibrary<TSdlLibrary> library(
        "The audio system's library", "libSDL2-2.0.so.0", [](rtl::TLibrarySymbols& s, TSdlLibrary& f) {
            s.Bind("SDL_InitSubSystem", f.InitSubSystem);
            s.Bind("SDL_QuitSubSystem", f.QuitSubSystem);
            s.Bind("SDL_GetNumAudioDevices", f.GetNumAudioDevices);
            s.Bind("SDL_GetAudioDeviceName", f.GetAudioDeviceName);
            s.Bind("SDL_OpenAudioDevice", f.OpenAudioDevice);
            s.Bind("SDL_PauseAudioDevice", f.PauseAudioDevice);
            s.Bind("SDL_CloseAudioDevice", f.CloseAudioDevice);
            return std::string();
        });
    return library;
}

} // namespace

const TSdlLibrary* SdlLibrary(std::string* error) {
    return Library().Functions(error);
}

bool SdlLibraryLoaded() {
    return Library().Loaded();
}

void SetSdlLibraryFile(const std::string& fileName) {
    Library().SetFile(fileName);
}

} // namespace bass
