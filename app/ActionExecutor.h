#pragma once
// Runs a session: one worker thread per action waits by the action's kind and raises the action's
// fire flag; the main thread's pass clears raised flags and presents the actions' assets.
// Workers never touch windows, assets or files.

#include "app/QuelloraProgram.h"
#include "platform/rtl/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Quellora {

class TActionExecutorThread final : public rtl::TThread {
public:
    // A worker for SessionActions[actionIndex]; Start runs it.
    explicit TActionExecutorThread(int actionIndex);
    ~TActionExecutorThread() override;
    int ActIndex() const { return FActIndex; }

protected:
    void Execute() override;

private:
    void RunAction();
    void SignalFire();
    // Waits the given number of one-second steps, ending early on a terminate request.
    void WaitSeconds(int64_t seconds);

    int FActIndex;
};

// The run-time state of the session is the program's (QuelloraProgram.h): ExecutorThreads,
// FireFlags, SessionStopped, SessionStartTime, PauseStartTime. An entry of ExecutorThreads is the
// live worker of that action and becomes null when the worker ends; each worker writes only its
// own entry and fire flag.

enum class TStartResult { Started, NoActions, AlreadyRunning };

TStartResult StartSession();
// Pauses a running session or resumes a paused one; returns true when the session is now paused.
bool TogglePauseSession();
// Asks every worker to end, then resumes paused ones, and raises SessionStopped; does not wait. A
// worker whose wait ended during a pause therefore never fires after the stop.
void StopSession();
// Stops the session and joins every worker: at shutdown, before the state goes away.
void ShutdownExecutor();

bool IsSessionRunning();
bool IsSessionPaused();
bool IsSessionStopping();
int AliveWorkerCount();
// Whole seconds of session time, pauses left out once resumed.
int64_t SessionElapsedSeconds();

// Presents one firing: the asset's index in AssetLibrary and the action's duration in seconds.
using TPresentProc = std::function<void(int assetIndex, uint32_t duration)>;

// The pass: clears each raised flag in index order and presents its action's asset; an asset
// that is no longer in the library ends the pass (later flags wait for the next pass).
void ExecutorPass(const TPresentProc& present);

// OnSessionSignal (the program's) runs on the main thread soon after a worker raised its fire flag
// or ended, so that nobody has to poll. Signals that arrive before it has run make one call. Main
// thread only.

} // namespace Quellora
