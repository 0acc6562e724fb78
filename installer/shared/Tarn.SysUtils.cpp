#include "installer/shared/Tarn.SysUtils.h"

#include "design/core/Lumo.Utilities.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Params.h"
#include "platform/rtl/SysUtils.h"

namespace Tarn {

namespace {

// The switches whose next argument is their value ("-installpath /opt", "-language de").
bool TakesValue(const std::string& argument) {
    if (argument.size() <= 1 || (argument[0] != '-' && argument[0] != '/'))
        return false;
    const std::string name = rtl::LowerCase(argument.substr(1));
    return name == "installpath" || name == "language";
}

} // namespace

std::string GetParametersLine() {
    std::string line;
    bool isValue = false;
    for (int i = 1; i <= rtl::ParamCount(); ++i) {
        // Every argument is passed on as it stands: switches with their dash or slash, and values,
        // also a folder right under the root ("/opt").
        std::string argument = rtl::ParamStr(i);
        isValue = !isValue && TakesValue(argument);
        if (argument.find(' ') != std::string::npos)
            argument = "\"" + argument + "\"";
        line += (line.empty() ? "" : " ") + argument;
    }
    return line;
}

std::string GetParameterValue(const std::string& name) {
    const int index = Lumo::FindParameter(name);
    return index < 0 ? "" : rtl::ParamStr(index + 1);
}

void GetIconLocation(const std::string& location, std::string& fileName, int& index) {
    fileName = location;
    index = 0;
    if (rtl::FileExists(location))
        return;
    const std::string folder = rtl::ExtractFilePath(location);
    const std::string name = rtl::ExtractFileName(location);
    const size_t comma = name.rfind(',');
    if (comma == std::string::npos)
        return;
    std::string number = name.substr(comma + 1);
    std::erase(number, ' ');
    int32_t value = 0;
    if (!rtl::TryStrToInt(number, value))
        return;
    fileName = rtl::IncludeTrailingPathDelimiter(folder) + name.substr(0, comma);
    if (folder.empty())
        fileName = name.substr(0, comma);
    index = value;
}

} // namespace Tarn
