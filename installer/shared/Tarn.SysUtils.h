#pragma once
// The installer's and uninstaller's command-line helpers. Switches are found as the design system
// finds them (Lumo::FindParameter): a leading "/" introduces a switch name like "-".

#include <string>

namespace Tarn {

// Every argument: switch names with a leading "/" as "-", arguments holding a blank in double
// quotes, joined by single blanks. Paths and the values of "-installpath" and "-language" keep their
// leading "/".
std::string GetParametersLine();
// The argument after the switch; empty when the switch or its value is missing.
std::string GetParameterValue(const std::string& name);
// "file,index" (or an existing file, index 0).
void GetIconLocation(const std::string& location, std::string& fileName, int& index);

} // namespace Tarn
