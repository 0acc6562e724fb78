// A small stand-alone driver for fuzz targets (LLVMFuzzerTestOneInput) where libFuzzer is not at
// hand, as in the gcc builds: it runs every seed input once, then random mutations of the seeds
// (and of earlier mutants) until a run or time limit. The inputs depend only on the seed, which is
// printed, so a run can be repeated; an input that crashes is also saved to a file.
//
// usage: <target> [-seed=N] [-runs=N] [-max_total_time=S] [-max_len=N] <folder or file>...
//   Folders give the seed inputs (all files in them, recursively); without -runs and
//   -max_total_time the driver runs until it is stopped. With only files and neither limit, each
//   file is run once: the way to replay a saved input.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
// Present when a sanitizer runtime is linked in: called before it ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

struct TOptions {
    uint64_t Seed = 0;
    bool HasSeed = false;
    uint64_t Runs = 0;       // 0: no limit
    double MaxTotalTime = 0; // seconds; 0: no limit
    size_t MaxLen = 4096;
    std::vector<std::string> Paths;
};

// ---- the input being run, for the crash report (read from signal handlers) ----

const std::string* CurrentInput = nullptr;
const char* CurrentFile = nullptr; // the file being replayed
uint64_t CurrentSeed = 0;
uint64_t CurrentRun = 0;
volatile std::sig_atomic_t Reported = 0;

void WriteText(int fd, const char* text) {
    size_t length = 0;
    while (text[length])
        ++length;
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Decimal digits without the allocating formatters, which signal handlers must not call.
void FormatNumber(uint64_t value, char* out) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        *out++ = digits[--count];
    *out = '\0';
}

// Names the run and saves its input as "crash-<seed>-<run>" in the current folder.
void ReportCrash() {
    if (Reported || !CurrentInput)
        return;
    Reported = 1;
    if (CurrentFile) {
        WriteText(2, "\n== fuzz driver: the target failed on ");
        WriteText(2, CurrentFile);
        WriteText(2, "\n");
        return;
    }
    char seed[24], run[24], name[64] = "crash-";
    FormatNumber(CurrentSeed, seed);
    FormatNumber(CurrentRun, run);
    char* p = name + 6;
    for (const char* s = seed; *s;)
        *p++ = *s++;
    *p++ = '-';
    for (const char* s = run; *s;)
        *p++ = *s++;
    *p = '\0';
    WriteText(2, "\n== fuzz driver: the target failed on run ");
    WriteText(2, run);
    WriteText(2, " with -seed=");
    WriteText(2, seed);
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const char* data = CurrentInput->data();
        size_t left = CurrentInput->size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written <= 0)
                break;
            data += written;
            left -= static_cast<size_t>(written);
        }
        ::close(fd);
        WriteText(2, "; input saved to ");
        WriteText(2, name);
        WriteText(2, " (replay: pass that file alone)");
    }
    WriteText(2, "\n");
}

void OnSignal(int signal) {
    ReportCrash();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallCrashReport() {
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, OnSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(ReportCrash);
    // An exception that escapes the target ends the process through abort, and so is reported too.
    std::set_terminate([] {
        if (std::exception_ptr error = std::current_exception()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "== fuzz driver: uncaught exception: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "== fuzz driver: uncaught exception\n");
            }
        }
        std::abort();
    });
}

void Run(const std::string& input, uint64_t run) {
    CurrentInput = &input;
    CurrentRun = run;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    CurrentInput = nullptr;
}

// ---- mutations ----

class TMutator {
public:
    TMutator(uint64_t seed, size_t maxLen) : FRandom(seed), FMaxLen(maxLen) {}

    std::string Mutate(std::string data, const std::vector<std::string>& pool) {
        const int edits = 1 + static_cast<int>(Below(4));
        for (int i = 0; i < edits; ++i)
            Edit(data, pool);
        if (data.size() > FMaxLen)
            data.resize(FMaxLen);
        return data;
    }
    size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(FRandom() % bound); }

private:
    void Edit(std::string& data, const std::vector<std::string>& pool) {
        switch (Below(9)) {
        case 0: // flip one bit
            if (!data.empty())
                data[Below(data.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1: // set a byte
            if (!data.empty())
                data[Below(data.size())] = static_cast<char>(FRandom());
            break;
        case 2: // erase a stretch
            if (!data.empty()) {
                const size_t at = Below(data.size());
                data.erase(at, 1 + Below(std::min<size_t>(data.size() - at, 16)));
            }
            break;
        case 3: { // insert random bytes
            std::string bytes(1 + Below(8), '\0');
            for (char& c : bytes)
                c = static_cast<char>(FRandom());
            data.insert(Below(data.size() + 1), bytes);
            break;
        }
        case 4: // cut short
            data.resize(Below(data.size() + 1));
            break;
        case 5: { // a little-endian 32-bit word: counts at their limits
            const size_t left = data.size();
            const uint32_t words[] = {0,
                                      1,
                                      2,
                                      0x7F,
                                      0xFFFF,
                                      0x7FFFFFFF,
                                      0x80000000,
                                      0xFFFFFFFF,
                                      static_cast<uint32_t>(left / 2),
                                      static_cast<uint32_t>(left / 2 + 1),
                                      static_cast<uint32_t>(FRandom())};
            const uint32_t word = words[Below(std::size(words))];
            std::string bytes(4, '\0');
            for (int b = 0; b < 4; ++b)
                bytes[b] = static_cast<char>(word >> (8 * b));
            const size_t at = Below(data.size() + 1);
            if (Below(2) && at + 4 <= data.size())
                data.replace(at, 4, bytes);
            else
                data.insert(at, bytes);
            break;
        }
        case 6: { // a UTF-16LE unit of interest: surrogates, markup, zero
            const uint16_t units[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, 0xFEFF, 0, '[', ']', '@'};
            const uint16_t unit = units[Below(std::size(units))];
            data.insert(Below(data.size() + 1),
                        {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
            break;
        }
        case 7: // copy a stretch elsewhere
            if (!data.empty()) {
                const size_t at = Below(data.size());
                data.insert(Below(data.size() + 1), data.substr(at, 1 + Below(32)));
            }
            break;
        default: { // splice: this input's head with another one's tail
            const std::string& other = pool[Below(pool.size())];
            data = data.substr(0, Below(data.size() + 1)) + other.substr(Below(other.size() + 1));
            break;
        }
        }
    }

    std::mt19937_64 FRandom;
    size_t FMaxLen;
};

// ---- command line and inputs ----

bool ParseNumber(std::string_view text, uint64_t& value) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::stoull(std::string(text));
    return true;
}

bool ParseOptions(int argc, char** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? "" : arg.substr(equals + 1);
        uint64_t number = 0;
        if (!arg.starts_with("-")) {
            options.Paths.emplace_back(arg);
        } else if (name == "-seed" && ParseNumber(value, number)) {
            options.Seed = number;
            options.HasSeed = true;
        } else if (name == "-runs" && ParseNumber(value, number)) {
            options.Runs = number;
        } else if (name == "-max_total_time" && ParseNumber(value, number)) {
            options.MaxTotalTime = static_cast<double>(number);
        } else if (name == "-max_len" && ParseNumber(value, number) && number > 0) {
            options.MaxLen = static_cast<size_t>(number);
        } else {
            std::fprintf(stderr, "fuzz driver: unknown or malformed option %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of the given paths, folders searched recursively, in a fixed order.
bool CollectFiles(const std::vector<std::string>& paths, std::vector<fs::path>& files, bool& anyFolder) {
    for (const std::string& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            anyFolder = true;
            std::vector<fs::path> found;
            for (const auto& entry : fs::recursive_directory_iterator(path, error))
                if (entry.is_regular_file())
                    found.push_back(entry.path());
            if (found.empty()) {
                std::fprintf(stderr, "fuzz driver: no seed inputs in %s\n", path.c_str());
                return false;
            }
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(path, error)) {
            files.emplace_back(path);
        } else {
            std::fprintf(stderr, "fuzz driver: %s does not exist\n", path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    std::vector<fs::path> files;
    bool anyFolder = false;
    if (!CollectFiles(options.Paths, files, anyFolder))
        return 2;
    if (!options.HasSeed)
        options.Seed = std::random_device()();
    CurrentSeed = options.Seed;
    InstallCrashReport();

    std::vector<std::string> seeds{std::string()};
    for (const fs::path& file : files)
        seeds.push_back(ReadFile(file));

    // Replay: each given file once.
    if (!anyFolder && !files.empty() && options.Runs == 0 && options.MaxTotalTime == 0) {
        for (size_t i = 1; i < seeds.size(); ++i) {
            CurrentFile = files[i - 1].c_str();
            Run(seeds[i], i);
            std::printf("fuzz driver: %s ran without a failure\n", files[i - 1].c_str());
        }
        return 0;
    }

    std::printf("fuzz driver: -seed=%llu, %zu seed inputs, limits: %llu runs, %g s\n",
                static_cast<unsigned long long>(options.Seed), seeds.size(),
                static_cast<unsigned long long>(options.Runs), options.MaxTotalTime);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    uint64_t run = 0;
    for (const std::string& seed : seeds)
        Run(seed, run++);

    // Mutants of the seeds and of recent mutants, so that edits pile up over several rounds.
    constexpr size_t RecentMutants = 256;
    std::vector<std::string> pool = seeds;
    size_t nextRecent = 0;
    TMutator mutator(options.Seed, options.MaxLen);
    while (options.Runs == 0 || run < options.Runs) {
        if (options.MaxTotalTime > 0 && elapsed() >= options.MaxTotalTime)
            break;
        std::string input = mutator.Mutate(pool[mutator.Below(pool.size())], pool);
        Run(input, run++);
        if (pool.size() < seeds.size() + RecentMutants)
            pool.push_back(std::move(input));
        else
            pool[seeds.size() + nextRecent++ % RecentMutants] = std::move(input);
    }
    std::printf("fuzz driver: %llu runs in %.1f s without a failure (-seed=%llu)\n",
                static_cast<unsigned long long>(run), elapsed(),
                static_cast<unsigned long long>(options.Seed));
    return 0;
}
