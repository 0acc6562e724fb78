// Installing a package of a desktop program's size (installation steps 1 to 5: export, extraction,
// Uninstall.exe, links and registry record) timed side by side with `unzip` of the same archive into
// the same kind of folder, in the same run. The package (bench/MakeInstallPayload.cmake) holds the
// program with bundled libraries, pictures, sounds and data files, about 45 MB in about 650 files,
// so that the extraction, not the start of unzip's process, decides the ratio. The counter is our
// time over unzip's (goal: at most 1.3). Everything happens in a private home and system root below
// /tmp.

#include "installer/InstallSteps.h"
#include "installer/PackageConfig.h"
#include "platform/resources/Resources.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/User.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sandbox {
    std::string Root, Archive, Unzipped;
    Sandbox() {
        char pattern[] = "/tmp/quellora-bench-XXXXXX";
        Root = mkdtemp(pattern);
        for (const char* folder :
             {"/home/Desktop", "/home/.config", "/home/.local/share", "/home/.cache", "/system"})
            fs::create_directories(Root + folder);
        setenv("HOME", (Root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Root + "/home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root + "/home/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (Root + "/home/.cache").c_str(), 1);
        setenv("TMPDIR", (Root + "/home/.cache").c_str(), 1);
        setenv("PLATFORM_SYSTEM_ROOT", (Root + "/system").c_str(), 1);
        winapi::RegistryStore::FlushCache();
        winapi::SetAdminCheck([] { return false; });
        winapi::SetDesktopSettingReader([](const std::string&, const std::string&) { return std::nullopt; });
        Archive = Root + "/program.zip";
        rtl::TResourceStream("program").SaveToFile(Archive);
        Unzipped = Root + "/home/.local/share/Unzipped/Quellora";
    }
    ~Sandbox() {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
};

Sandbox& Box() {
    static Sandbox box;
    return box;
}

void InstallPerUser() {
    using namespace VarnelSetup;
    LoadPackageConfig();
    InstallFailed = InstallSuccess = false;
    InstallOptions.InstallPick = TInstallPick::User;
    InstallOptions.FetchInstallPath();
    for (int step = 1; step <= 5; ++step)
        DoInstallStep(step);
    if (!InstallSuccess)
        throw std::runtime_error("the installation failed");
}

void Unzip(const std::string& archive, const std::string& folder) {
    // unzip warns about "\" separators (and converts them); its exit code 1 is that warning.
    const char* argv[] = {"unzip", "-q", "-o", archive.c_str(), "-d", folder.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "unzip", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("unzip cannot be started");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw std::runtime_error("unzip failed");
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void InstallPayload(benchmark::State& state) {
    Sandbox& box = Box();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(VarnelSetup::InstallOptions.InstallPathUser, ignored);
        fs::remove_all(box.Unzipped, ignored);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        InstallPerUser();
        const auto t1 = std::chrono::steady_clock::now();
        fs::create_directories(box.Unzipped);
        Unzip(box.Archive, box.Unzipped);
        const auto t2 = std::chrono::steady_clock::now();
        ours += Seconds(t1 - t0);
        theirs += Seconds(t2 - t1);
    }
    state.counters["ours_vs_unzip"] = theirs > 0 ? ours / theirs : 0;
    state.counters["archive_MiB"] = static_cast<double>(fs::file_size(box.Archive)) / (1024.0 * 1024.0);
    uintmax_t bytes = 0, files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(box.Unzipped))
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
            ++files;
        }
    state.counters["payload_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["payload_files"] = static_cast<double>(files);
}

} // namespace

BENCHMARK(InstallPayload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
