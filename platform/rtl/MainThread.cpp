/*
 * Hands calls from other threads to the main thread through one locked queue. Post appends a call,
 * notifies the condition variable and writes to an eventfd, so the main thread notices it whether
 * it blocks in MainThreadWaitUntil or in the GLib loop; the loop reacts only once
 * WatchMainThreadQueue has run. ServeMainThreadQueue runs the calls in order with the lock
 * released and marks each one done, which frees a caller blocked in SynchronizeCall.
 */
#include "platform/rtl/MainThread.h"

#include "platform/rtl/Exception.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace rtl {

namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id MainThreadId = std::this_thread::get_id();

struct Call {
    const TThread* Owner;
    std::function<void()> Method;
    bool Waited; // a caller blocks until Done
    bool Done = false;
    bool Cancelled = false;
    std::exception_ptr Error;
};

struct Queue {
    // Other threads wake the main loop through this descriptor only: they never call into GLib.
    int WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    bool Watched = false; // main thread only
    std::mutex Lock;
    std::condition_variable Changed; // wakes the main thread's waits and the waiting callers
    std::deque<std::shared_ptr<Call>> Calls;
    UnhandledExceptionHandler Handler;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

gboolean ServeFromLoop(gint fd, GIOCondition, gpointer) {
    uint64_t count;
    // One read returns the whole counter and resets it, so three posts may cause a single wake-up;
    // serving therefore empties the queue. Draining first lets a later post wake the loop again.
    while (read(fd, &count, sizeof count) > 0) {
    }
    ServeMainThreadQueue();
    return G_SOURCE_CONTINUE;
}

void Post(std::shared_ptr<Call> call) {
    Queue& q = TheQueue();
    {
        std::lock_guard guard(q.Lock);
        q.Calls.push_back(std::move(call));
    }
    q.Changed.notify_all();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(q.WakeFd, &one, sizeof one);
}

} // namespace

bool IsMainThread() {
    return std::this_thread::get_id() == MainThreadId;
}

bool SynchronizeCall(const TThread* owner, std::function<void()> method) {
    if (IsMainThread()) {
        method();
        return true;
    }
    auto call = std::make_shared<Call>(Call{owner, std::move(method), true, false, false, nullptr});
    Post(call);
    Queue& q = TheQueue();
    std::unique_lock lock(q.Lock);
    q.Changed.wait(lock, [&] { return call->Done || call->Cancelled; });
    if (call->Error)
        std::rethrow_exception(call->Error);
    return call->Done;
}

void QueueCall(const TThread* owner, std::function<void()> method) {
    Post(std::make_shared<Call>(Call{owner, std::move(method), false, false, false, nullptr}));
}

void RemoveQueuedCalls(const TThread* owner) {
    Queue& q = TheQueue();
    {
        std::lock_guard guard(q.Lock);
        for (auto it = q.Calls.begin(); it != q.Calls.end();) {
            // A call already taken off the queue is not found here: it still runs to its end,
            // possibly after this function returns.
            if ((*it)->Owner == owner) {
                (*it)->Cancelled = true;
                it = q.Calls.erase(it);
            } else {
                ++it;
            }
        }
    }
    q.Changed.notify_all();
}

void WatchMainThreadQueue() {
    Queue& q = TheQueue();
    if (!IsMainThread() || q.Watched || q.WakeFd < 0)
        return;
    q.Watched = true;
    g_unix_fd_add(q.WakeFd, G_IO_IN, ServeFromLoop, nullptr);
}

bool ServeMainThreadQueue() {
    if (!IsMainThread())
        return false;
    Queue& q = TheQueue();
    bool ran = false;
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard guard(q.Lock);
            if (q.Calls.empty())
                break;
            // Taken off before it runs, so a method that serves the queue itself cannot start the
            // same call twice.
            call = std::move(q.Calls.front());
            q.Calls.pop_front();
        }
        ran = true;
        try {
            call->Method();
        } catch (...) {
            if (call->Waited)
                call->Error = std::current_exception();
            else
                HandleUnhandledException(std::current_exception());
        }
        {
            std::lock_guard guard(q.Lock);
            // Set under the lock, also after an exception, so a waiter cannot miss the change
            // between testing its condition and going to sleep.
            call->Done = true;
        }
        q.Changed.notify_all();
    }
    return ran;
}

void MainThreadWaitUntil(const std::function<bool()>& done) {
    Queue& q = TheQueue();
    for (;;) {
        ServeMainThreadQueue();
        std::unique_lock lock(q.Lock);
        if (done())
            return;
        // done() is evaluated with the queue's lock held, so it must not post calls or otherwise
        // take that lock.
        q.Changed.wait(lock, [&] { return !q.Calls.empty() || done(); });
        // An empty queue here means done() ended the wait; otherwise the loop serves the new calls
        // and tests again.
        if (q.Calls.empty())
            return;
    }
}

// Passing through the lock waits until the main thread either sleeps or has yet to test done(), so
// the notification is not lost.
void WakeMainThread() {
    Queue& q = TheQueue();
    { std::lock_guard guard(q.Lock); }
    q.Changed.notify_all();
}

void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler) {
    Queue& q = TheQueue();
    std::lock_guard guard(q.Lock);
    q.Handler = std::move(handler);
}

void HandleUnhandledException(std::exception_ptr error) {
    UnhandledExceptionHandler handler;
    {
        Queue& q = TheQueue();
        std::lock_guard guard(q.Lock);
        // Copied so that the handler runs unlocked and may queue calls or install another handler.
        handler = q.Handler;
    }
    if (handler) {
        handler(error);
        return;
    }
    // Rethrown to find its type: EAbort ends silently, anything else is reported.
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unhandled exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception\n");
    }
}

} // namespace rtl
