#include "platform/vcl/MessageBox.h"

#include "platform/rtl/MainThread.h"
#include "platform/vcl/backend/WindowBackend.h"

namespace vcl {

int MessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    if (!rtl::IsMainThread()) {
        // Windows belong to the main thread; a worker must not wait for a main thread that may
        // be waiting for it.
        rtl::QueueCall(nullptr, [text, caption, type] { MessageBox(text, caption, type); });
        return IDOK;
    }
    return backend::CurrentBackend().MessageBox(text, caption, type);
}

void MessageBeep(uint32_t type) {
    if (!rtl::IsMainThread()) {
        rtl::QueueCall(nullptr, [type] { MessageBeep(type); });
        return;
    }
    backend::CurrentBackend().Beep(type);
}

} // namespace vcl
