#include "platform/rtl/Params.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace rtl {

namespace {

std::mutex Lock;
std::vector<std::string> Arguments;
std::function<void(int)> HaltHandler;

} // namespace

void SetCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    SetCommandLine(std::move(arguments));
}

void SetCommandLine(std::vector<std::string> arguments) {
    std::lock_guard guard(Lock);
    Arguments = std::move(arguments);
}

int ParamCount() {
    std::lock_guard guard(Lock);
    return static_cast<int>(Arguments.size());
}

std::string ParamStr(int index) {
    if (index == 0) {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/self/exe", error).string();
    }
    std::lock_guard guard(Lock);
    if (index < 1 || index > static_cast<int>(Arguments.size()))
        return {};
    return Arguments[index - 1];
}

void Halt(int exitCode) {
    std::function<void(int)> handler;
    {
        std::lock_guard guard(Lock);
        handler = HaltHandler;
    }
    if (handler)
        handler(exitCode); // a test handler throws
    // Other threads may still run, one of them waiting for the main thread in Synchronize: the
    // static destructors that exit() runs would wait for it for ever. Files are saved and closed as
    // they are written; what the standard streams still buffer is written now, then the process
    // ends without running destructors.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void SetHaltHandler(std::function<void(int)> handler) {
    std::lock_guard guard(Lock);
    HaltHandler = std::move(handler);
}

} // namespace rtl
