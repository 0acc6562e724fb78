#include "platform/win/Semaphores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace winapi {

namespace {

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return runtime;
    const char* temp = std::getenv("TMPDIR");
    return temp && *temp ? temp : "/tmp";
}

// A lock on the file's first byte, held per open file (not per process), so two semaphores of one
// process see each other as two processes' would. Answers 0 or the error number.
int LockFirstByte(int file, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int result;
    do
        result = fcntl(file, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

} // namespace

TNamedSemaphore::TNamedSemaphore(const std::string& name) {
    std::string fileName = name;
    for (char& c : fileName)
        if (c == '/')
            c = '_';
    FFile = open((LockFolder() + "/" + fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FFile < 0)
        return;
    // Alone when nobody holds a share: the exclusive lock then turns into a share at once (a lock
    // conversion of this kind is atomic, so two starting instances cannot both find themselves
    // alone). Otherwise take a share too; the wait only lasts while a starting instance holds the
    // exclusive lock between its two steps.
    const int error = LockFirstByte(FFile, F_WRLCK, false);
    if (error == 0)
        LockFirstByte(FFile, F_RDLCK, false);
    else if (error == EAGAIN || error == EACCES) {
        FAlreadyExisted = true;
        LockFirstByte(FFile, F_RDLCK, true);
    }
}

TNamedSemaphore::~TNamedSemaphore() {
    if (FFile >= 0)
        close(FFile);
}

} // namespace winapi
