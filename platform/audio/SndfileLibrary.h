#pragma once
// The sound file library (libsndfile), loaded on the first sound that is decoded: a program that
// opens no sound does not map it and its many codec libraries at start. Its types and constants
// come from its own header; its functions are called through the table handed out here.

#include <sndfile.h>

#include <string>

namespace bass {

struct TSndfileLibrary {
    SNDFILE* (*OpenVirtual)(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* user);
    sf_count_t (*ReadfFloat)(SNDFILE* file, float* buffer, sf_count_t frames);
    sf_count_t (*Seek)(SNDFILE* file, sf_count_t frames, int whence);
    int (*Close)(SNDFILE* file);
};

// Loads the library once (safe from any thread) and returns its functions; nullptr when it cannot
// be loaded or lacks a function, with *error (when given) saying why.
const TSndfileLibrary* SndfileLibrary(std::string* error = nullptr);

// Whether the current file has been loaded (by SndfileLibrary) in this process.
bool SndfileLibraryLoaded();

// Tests only: the file loaded instead of "libsndfile.so.1" from now on (empty: that one again).
void SetSndfileLibraryFile(const std::string& fileName);

} // namespace bass
