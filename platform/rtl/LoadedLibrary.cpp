/*
 * Wraps dlopen, dlsym and dlclose; RTLD_LOCAL keeps a library's symbols out of the lookups of
 * libraries loaded later, so callers reach them through Find.
 */
#include "platform/rtl/LoadedLibrary.h"

#include <dlfcn.h>

namespace rtl {

void* OpenLibrary(const std::string& file, std::string& error) {
    void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown error";
    }
    return library;
}

void CloseLibrary(void* library) {
    if (library)
        dlclose(library);
}

void* TLibrarySymbols::Find(const char* name) const {
    return dlsym(FLibrary, name);
}

} // namespace rtl
