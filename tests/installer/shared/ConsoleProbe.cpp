// Runs console actions named on its command line and reports their results on standard error:
//   say:TEXT    QuickOutput(TEXT), then "said"
//   connect     Connect(false), "connect=0|1"
//   force       Connect(true), "force=0|1"
//   disconnect  Disconnect
//   parent      "parent=<path of the parent's program file>"
//   called      "called=0|1"

#include "installer/shared/Tarn.Console.h"

#include <cstdio>
#include <string>

using Tarn::sysconsole;

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        if (action.starts_with("say:")) {
            sysconsole::QuickOutput(action.substr(4));
            std::fprintf(stderr, "said\n");
        } else if (action == "connect") {
            std::fprintf(stderr, "connect=%d\n", sysconsole::Connect(false) ? 1 : 0);
        } else if (action == "force") {
            std::fprintf(stderr, "force=%d\n", sysconsole::Connect(true) ? 1 : 0);
        } else if (action == "disconnect") {
            sysconsole::Disconnect();
        } else if (action == "parent") {
            std::fprintf(stderr, "parent=%s\n", sysconsole::GetParentProcessName().c_str());
        } else if (action == "called") {
            std::fprintf(stderr, "called=%d\n", sysconsole::ConsoleCalled() ? 1 : 0);
        } else {
            std::fprintf(stderr, "unknown action %s\n", action.c_str());
            return 2;
        }
    }
    return 0;
}
