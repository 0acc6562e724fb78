/*
 * Probes the target's folder after a failed write and words the first cause that fits, from
 * missing folder through drive state to permissions.
 */
#include "app/SaveFailure.h"

#include "platform/rtl/Files.h"
#include "utility/Tarn.Languages.AppLocalizations.Global.h"

#include <sys/statvfs.h>
#include <unistd.h>

namespace Quellora {

namespace {

std::string Reason(const std::string& key) {
    return Tarn::GlobalLanguageManager() ? Tarn::LangStr(key, "DIALOGS") : "[[DIALOGS@" + key + "]]";
}

} // namespace

std::string SaveFailureReason(const std::string& path) {
    const std::string folder = rtl::ExtractFileDir(path);
    if (!rtl::DirectoryExists(folder))
        return Reason("reason_nofolder");
    struct statvfs drive {};
    if (statvfs(folder.c_str(), &drive) == 0) {
        if (drive.f_flag & ST_RDONLY)
            return Reason("reason_readonly");
        // f_bavail leaves out blocks reserved for root, so a drive can count as full with some
        // still free.
        if (drive.f_bavail == 0)
            return Reason("reason_full");
    }
    if (access(folder.c_str(), W_OK) != 0 || (rtl::FileExists(path) && access(path.c_str(), W_OK) != 0))
        return Reason("reason_denied");
    return Reason("reason_unknown");
}

} // namespace Quellora
