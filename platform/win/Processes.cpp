/*
 * Builds the process list from /proc and keeps nothing between calls. CreateProcessSnapshot
 * collects the numeric directory names, sorts them and has ReadEntry fill one entry for each from
 * the stat, exe and cmdline files. A process can end between these steps, so an unusable stat file
 * drops the entry, while an unreadable path or command line only leaves its field empty.
 */
#include "platform/win/Processes.h"

#include "platform/rtl/Files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace winapi {

namespace {

// Reads to the end of the stream instead of asking for a size, because files in /proc report a
// size of 0. A file that cannot be opened gives an empty string.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ReadLink(const std::string& path) {
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    // readlink cuts a long target without an error, so a completely filled buffer counts as a
    // failure. It adds no terminating zero either, which is why the length is passed on below.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return "";
    std::string target(buffer, n);
    // The kernel appends this to the link's target once the program file has been removed.
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.resize(target.size() - deleted.size());
    return target;
}

std::string QuoteIfBlank(const std::string& arg) {
    return arg.find(' ') == std::string::npos ? arg : "\"" + arg + "\"";
}

bool ReadEntry(uint32_t pid, TProcessEntry& entry) {
    const std::string dir = "/proc/" + std::to_string(pid);
    const std::string stat = ReadSmallFile(dir + "/stat");
    // "pid (comm) state ppid ..."; the name may hold blanks and parentheses, so parse after the last ")".
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::istringstream rest(stat.substr(close + 1));
    std::string field;
    std::vector<std::string> fields;
    while (rest >> field)
        fields.push_back(field);
    // fields[0] is the state (stat field 3): ppid is field 4, nice 19, threads 20.
    if (fields.size() < 18)
        return false;
    entry.ProcessID = pid;
    entry.ParentProcessID = static_cast<uint32_t>(std::strtoul(fields[1].c_str(), nullptr, 10));
    // The division drops the remainder: nice 19 gives 8 - 6 = 2, nice -20 gives 8 + 6 = 14, and
    // nice -2 to 2 stay at 8.
    entry.PriClassBase = 8 - static_cast<int32_t>(std::strtol(fields[16].c_str(), nullptr, 10)) / 3;
    entry.Threads = static_cast<uint32_t>(std::strtoul(fields[17].c_str(), nullptr, 10));
    entry.Path = ReadLink(dir + "/exe");

    const std::string cmdline = ReadSmallFile(dir + "/cmdline");
    std::vector<std::string> args;
    size_t start = 0;
    while (start < cmdline.size()) {
        size_t end = cmdline.find('\0', start);
        if (end == std::string::npos)
            end = cmdline.size();
        args.push_back(cmdline.substr(start, end - start));
        start = end + 1;
    }
    for (const std::string& arg : args)
        entry.CommandLine += (entry.CommandLine.empty() ? "" : " ") + QuoteIfBlank(arg);

    // The name: the program file's, else the first argument's, else the kernel's (cut to 15 characters).
    if (!entry.Path.empty())
        entry.ExeFile = rtl::ExtractFileName(entry.Path);
    else if (!args.empty() && !args[0].empty())
        entry.ExeFile = rtl::ExtractFileName(args[0]);
    else
        entry.ExeFile = stat.substr(open + 1, close - open - 1);
    return true;
}

} // namespace

std::vector<TProcessEntry> CreateProcessSnapshot() {
    std::vector<uint32_t> pids;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* item = readdir(proc)) {
            const std::string name = item->d_name;
            if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit))
                pids.push_back(static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10)));
        }
        closedir(proc);
    }
    std::sort(pids.begin(), pids.end());
    std::vector<TProcessEntry> entries;
    for (uint32_t pid : pids) {
        TProcessEntry entry;
        if (ReadEntry(pid, entry)) // a process that ended meanwhile is left out
            entries.push_back(std::move(entry));
    }
    return entries;
}

bool TerminateProcessById(uint32_t pid, bool force) {
    // kill treats 0 and negative numbers as process groups, and a larger value would turn negative
    // as a pid_t.
    if (pid == 0 || pid > 0x7FFFFFFF)
        return false;
    return kill(static_cast<pid_t>(pid), force ? SIGKILL : SIGTERM) == 0;
}

} // namespace winapi
