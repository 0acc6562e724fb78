/*
 * Detects another running instance by opening a named semaphore and asking whether it existed
 * before. The name is worked out on first use and then kept, so a name of the program's own has to
 * be set before the first check; semaphores already opened keep the name they were opened with.
 */
#include "design/core/Lumo.Instances.h"

#include "platform/rtl/Params.h"
#include "platform/rtl/Utf16.h"
#include "platform/win/Semaphores.h"

#include <memory>
#include <vector>

namespace Lumo {

namespace {

std::string CachedName;
// Open for the life of the process: closing one would tell later instances that this one ended.
std::vector<std::unique_ptr<winapi::TNamedSemaphore>> OpenSemaphores;

constexpr size_t MaxNameLength = 100;

} // namespace

std::string InstanceSemaphoreName() {
    if (CachedName.empty()) {
        std::string name;
        for (const char c : rtl::ParamStr(0)) {
            if (c == ':')
                continue;
            name += c == '.' || c == '/' || c == '\\' ? '_' : c;
        }
        std::u16string units = rtl::Utf8ToUtf16(name);
        // The front is dropped because the end holds the file name: of 130 units the first 30 go.
        if (units.size() > MaxNameLength)
            units.erase(0, units.size() - MaxNameLength);
        CachedName = rtl::Utf16ToUtf8(units);
    }
    return CachedName;
}

void SetInstanceSemaphoreName(const std::string& Name) {
    // An empty Name makes the next request derive the name from the path again.
    CachedName = Name;
}

bool IsOtherInstanceRunning() {
    auto semaphore = std::make_unique<winapi::TNamedSemaphore>(InstanceSemaphoreName());
    const bool other = semaphore->Valid() && semaphore->AlreadyExisted();
    OpenSemaphores.push_back(std::move(semaphore));
    return other;
}

void FinalizeInstances() {
    CachedName.clear();
    OpenSemaphores.clear();
}

} // namespace Lumo
