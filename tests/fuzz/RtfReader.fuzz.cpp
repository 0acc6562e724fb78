// Fuzz target for the RTF reader. Any bytes either read as rich text or raise ERtfError; read text
// is never longer than its bytes, every character has a format of the table, and the reader
// gives the same text a second time. Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and
// everywhere with the stand-alone driver in FuzzDriver.cpp.

#include "platform/vcl/RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vcl;

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "RtfReader fuzz target: %s\n", what);
        std::abort();
    }
}

void CheckText(const std::string& bytes, const TRichText& text) {
    Check(text.Length() <= bytes.size(), "more text than bytes");
    for (size_t i = 0; i < text.Length(); ++i) {
        const TRichTextFormat& format = text.FormatAt(i);
        Check((format.Style & ~(fsBold | fsItalic | fsUnderline)) == 0, "a style the reader does not set");
        Check(format.SizeHalfPoints >= 0 && format.SizeHalfPoints <= 1000, "a size out of range");
    }
    Check(ReadRtf(bytes).Text() == text.Text(), "a second reading differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    // The bytes as they are, and as the body of a document (most random bytes are no RTF).
    for (const std::string& input : {bytes, "{\\rtf1 " + bytes}) {
        try {
            CheckText(input, ReadRtf(input));
        } catch (const ERtfError&) {
        }
    }
    return 0;
}
