#pragma once
// The program's command line and its end.

#include <functional>
#include <string>
#include <vector>

namespace rtl {

// Called once by main with its arguments.
void SetCommandLine(int argc, char** argv);
void SetCommandLine(std::vector<std::string> arguments); // without the program itself (tests)
int ParamCount();
// 0: the full path of the running executable; 1..ParamCount: the arguments; else "".
std::string ParamStr(int index);

// Ends the process with an exit code at once, also while other threads run: the standard streams are
// flushed, static destructors do not run. Tests install a handler that throws instead.
[[noreturn]] void Halt(int exitCode);
void SetHaltHandler(std::function<void(int)> handler);

} // namespace rtl
