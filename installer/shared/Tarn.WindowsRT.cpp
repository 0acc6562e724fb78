/*
 * Reads and sets the process's application user-model identifier, and gives the running program's
 * path, whose file name stands in for a missing identifier.
 */
#include "installer/shared/Tarn.WindowsRT.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/win/AppUserModel.h"

namespace Tarn {

std::string GetProcessAppUserModelID() {
    // An empty identifier counts as none set.
    if (const auto id = winapi::GetCurrentProcessExplicitAppUserModelID(); id && !id->empty())
        return *id;
    return rtl::ExtractFileName(GetRunningProgramFile());
}

bool SetProcessAppUserModelID(const std::string& id) {
    return winapi::SetCurrentProcessExplicitAppUserModelID(id);
}

std::string GetRunningProgramFile() {
    return rtl::ParamStr(0);
}

} // namespace Tarn
