/*
 * Hands out the few libsndfile functions that decoding needs as a table of pointers looked up by
 * name at run time. The public functions all go through one shared library object.
 */
#include "platform/audio/SndfileLibrary.h"

#include "platform/rtl/LoadedLibrary.h"

namespace bass {

namespace {

rtl::TLoadedLibrary<TSndfileLibrary>& Library() {
    static rtl::TLoadedLibrary<TSndfileLibrary> library("The sound file library", "libsndfile.so.1",
                                                        [](rtl::TLibrarySymbols& s, TSndfileLibrary& f) {
                                                            // A C symbol carries no type, so a pointer declared
                                                            // differently from sndfile.h would still bind and
                                                            // then fail when called. A new function needs both a
                                                            // field and a line here.
                                                            s.Bind("sf_open_virtual", f.OpenVirtual);
                                                            s.Bind("sf_readf_float", f.ReadfFloat);
                                                            s.Bind("sf_seek", f.Seek);
                                                            s.Bind("sf_close", f.Close);
                                                            return std::string();
                                                        });
    return library;
}

} // namespace

const TSndfileLibrary* SndfileLibrary(std::string* error) {
    return Library().Functions(error);
}

bool SndfileLibraryLoaded() {
    return Library().Loaded();
}

void SetSndfileLibraryFile(const std::string& fileName) {
    Library().SetFile(fileName);
}

} // namespace bass
