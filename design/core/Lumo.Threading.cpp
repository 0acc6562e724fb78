/*
 * Tests the pointer before asking the thread for its started and finished states.
 */
#include "design/core/Lumo.Threading.h"

#include "platform/rtl/Thread.h"

namespace Lumo {

bool IsRunning(const rtl::TThread* thread) {
    return thread && thread->Started() && !thread->Finished();
}

} // namespace Lumo
