// Fuzz target for the command-line switch readers of the installer and the uninstaller: the input
// is the argument list, one argument a line. Every switch the programs know is looked up and its
// value read; a switch found is the argument it names; the line of all arguments splits back into
// them (for arguments without quotes, backslashes or tabs); and the whole input split as a quoted
// command line gives arguments without a blank outside quotes. Built for libFuzzer
// (QUELLORA_LIBFUZZER, clang) and everywhere with the stand-alone driver in FuzzDriver.cpp.

#include "design/core/Lumo.Utilities.h"
#include "installer/shared/Tarn.SysUtils.h"

#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Shell.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "Command line fuzz target: %s\n", what);
        std::abort();
    }
}

// The switches VarnelSetup and Uninstall read.
const char* const Switches[] = {
    "help",         "auto-delete",      "ad",       "auto-close", "closeafterfinish",
    "auto-execute", "startafterfinish", "start",    "silent",     "user",
    "alluser",      "installpath",      "option-1", "option-2",   "option-3",
    "force",        "language"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    rtl::SetCommandLine(arguments);

    for (const char* name : Switches) {
        const int index = Lumo::FindParameter(name);
        Check(Lumo::HasParameter(name) == (index >= 0), "HasParameter and FindParameter disagree");
        if (index >= 0) {
            Check(index >= 1 && index <= static_cast<int>(arguments.size()), "a switch found out of range");
            Check(rtl::LowerCase(Lumo::GetParameter(index).substr(1)) == name,
                  "a switch found is another one");
        }
        const std::string value = Tarn::GetParameterValue(name);
        Check(index < 0 || value == rtl::ParamStr(index + 1),
              "a switch's value is not the argument after it");
    }
    for (int i = -1; i <= static_cast<int>(arguments.size()) + 1; ++i)
        Lumo::GetParameter(i);

    bool plain = true;
    for (const std::string& argument : arguments)
        plain = plain && !argument.empty() && argument.find_first_of("\"\\\t") == std::string::npos;
    const std::vector<std::string> split = winapi::ParseCommandLine(Tarn::GetParametersLine());
    Check(!plain || split == arguments, "the line of the arguments splits into others");

    for (const std::string& argument : winapi::ParseCommandLine(std::string(text)))
        Check(!argument.empty() || text.find('"') != std::string_view::npos,
              "an empty argument without quotes");
    rtl::SetCommandLine(std::vector<std::string>());
    return 0;
}
