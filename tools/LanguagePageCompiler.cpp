// Build tool: compiles one language-page source into a .locbin page.
// usage: LanguagePageCompiler <source> <page.locbin>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "tools/LanguagePageSource.h"

#include <cstdio>
#include <exception>

// Exits with 2 for a wrong argument count, 1 when any step throws, and 0 once the page is written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: LanguagePageCompiler <source> <page.locbin>\n");
        return 2;
    }
    try {
        const std::string source = argv[1], target = argv[2];
        // The whole source is read, parsed and encoded before the target is touched, so a faulty
        // source leaves an earlier page as it was.
        const std::string bytes =
            Tools::EncodePage(Tools::ParsePageSource(rtl::ReadFileBytes(source), source));
        // A bare file name such as "home.locbin" has no folder part, so there is nothing to
        // create.
        const std::string folder = rtl::ExtractFileDir(target);
        if (!folder.empty() && !rtl::ForceDirectories(folder))
            throw rtl::Exception("Cannot create the folder " + folder);
        rtl::WriteFileAtomically(target, bytes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "LanguagePageCompiler: %s\n", error.what());
        return 1;
    }
    return 0;
}
