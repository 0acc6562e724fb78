#pragma once
// The main thread and the queue of calls that other threads hand to it. The queue is served by
// the GLib main loop and by every wait on the main thread (thread joins, nested loops), so a
// worker waiting in Synchronize never deadlocks with a main thread that is joining it.

#include <exception>
#include <functional>

namespace rtl {

class TThread;

bool IsMainThread();

// Runs method on the main thread and waits until it has run (at once when called there).
// Returns false when the call was cancelled by RemoveQueuedCalls before it ran.
// An exception thrown by method is rethrown in the calling thread.
bool SynchronizeCall(const TThread* owner, std::function<void()> method);
// Queues method for the main thread without waiting.
void QueueCall(const TThread* owner, std::function<void()> method);
// Cancels every call of owner that has not run yet; waiting callers are released.
void RemoveQueuedCalls(const TThread* owner);

// Lets the GLib main loop serve the queue (main thread; the main loop calls it).
void WatchMainThreadQueue();
// Runs every queued call (main thread only). Returns whether anything ran.
bool ServeMainThreadQueue();
// Blocks the main thread until done() is true, serving queued calls meanwhile. done() must become
// true through another thread, which then calls WakeMainThread().
void MainThreadWaitUntil(const std::function<bool()>& done);
void WakeMainThread();

// Where exceptions that escape event handlers and main-loop callbacks go: the application object
// installs its handler; the default one writes the message to the standard error output.
using UnhandledExceptionHandler = std::function<void(std::exception_ptr)>;
void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);
void HandleUnhandledException(std::exception_ptr error);

} // namespace rtl
