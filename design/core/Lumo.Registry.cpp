/*
 * Adapts the shared key-path registry class to full hive names, a selectable 32-bit or 64-bit view
 * and failure messages for the user. The base class gets LookUpHive at construction and has two
 * overrides here: ViewFlag supplies the access flag for the chosen mode, and Failed turns a failed
 * operation into a message. Messages go to one process-wide handler guarded by a mutex, or to the
 * plain message box when no handler is set.
 */
#include "design/core/Lumo.Registry.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/MessageBox.h"

#include <mutex>

namespace Lumo {

using namespace winapi;

namespace {

// Guards MessageHandler, which may be replaced on one thread while another reports a failure.
std::mutex HandlerLock;
std::function<void(const std::string&)> MessageHandler;

void ShowRegistryError(TRegistryError kind) {
    const char* text = "";
    switch (kind) {
    case TRegistryError::reAccessDenied:
        text = "Windows Registry Error: Access Denied";
        break;
    case TRegistryError::reKeyNoExist:
        text = "Windows Registry Error: The specified key does not exist";
        break;
    case TRegistryError::reReadError:
        text = "Windows Registry Error: Cannot read from the Windows Registry";
        break;
    // No error means no message; the handler is not called with an empty text.
    case TRegistryError::reNone:
        return;
    }
    std::function<void(const std::string&)> handler;
    {
        // The handler is copied under the lock and called after its release. A handler that itself
        // calls SetRegistryMessageHandler would otherwise block on a mutex its own thread holds.
        std::lock_guard<std::mutex> guard(HandlerLock);
        handler = MessageHandler;
    }
    if (handler)
        handler(text);
    else
        vcl::MessageBox(text);
}

const std::pair<const char*, HKEY> HiveNames[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                                                  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                                  {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                                  {"HKEY_USERS", HKEY_USERS},
                                                  {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};

// The full names only, compared with case.
bool LookUpHive(const std::string& component, HKEY& hive) {
    for (const auto& [name, key] : HiveNames) {
        // An abbreviation such as "HKCU" or a lower-case name matches no entry, and hive is then
        // left unchanged.
        if (component == name) {
            hive = key;
            return true;
        }
    }
    return false;
}

} // namespace

void SetRegistryMessageHandler(std::function<void(const std::string& text)> handler) {
    std::lock_guard<std::mutex> guard(HandlerLock);
    // A message already being shown finishes with the copy it took; the new handler serves the
    // following ones.
    MessageHandler = std::move(handler);
}

void SplitLastComponent(const std::string& preparedPath, std::string& parent, std::string& last) {
    SplitLastKeyComponent(preparedPath, parent, last);
}

// ---- routines on an opened registry object ----

uint32_t RegistryReadCardinal(TRegistry& registry, const std::string& name) {
    // The bits are kept and only read as unsigned: a stored -1 comes back as 4294967295.
    return static_cast<uint32_t>(registry.ReadInteger(name));
}

void RegistryRenameKey(TRegistry& registry, const std::string& oldName, const std::string& newName) {
    registry.MoveKey(oldName, newName, true);
}

std::string RegistryCloneKey(TRegistry& registry, const std::string& oldName) {
    return CloneRegistryKey(registry, oldName);
}

void RegistryCopyKey(TRegistry& registry, const std::string& source, const std::string& destination,
                     bool deleteSource) {
    CopyRegistryKey(registry, source, destination, deleteSource);
}

// ---- FXRegistry ----

FXRegistry::FXRegistry() : TKeyPathRegistry(&LookUpHive) {}

// Picks the 64-bit view if no mode was chosen yet and leaves a chosen one alone. The answer is
// true in either case, so the call matters for its effect on the mode.
bool FXRegistry::WinModeLoaded() {
    if (FRegistryMode == TRegistryMode::rmUnloaded)
        ResetRegistryMode();
    return true;
}

void FXRegistry::ResetRegistryMode() {
    FRegistryMode = TRegistryMode::rmWindows64;
}

uint32_t FXRegistry::ViewFlag() const {
    switch (FRegistryMode) {
    case TRegistryMode::rmWindows32:
        return KEY_WOW64_32KEY;
    case TRegistryMode::rmWindows64:
        return KEY_WOW64_64KEY;
    // rmUnloaded and rmAutomatic request no particular view. A new FXRegistry is in this state
    // until SetRegistryMode, ResetRegistryMode or WinModeLoaded changes its mode.
    default:
        return 0;
    }
}

// A failed change is reported as denied access and a failed rename as a missing key, whatever the
// underlying cause; reading and testing for a key share one message.
void FXRegistry::Failed(TOperation operation) {
    switch (operation) {
    case TOperation::Change:
        ShowRegistryError(TRegistryError::reAccessDenied);
        break;
    case TOperation::Rename:
        ShowRegistryError(TRegistryError::reKeyNoExist);
        break;
    case TOperation::Read:
    case TOperation::KeyExists:
        ShowRegistryError(TRegistryError::reReadError);
        break;
    }
}

// ---- FXQuickReg ----

bool FXQuickReg::CreateKey(const std::string& keyLocation) {
    // The temporary starts in rmUnloaded and is gone after the statement, so a mode set on another
    // FXRegistry has no effect here. The same holds for the calls below.
    return FXRegistry().CreateKey(keyLocation);
}

bool FXQuickReg::DeleteKey(const std::string& keyLocation) {
    return FXRegistry().DeleteKey(keyLocation);
}

bool FXQuickReg::DeleteValue(const std::string& keyLocation, const std::string& valueName) {
    return FXRegistry().DeleteValue(keyLocation, valueName);
}

std::string FXQuickReg::GetStringValue(const std::string& keyLocation, const std::string& valueName) {
    return FXRegistry().GetStringValue(keyLocation, valueName);
}

bool FXQuickReg::GetValueExists(const std::string& keyLocation, const std::string& valueName) {
    return FXRegistry().GetValueExists(keyLocation, valueName);
}

bool FXQuickReg::KeyExists(const std::string& keyLocation) {
    return FXRegistry().KeyExists(keyLocation);
}

bool FXQuickReg::RenameKey(const std::string& keyLocation, const std::string& newName) {
    return FXRegistry().RenameKey(keyLocation, newName);
}

} // namespace Lumo
