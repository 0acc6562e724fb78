#pragma once
// The one file-kind sniffer of the program: the kind of a file by its leading bytes. The picture
// loader and the design system's file helpers both ask it.

#include <cstddef>
#include <cstdint>

namespace rtl {

enum class TFileKind {
    Unknown = 0,
    Bitmap = 1,
    Png = 2,
    Jpeg = 3,
    Gif = 4,
    Tiff = 6,
    Mp3 = 7,
    Flac = 9,
    Midi = 10,
    Ogg = 11,
    Au = 12,
    M3u = 13,
    Executable = 14,
    CompoundFile = 15,
    Zip = 16,
    Gzip = 17,
    SevenZip = 18,
    Cab = 19,
    Tar = 20,
    Rar = 21,
    Lzip = 22,
    Iso = 23,
    Pdf = 24,
    Hlp = 25,
    Chm = 26,
    Icon = 27
};

// The first kind in a fixed order whose signature the data starts with; Unknown for none (and for
// no data). Icon files (00 00 01 00) are tested last.
TFileKind DetectFileKind(const uint8_t* data, size_t size);

} // namespace rtl
