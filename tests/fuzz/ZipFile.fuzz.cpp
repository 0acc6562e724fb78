// Fuzz target for the ZIP archive reader, opened from memory as the installer opens its embedded
// archives: any bytes either open as an archive whose every entry reads or raises the archive
// error, or are refused with it; nothing else escapes. Built for libFuzzer (QUELLORA_LIBFUZZER,
// clang) and everywhere with the stand-alone driver in FuzzDriver.cpp.

#include "platform/rtl/ZipFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "ZIP file fuzz target: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtl::TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    rtl::TZipFile zip;
    try {
        zip.Open(stream);
    } catch (const rtl::Exception&) {
        Check(!zip.Active(), "a refused archive stays open");
        return 0;
    }
    Check(zip.FileCount() == static_cast<int>(zip.FileNames().size()),
          "the entry count differs from the names");
    for (int i = 0; i < zip.FileCount(); ++i) {
        Check(zip.IndexOf(zip.FileNames()[static_cast<size_t>(i)]) <= i,
              "an entry's name finds a later entry");
        try {
            zip.Read(i);
        } catch (const rtl::Exception&) {
        }
    }
    zip.Close();
    Check(!zip.Active(), "a closed archive stays open");
    return 0;
}
