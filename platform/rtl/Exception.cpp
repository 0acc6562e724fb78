/*
 * Turns an errno value into a thrown EOSError with its code and text, and raises the silent
 * EAbort.
 */
#include "platform/rtl/Exception.h"

#include <cerrno>
#include <cstring>

namespace rtl {

void RaiseLastOSError() {
    RaiseLastOSError(errno);
}

void RaiseLastOSError(int errorCode) {
    throw EOSError("System Error.  Code: " + std::to_string(errorCode) + ".\n" + std::strerror(errorCode),
                   errorCode);
}

void Abort() {
    throw EAbort();
}

} // namespace rtl
