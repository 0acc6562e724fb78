/*
 * Wraps the shell's launch call and derives the program's folder from its own path, parameter 0.
 */
#include "utility/Tarn.SysUtils.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/win/Shell.h"

namespace Tarn {

bool ShellRun(const std::string& fileName, bool show, const std::string& parameters, bool elevated,
              const std::string& directory) {
    // ShellExecute signals success by a value above 32; lower values are error codes.
    return winapi::ShellExecute(nullptr, elevated ? "runas" : "open", fileName, parameters, directory,
                                show ? winapi::SW_SHOWNORMAL : winapi::SW_HIDE) > 32;
}

std::string GetApplicationFolder() {
    return rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(rtl::ParamStr(0)));
}

} // namespace Tarn
