/*
 * Tells a file's kind by comparing its leading bytes with a table of signatures. The table is
 * walked from the top and the first match wins, so the order of its rows would settle any overlap
 * between signatures.
 */
#include "platform/rtl/FileKind.h"

#include <cstring>
#include <string_view>

namespace rtl {

TFileKind DetectFileKind(const uint8_t* data, size_t size) {
    using namespace std::string_view_literals;
    struct Signature {
        TFileKind Kind;
        std::string_view Starts[4];
    };
    // The sv suffix keeps zero bytes inside a signature: "II*\0" is four bytes long, where a plain
    // C string would end early. The first tar entry is split in two because \0 followed by 00
    // would be read as one octal escape.
    static const Signature signatures[] = {
        {TFileKind::Bitmap, {"BM"sv}},
        {TFileKind::Png, {"\x89PNG\r\n\x1A\n"sv}},
        {TFileKind::Jpeg, {"\xFF\xD8\xFF"sv, "IF\0\x01"sv}},
        {TFileKind::Gif, {"GIF"sv}},
        {TFileKind::Tiff, {"II*\0"sv, "MM\0*"sv}},
        {TFileKind::Mp3, {"ID3"sv, "\xFF\xFB"sv, "\xFF\xF3"sv, "\xFF\xF2"sv}},
        {TFileKind::Flac, {"fLaC"sv}},
        {TFileKind::Midi, {"MThd"sv}},
        {TFileKind::Ogg, {"OggS"sv}},
        {TFileKind::Au, {".snd"sv}},
        {TFileKind::M3u, {"#EXTM3U"sv}},
        {TFileKind::Executable, {"MZ"sv}},
        {TFileKind::CompoundFile, {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv}},
        {TFileKind::Zip, {"PK\x03\x04"sv, "PK\x05\x06"sv, "PK\x07\x08"sv}},
        {TFileKind::Gzip, {"\x1F\x8B"sv}},
        {TFileKind::SevenZip, {"7z\xBC\xAF\x27\x1C"sv}},
        {TFileKind::Cab, {"MSCF"sv}},
        {TFileKind::Tar,
         {"ustar\0"
          "00"sv,
          "ustar  \0"sv}},
        {TFileKind::Rar, {"Rar!\x1A\x07\0"sv, "Rar!\x1A\x07\x01\0"sv}},
        {TFileKind::Lzip, {"LZIP"sv}},
        {TFileKind::Iso, {"CD001"sv, "IsZ!"sv}},
        {TFileKind::Pdf, {"%PDF-"sv}},
        {TFileKind::Hlp, {"?_"sv}},
        {TFileKind::Chm, {"ITSF\x03\0\0\0"sv}},
        {TFileKind::Icon, {"\0\0\x01\0"sv}},
    };
    if (!data || size == 0)
        return TFileKind::Unknown;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Rows with fewer than four starts leave empty views, and every string starts with an empty
    // one; without the check, all data would match the first row.
    for (const Signature& signature : signatures)
        for (const std::string_view start : signature.Starts)
            if (!start.empty() && bytes.starts_with(start))
                return signature.Kind;
    return TFileKind::Unknown;
}

} // namespace rtl
