#pragma once
// Thread state queries.

namespace rtl {
class TThread;
}

namespace Lumo {

// True when the thread has been started and has not finished; false for no thread.
bool IsRunning(const rtl::TThread* thread);

} // namespace Lumo
