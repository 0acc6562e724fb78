// Fuzz target for an asset's settings file: any bytes read as the overlay's and the sound's
// settings as the presentation reads them (defaults for what is missing or unreadable), and the
// overlay's box is placed from them without an overflow. Built for libFuzzer (QUELLORA_LIBFUZZER,
// clang) and everywhere with the stand-alone driver in FuzzDriver.cpp.

#include "app/AssetPresentation.h"
#include "tests/fuzz/FuzzFiles.h"
#include "utility/Tarn.IniSettings.h"

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "Asset settings fuzz target: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Quellora::AssetStoreFolder = FuzzFiles::Folder();
    FuzzFiles::Write(Quellora::GetAssetSettingsFile("asset"), data, size);
    try {
        const auto settings = Quellora::GetAssetSettings("asset");
        const std::string section = "cfg";
        const int width = settings->Get<int32_t>("width", section, 250);
        const int ordinal = settings->Get<int32_t>("anchor", section, 0);
        const Quellora::TIconAnchor anchor = Quellora::IconAnchorFromOrdinal(ordinal);
        Check(static_cast<int>(anchor) <= 4, "an anchor out of range");
        const int left = settings->Get<int32_t>("left", section, 25);
        const int top = settings->Get<int32_t>("top", section, 25);
        settings->Get<double>("opacity", section, 0.6);
        settings->Get<double>("volume", section, 1.0);
        const vcl::TRect box = Quellora::GetAssetDisplayBound(anchor, width, width, left, top);
        Check(box.Left <= box.Right || width < 0, "a box with its right edge before its left one");
    } catch (const rtl::Exception&) {
    }
    return 0;
}
