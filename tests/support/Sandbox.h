#pragma once
// A temporary folder that is removed with everything in it when the object goes.

#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // Path() + "/" + name
    std::string operator/(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

// Points $HOME, $XDG_*, $TMPDIR and $PLATFORM_SYSTEM_ROOT into a fresh folder for this test
// process, keeps GSettings in memory and removes the display and session-bus variables, so no test
// touches the real home, settings or desktop.
void EnterSandbox();
const std::string& SandboxRoot();

} // namespace testing_support
