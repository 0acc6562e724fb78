#include "installer/shared/Tarn.Instances.h"

#include "design/core/Lumo.Instances.h"
#include "platform/rtl/Exception.h"
#include "platform/win/Semaphores.h"

#include <memory>

namespace Tarn {

namespace {

std::unique_ptr<winapi::TNamedSemaphore> Semaphore;

} // namespace

std::string InstanceName() {
    return Lumo::InstanceSemaphoreName();
}

bool StartInstanceGuard(bool, bool) {
    ReleaseInstanceGuard();
    // Without a lock file nothing can tell instances apart: this one then counts as the first.
    Semaphore = std::make_unique<winapi::TNamedSemaphore>(InstanceName());
    return !HasOtherInstance();
}

bool HasOtherInstance() {
    if (!Semaphore)
        throw rtl::Exception("Semaphore is not created.");
    return Semaphore->Valid() && Semaphore->AlreadyExisted();
}

void ReleaseInstanceGuard() {
    Semaphore.reset();
}

} // namespace Tarn
