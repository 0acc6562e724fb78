/*
 * Runs programs, opens documents and URIs with the desktop's default handler, and maps the outcome
 * to ShellExecute result codes. The public ShellExecute forms end in Execute, which tries the
 * built-in commands first, then URIs, then programs, then existing files and folders. Programs go
 * through Spawn and everything else through LaunchDefault. The three setters replace parts of this
 * path; their values and the list of unreaped children share one mutex. DeleteFileLater stands
 * apart and starts its own shell.
 */
#include "platform/win/Shell.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Processes.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace winapi {

namespace {

// Guards the four variables below. It is not recursive, so hooks are copied out under the lock and
// called after it is released; a hook may then call the setters without deadlock.
std::mutex ShellLock;
std::function<bool(const std::string&)> CustomLauncher;
std::string CustomElevation;
TProgramSpawner CustomSpawner;
std::vector<pid_t> Started; // children reaped on later calls, so none stays a zombie for long

bool LaunchDefault(const std::string& uri) {
    std::function<bool(const std::string&)> launcher;
    {
        std::lock_guard<std::mutex> guard(ShellLock);
        launcher = CustomLauncher;
    }
    if (launcher)
        return launcher(uri);
    GError* error = nullptr;
    const gboolean done = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error)
        g_error_free(error);
    return done;
}

bool IsUri(const std::string& text) {
    if (rtl::StartsText("mailto:", text))
        return true;
    const size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!isalnum(static_cast<unsigned char>(text[i])) && text[i] != '+' && text[i] != '-' &&
            text[i] != '.')
            return false;
    return true;
}

std::string FileUri(const std::string& path) {
    // GLib accepts only absolute paths here, hence the expansion. On failure it returns null,
    // which becomes an empty string.
    gchar* uri = g_filename_to_uri(rtl::ExpandFileName(path).c_str(), nullptr, nullptr);
    std::string result = uri ? uri : "";
    g_free(uri);
    return result;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    // Folders usually carry the execute bit too, so the regular-file test keeps them from being
    // taken for programs.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program name without a folder is looked up in PATH.
std::string FindProgram(const std::string& file) {
    if (file.find('/') != std::string::npos)
        return IsExecutableFile(file) ? file : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/a:/b" start goes 0, 3, 6 and the loop ends, as 6 is past the size of 5. Empty entries
    // are skipped, not read as the current folder.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + file;
        if (end > start && IsExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return "";
}

void ReapStarted() {
    std::lock_guard<std::mutex> guard(ShellLock);
    // waitpid gives 0 while the child still runs. A pid (just reaped) or -1 (no longer our child)
    // both drop the entry.
    std::erase_if(Started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Starts args[0], which must already be a resolved path, since posix_spawn does not search PATH. A
// custom spawner replaces all of this, including the wait.
int Spawn(const std::vector<std::string>& args, const std::string& directory, bool wait) {
    TProgramSpawner spawner;
    {
        std::lock_guard<std::mutex> guard(ShellLock);
        spawner = CustomSpawner;
    }
    if (spawner)
        return spawner(args, directory);
    std::vector<char*> argv;
    // The pointers borrow from args, which must outlive the posix_spawn call.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report it through errno.
    if (error != 0)
        return error == ENOENT ? SE_ERR_FNF : error == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_DDEFAIL;
    // The exit status is dropped: success means the program was started, whatever it returned.
    if (wait) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return ShellExecuteSucceeded;
    }
    std::lock_guard<std::mutex> guard(ShellLock);
    Started.push_back(pid);
    return ShellExecuteSucceeded;
}

int TaskKill(const std::vector<std::string>& args) {
    bool force = false;
    long pid = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (rtl::SameText(args[i], "/F"))
            force = true;
        else if (rtl::SameText(args[i], "/PID") && i + 1 < args.size())
            pid = std::strtol(args[++i].c_str(), nullptr, 10);
    }
    // Covers a missing /PID and text that is no number (strtol gives 0). Zero and negative ids
    // must not pass, since POSIX kill takes them as process groups.
    if (pid <= 0)
        return SE_ERR_FNF;
    return TerminateProcessById(static_cast<uint32_t>(pid), force) ? ShellExecuteSucceeded
                                                                   : SE_ERR_ACCESSDENIED;
}

std::string ElevationProgram() {
    std::string custom;
    {
        std::lock_guard<std::mutex> guard(ShellLock);
        custom = CustomElevation;
    }
    // A custom program that is not executable gives an empty result, with no fallback to pkexec.
    return custom.empty() ? FindProgram("pkexec") : (IsExecutableFile(custom) ? custom : "");
}

int Execute(const std::string& verb, const std::string& file, const std::vector<std::string>& params,
            const std::string& directory, bool wait) {
    ReapStarted();
    if (file.empty())
        return SE_ERR_FNF;
    const std::string name = rtl::LowerCase(rtl::ExtractFileName(file));
    const bool elevated = rtl::SameText(verb, "runas");

    // Only the file name counts, so a command given with a Windows folder or ".exe" is still
    // handled here, before PATH is searched.
    if (!elevated && (name == "taskkill" || name == "taskkill.exe"))
        return TaskKill(params);
    if (!elevated && (name == "explorer" || name == "explorer.exe")) {
        const std::string target = params.empty() ? rtl::ExpandFileName(".") : params[0];
        return LaunchDefault(IsUri(target) ? target : FileUri(target)) ? ShellExecuteSucceeded
                                                                       : SE_ERR_NOASSOC;
    }
    if (IsUri(file))
        return LaunchDefault(file) ? ShellExecuteSucceeded : SE_ERR_NOASSOC;

    // The program test comes before the document test, so an executable script is run, not opened
    // in its handler.
    const std::string program = FindProgram(file);
    if (program.empty()) {
        if (!rtl::FileExists(file) && !rtl::DirectoryExists(file))
            return SE_ERR_FNF;
        if (elevated)
            return SE_ERR_ACCESSDENIED; // only programs can be started elevated
        return LaunchDefault(FileUri(file)) ? ShellExecuteSucceeded : SE_ERR_NOASSOC;
    }
    std::vector<std::string> args;
    if (elevated) {
        const std::string pkexec = ElevationProgram();
        if (pkexec.empty())
            return SE_ERR_ACCESSDENIED;
        // pkexec clears the environment: hand the display on through env.
        args = {pkexec, "env"};
        for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            if (const char* value = std::getenv(name))
                args.push_back(std::string(name) + "=" + value);
    }
    // pkexec changes the working folder, so a relative path would no longer resolve. The elevated
    // list reads like pkexec, env, DISPLAY=:0, /usr/bin/tool, then the parameters.
    args.push_back(elevated ? rtl::ExpandFileName(program) : program);
    args.insert(args.end(), params.begin(), params.end());
    return Spawn(args, directory, wait);
}

} // namespace

// Splits text by the Windows quoting rules. Blanks separate arguments only outside quotes, and an
// unclosed quote runs to the end of the text.
std::vector<std::string> ParseCommandLine(const std::string& text) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
            ++i;
            continue;
        }
        // Set even for a quote that adds no character, so "" yields an empty argument.
        inArg = true;
        if (c == '\\') {
            size_t count = 0;
            while (i < text.size() && text[i] == '\\')
                ++count, ++i;
            // Backslashes are special only before a quote: three give one backslash and a literal
            // quote; two give one backslash and leave the quote to open or close on the next pass.
            if (i < text.size() && text[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            // Inside quotes a doubled quote is one literal quote and the quoting goes on: "a""b"
            // gives a"b.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArg)
        args.push_back(current);
    return args;
}

int ShellExecute(void* ownerWindow, const std::string& verb, const std::string& file,
                 const std::string& parameters, const std::string& directory, int showCommand) {
    return ShellExecute(ownerWindow, verb, file, ParseCommandLine(parameters), directory, showCommand);
}

int ShellExecute(void*, const std::string& verb, const std::string& file,
                 const std::vector<std::string>& params, const std::string& directory, int) {
    return Execute(verb, file, params, directory, false);
}

// The wait applies only to programs Spawn starts itself; opening a document or URI returns once
// the handler was launched.
int ShellExecuteAndWait(void*, const std::string& verb, const std::string& file,
                        const std::vector<std::string>& params, const std::string& directory, int) {
    return Execute(verb, file, params, directory, true);
}

// An empty function brings back the GLib launcher.
void SetDefaultHandlerLauncher(std::function<bool(const std::string& uri)> launcher) {
    std::lock_guard<std::mutex> guard(ShellLock);
    CustomLauncher = std::move(launcher);
}

void SetElevationProgram(const std::string& path) {
    std::lock_guard<std::mutex> guard(ShellLock);
    CustomElevation = path;
}

// The spawner receives the complete argument list, including the elevation prefix, and its result
// is returned unchanged.
void SetProgramSpawner(TProgramSpawner spawner) {
    std::lock_guard<std::mutex> guard(ShellLock);
    CustomSpawner = std::move(spawner);
}

// True means the shell was started, not that the file was removed. A negative delay counts as 0;
// 1500 becomes 1.5 seconds.
bool DeleteFileLater(const std::string& file, int delayMs) {
    // A shell of its own session, with no standard streams: it sleeps, removes the file and ends.
    const std::string seconds = std::to_string(std::max(delayMs, 0) / 1000.0);
    // Delay and file name travel as $1 and $2 ("sh" fills $0), so blanks or quotes in the name are
    // never parsed as shell code. The "--" protects names that begin with a dash.
    std::vector<std::string> args{"/bin/sh", "-c", "sleep \"$1\"; rm -f -- \"$2\"", "sh", seconds, file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // In its own session the shell is detached from the caller's terminal and can outlast it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

} // namespace winapi
