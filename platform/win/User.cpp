/*
 * Answers who the process runs as, mostly from the password database entry of the effective user
 * id. Names fall back step by step: the display name to the logon name, and that to the
 * environment, before an error is raised. The account picture lookup builds on the logon name but
 * survives its failure. The administrator test can be replaced at run time, so its function is
 * guarded by a lock.
 */
#include "platform/win/User.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/win/DesktopSettings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace winapi {

namespace {

std::mutex AdminLock;
std::function<bool()> AdminCheck;

// The strings in entry point into buffer, so the caller must keep buffer alive while it reads
// them. A lookup that succeeds without a match returns 0 and leaves found null, hence both tests.
bool PasswordEntry(uid_t uid, struct passwd& entry, std::vector<char>& buffer) {
    buffer.assign(16384, '\0');
    struct passwd* found = nullptr;
    return getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found;
}

} // namespace

std::string GetUserName() {
    struct passwd entry;
    std::vector<char> buffer;
    if (PasswordEntry(geteuid(), entry, buffer) && entry.pw_name && *entry.pw_name)
        return entry.pw_name;
    const char* user = std::getenv("USER");
    if (user && *user)
        return user;
    rtl::RaiseLastOSError(ENOENT);
}

std::string GetUserDisplayName() {
    struct passwd entry;
    std::vector<char> buffer;
    if (PasswordEntry(geteuid(), entry, buffer) && entry.pw_gecos) {
        std::string gecos = entry.pw_gecos;
        // Keeps what precedes the first comma: "Full Name,Room 5" gives "Full Name". Without a
        // comma find returns npos and the whole field stays.
        gecos = gecos.substr(0, gecos.find(','));
        if (!gecos.empty())
            return gecos;
    }
    return GetUserName();
}

std::string GetUserSid(const std::string& userName) {
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwnam_r(userName.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        rtl::RaiseLastOSError(ENOENT);
    // The machine's three sub-authorities come from its machine id, so identifiers differ between
    // machines and stay the same across runs.
    uint32_t parts[3] = {0, 0, 0};
    std::ifstream file(GetSystemRoot() + "/etc/machine-id");
    std::string id;
    if (!(file >> id))
        std::ifstream("/etc/machine-id") >> id;
    // Eight hex digits make one part, so an id starting 0000000a0000000b0000000c gives 10-11-12. A
    // shorter or missing id leaves the remaining parts 0.
    for (int i = 0; i < 3 && id.size() >= static_cast<size_t>(8 * (i + 1)); ++i)
        parts[i] = static_cast<uint32_t>(std::strtoul(id.substr(8 * i, 8).c_str(), nullptr, 16));
    return "S-1-5-21-" + std::to_string(parts[0]) + "-" + std::to_string(parts[1]) + "-" +
           std::to_string(parts[2]) + "-" + std::to_string(entry.pw_uid);
}

std::string GetAccountPicturePath() {
    std::string user;
    try {
        user = GetUserName();
    } catch (const rtl::Exception&) {
    }
    if (!user.empty()) {
        const std::string icon = GetSystemRoot() + "/var/lib/AccountsService/icons/" + user;
        if (rtl::FileExists(icon))
            return icon;
    }
    const std::string face = GetHomeFolder() + "/.face";
    return rtl::FileExists(face) ? face : "";
}

bool IsUserAnAdmin() {
    std::function<bool()> check;
    {
        std::lock_guard<std::mutex> guard(AdminLock);
        // Copied under the lock and called after its release, so a check may itself call
        // SetAdminCheck without deadlock.
        check = AdminCheck;
    }
    return check ? check() : geteuid() == 0;
}

void SetAdminCheck(std::function<bool()> check) {
    std::lock_guard<std::mutex> guard(AdminLock);
    AdminCheck = std::move(check);
}

} // namespace winapi
