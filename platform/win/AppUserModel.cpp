/*
 * Holds one optional identifier for the whole process behind a mutex, so that any thread may set
 * or read it; readers get their own copy.
 */
#include "platform/win/AppUserModel.h"

#include <mutex>

namespace winapi {

namespace {

std::mutex IdLock;
std::optional<std::string> ExplicitId;

} // namespace

bool SetCurrentProcessExplicitAppUserModelID(const std::string& id) {
    if (id.find('\0') != std::string::npos)
        return false;
    std::lock_guard lock(IdLock);
    ExplicitId = id;
    return true;
}

std::optional<std::string> GetCurrentProcessExplicitAppUserModelID() {
    std::lock_guard lock(IdLock);
    return ExplicitId;
}

} // namespace winapi
