#include "installer/shared/Tarn.Instances.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Params.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace Tarn {

namespace {

int LockFile = -1;
bool OtherInstance = false;

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return runtime;
    const char* temp = std::getenv("TMPDIR");
    return temp && *temp ? temp : "/tmp";
}

} // namespace

const std::string& InstanceName() {
    static const std::string name = [] {
        std::string result;
        for (const char c : rtl::ParamStr(0)) {
            if (c == ':')
                continue;
            result += c == '.' || c == '/' || c == '\\' ? '_' : c;
        }
        return result.size() > 100 ? result.substr(result.size() - 100) : result;
    }();
    return name;
}

bool StartInstanceGuard(bool, bool) {
    ReleaseInstanceGuard();
    const std::string path = LockFolder() + "/" + InstanceName() + ".lock";
    LockFile = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (LockFile < 0) {
        // Without a lock file nothing can tell instances apart: this one counts as the first.
        OtherInstance = false;
        LockFile = -2;
        return true;
    }
    // Alone when nobody holds a share; then every instance, also one that runs despite another
    // (forced), keeps a share for its whole life.
    OtherInstance = flock(LockFile, LOCK_EX | LOCK_NB) != 0;
    flock(LockFile, LOCK_SH | LOCK_NB);
    return !OtherInstance;
}

bool HasOtherInstance() {
    if (LockFile == -1)
        throw rtl::Exception("Semaphore is not created.");
    return OtherInstance;
}

void ReleaseInstanceGuard() {
    if (LockFile >= 0)
        close(LockFile);
    LockFile = -1;
    OtherInstance = false;
}

} // namespace Tarn
