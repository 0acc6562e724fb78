/*
 * Keeps a close-on-exec duplicate of standard output in one process-wide handle, where -1 means
 * detached. Attaching fills it, writing loops on it until the text is out or an error ends the
 * loop, and detaching closes it. The handle has no lock, so attaching, writing and detaching must
 * not overlap between threads.
 */
#include "platform/win/Console.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace winapi {

namespace {

int ConsoleHandle = -1;

// Blocks SIGPIPE on this thread for the lifetime of the object; a SIGPIPE that a write raised
// meanwhile is taken off the thread before the old mask comes back.
class TPipeSignalGuard {
public:
    TPipeSignalGuard() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        FWasPending = sigismember(&pending, SIGPIPE) == 1;
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &FOldMask);
    }
    ~TPipeSignalGuard() {
        // A SIGPIPE that was pending before the guard is not this write's and stays pending; the
        // zero timeout keeps the wait from blocking.
        if (FBrokenPipe && !FWasPending) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            while (sigtimedwait(&pipe, nullptr, &now) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &FOldMask, nullptr);
    }
    void BrokenPipe() { FBrokenPipe = true; }

private:
    sigset_t FOldMask;
    bool FWasPending = false;
    bool FBrokenPipe = false;
};

} // namespace

bool AttachConsole() {
    if (ConsoleHandle >= 0)
        return false;
    // Asking for 3 or higher keeps the copy off descriptors 0 to 2, even when one of them is
    // closed.
    const int handle = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (handle < 0)
        return false;
    ConsoleHandle = handle;
    return true;
}

void FreeConsole() {
    if (ConsoleHandle < 0)
        return;
    close(ConsoleHandle);
    ConsoleHandle = -1;
}

bool ConsoleAttached() {
    return ConsoleHandle >= 0;
}

bool WriteConsole(std::string_view text) {
    if (ConsoleHandle < 0)
        return false;
    TPipeSignalGuard guard;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(ConsoleHandle, text.data() + done, text.size() - done);
        // A write may take only part of the text, so the loop goes on from the first unwritten
        // byte.
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{ConsoleHandle, POLLOUT, 0};
            if (poll(&ready, 1, 1000) > 0)
                continue;
            return false;
        }
        if (n < 0 && errno == EPIPE)
            guard.BrokenPipe();
        return false;
    }
    return true;
}

} // namespace winapi
