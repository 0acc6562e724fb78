#pragma once
// Named semaphores as the single-instance guards use them: the name stands for a lock file
// "<name>.lock" in the user's runtime folder ($XDG_RUNTIME_DIR, else $TMPDIR or /tmp). Every open
// semaphore holds a shared lock on that file until it is closed; the kernel drops the lock when its
// process ends, however it ends. So "already exists" means: another open semaphore of that name
// (another process, or another one in this process) holds a share.

#include <string>

namespace winapi {

class TNamedSemaphore {
public:
    // Opens the semaphore of this name ("/" in it becomes "_"). Never raises: when the lock file
    // cannot be opened the semaphore is not valid and nothing else is known.
    explicit TNamedSemaphore(const std::string& name);
    ~TNamedSemaphore();
    TNamedSemaphore(const TNamedSemaphore&) = delete;
    TNamedSemaphore& operator=(const TNamedSemaphore&) = delete;

    bool Valid() const { return FFile >= 0; }
    // Another open semaphore of the name existed when this one was opened.
    bool AlreadyExisted() const { return FAlreadyExisted; }

private:
    int FFile = -1;
    bool FAlreadyExisted = false;
};

} // namespace winapi
