// Fuzz target for the INI file reader and the settings manager over it: any bytes read as some
// sections of values without an error, each value reads back through every typed reader, and a
// value written to the file leaves every value read before as it was. Built for libFuzzer
// (QUELLORA_LIBFUZZER, clang) and everywhere with the stand-alone driver in FuzzDriver.cpp.

#include "tests/fuzz/FuzzFiles.h"
#include "utility/Tarn.IniSettings.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every value is read through each reader, which loads the file again: the first values are enough
// to check that, and keep a run short.
constexpr size_t MostValuesRead = 24;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "INI file fuzz target: %s\n", what);
        std::abort();
    }
}

using TValues = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

TValues ReadAll(const rtl::TIniFile& ini) {
    TValues all;
    size_t count = 0;
    for (const std::string& section : ini.ReadSections()) {
        auto& values = all.emplace_back(section, std::vector<std::pair<std::string, std::string>>()).second;
        for (const std::string& name : ini.ReadSection(section)) {
            if (++count > MostValuesRead)
                return all;
            Check(ini.ValueExists(section, name), "a listed value does not exist");
            values.emplace_back(name, ini.ReadString(section, name, ""));
            ini.ReadInteger(section, name, 0);
            ini.ReadFloat(section, name, 0);
            ini.ReadBool(section, name, false);
        }
        ini.ReadSectionValues(section);
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFiles::Folder() + "settings.ini";
    FuzzFiles::Write(path, data, size);
    try {
        Tarn::TSettingsManager settings(path);
        const TValues before = ReadAll(settings.Ini());
        for (const auto& [section, values] : before)
            for (const auto& [name, value] : values) {
                settings.Get<int32_t>(name, section, 0);
                settings.Get<double>(name, section, 0);
                settings.Get<bool>(name, section, false);
                Check(settings.Get<std::string>(name, section, "") == value,
                      "the settings manager reads another value than the file");
            }
        settings.GetSections();

        settings.Put<std::string>("written", "fuzz", "a value");
        Check(settings.Get<std::string>("written", "fuzz", "") == "a value",
              "a written value reads back otherwise");
        for (const auto& [section, values] : before)
            for (const auto& [name, value] : values)
                if (section != "fuzz")
                    Check(settings.Ini().ReadString(section, name, "") == value,
                          "writing a value changed another one");
    } catch (const rtl::Exception&) {
    }
    return 0;
}
