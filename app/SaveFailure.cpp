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
        if (drive.f_bavail == 0)
            return Reason("reason_full");
    }
    if (access(folder.c_str(), W_OK) != 0 || (rtl::FileExists(path) && access(path.c_str(), W_OK) != 0))
        return Reason("reason_denied");
    return Reason("reason_unknown");
}

std::string PathOnLines(const std::string& path, size_t maxLine) {
    std::string text, line;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash + 1;
        const std::string piece = path.substr(start, end - start);
        if (!line.empty() && line.size() + piece.size() > maxLine) {
            text += line + "\n";
            line.clear();
        }
        line += piece;
        start = end;
    }
    return text + line;
}

} // namespace Quellora
