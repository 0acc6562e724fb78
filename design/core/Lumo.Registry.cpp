#include "design/core/Lumo.Registry.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/MessageBox.h"
#include "platform/win/KeyPathRegistry.h"

#include <mutex>

namespace Lumo {

using namespace winapi;

namespace {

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
    case TRegistryError::reNone:
        return;
    }
    std::function<void(const std::string&)> handler;
    {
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
        if (component == name) {
            hive = key;
            return true;
        }
    }
    return false;
}

uint32_t ViewFlag(TRegistryMode mode) {
    switch (mode) {
    case TRegistryMode::rmWindows32:
        return KEY_WOW64_32KEY;
    case TRegistryMode::rmWindows64:
        return KEY_WOW64_64KEY;
    default:
        return 0;
    }
}

} // namespace

void SetRegistryMessageHandler(std::function<void(const std::string& text)> handler) {
    std::lock_guard<std::mutex> guard(HandlerLock);
    MessageHandler = std::move(handler);
}

void SplitLastComponent(const std::string& preparedPath, std::string& parent, std::string& last) {
    SplitLastKeyComponent(preparedPath, parent, last);
}

// ---- routines on an opened registry object ----

uint32_t RegistryReadCardinal(TRegistry& registry, const std::string& name) {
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

FXRegistry::FXRegistry() : FCore(std::make_unique<TKeyPathRegistry>(&LookUpHive)) {}
FXRegistry::~FXRegistry() = default;

void FXRegistry::SetManualHive(HKEY value) {
    FAutomaticHive = false;
    FDefaultHive = value;
}

bool FXRegistry::WinModeLoaded() {
    if (FRegistryMode == TRegistryMode::rmUnloaded)
        ResetRegistryMode();
    return true;
}

void FXRegistry::ResetRegistryMode() {
    FRegistryMode = TRegistryMode::rmWindows64;
}

TKeyPathRegistry& FXRegistry::Core() {
    FCore->Configure(FAutomaticHive, FDefaultHive, ViewFlag(FRegistryMode));
    return *FCore;
}

template <typename T, typename F> T FXRegistry::Guard(TRegistryError kind, T neutral, F&& call) {
    try {
        return call(Core());
    } catch (const rtl::Exception&) {
        ShowRegistryError(kind);
        return neutral;
    }
}

// Failures as the operation reports them: refusals of changes, unreadable keys and values, and a
// key to rename that is missing.
#define LUMO_REGISTRY_CHANGE(Call)                                                                           \
    Guard(TRegistryError::reAccessDenied, decltype(Core().Call)(),                                           \
          [&](TKeyPathRegistry& core) { return core.Call; })
#define LUMO_REGISTRY_READ(Call)                                                                             \
    Guard(TRegistryError::reReadError, decltype(Core().Call)(),                                              \
          [&](TKeyPathRegistry& core) { return core.Call; })

bool FXRegistry::CreateKey(const std::string& keyLocation) {
    return LUMO_REGISTRY_CHANGE(CreateKey(keyLocation));
}

bool FXRegistry::DeleteKey(const std::string& keyLocation) {
    return LUMO_REGISTRY_CHANGE(DeleteKey(keyLocation));
}

bool FXRegistry::KeyExists(const std::string& keyLocation) {
    return LUMO_REGISTRY_READ(KeyExists(keyLocation));
}

std::vector<std::string> FXRegistry::GetKeyNames(const std::string& keyLocation) {
    return LUMO_REGISTRY_READ(GetKeyNames(keyLocation));
}

std::string FXRegistry::CloneKey(const std::string& keyLocation) {
    return LUMO_REGISTRY_CHANGE(CloneKey(keyLocation));
}

bool FXRegistry::RenameKey(const std::string& keyLocation, const std::string& newName) {
    return Guard(TRegistryError::reKeyNoExist, false,
                 [&](TKeyPathRegistry& core) { return core.RenameKey(keyLocation, newName); });
}

bool FXRegistry::MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete) {
    return LUMO_REGISTRY_CHANGE(MoveKey(keyLocation, newLocation, alsoDelete));
}

bool FXRegistry::CopyKey(const std::string& keyLocation, const std::string& newLocation) {
    return MoveKey(keyLocation, newLocation, false);
}

bool FXRegistry::DeleteValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_CHANGE(DeleteValue(keyLocation, valueName));
}

bool FXRegistry::GetValueExists(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetValueExists(keyLocation, valueName));
}

TRegDataType FXRegistry::GetValueType(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetValueType(keyLocation, valueName));
}

std::vector<std::string> FXRegistry::GetValueNames(const std::string& keyLocation) {
    return LUMO_REGISTRY_READ(GetValueNames(keyLocation));
}

std::string FXRegistry::GetStringValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetStringValue(keyLocation, valueName));
}

int32_t FXRegistry::GetIntValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetIntValue(keyLocation, valueName));
}

bool FXRegistry::GetBooleanValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetBooleanValue(keyLocation, valueName));
}

double FXRegistry::GetFloatValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetFloatValue(keyLocation, valueName));
}

double FXRegistry::GetDateValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetDateValue(keyLocation, valueName));
}

double FXRegistry::GetTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetTimeValue(keyLocation, valueName));
}

double FXRegistry::GetDateTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetDateTimeValue(keyLocation, valueName));
}

rtl::Currency FXRegistry::GetCurrencyValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetCurrencyValue(keyLocation, valueName));
}

std::string FXRegistry::GetValueAsString(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetValueAsString(keyLocation, valueName));
}

std::string FXRegistry::GetValueAsStringEx(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(GetValueAsStringEx(keyLocation, valueName));
}

bool FXRegistry::WriteStringValue(const std::string& keyLocation, const std::string& itemName,
                                  const std::string& value) {
    return LUMO_REGISTRY_CHANGE(WriteStringValue(keyLocation, itemName, value));
}

bool FXRegistry::WriteIntValue(const std::string& keyLocation, const std::string& itemName, int32_t value) {
    return LUMO_REGISTRY_CHANGE(WriteIntValue(keyLocation, itemName, value));
}

bool FXRegistry::WriteBooleanValue(const std::string& keyLocation, const std::string& itemName, bool value) {
    return LUMO_REGISTRY_CHANGE(WriteBooleanValue(keyLocation, itemName, value));
}

bool FXRegistry::WriteFloatValue(const std::string& keyLocation, const std::string& itemName, double value) {
    return LUMO_REGISTRY_CHANGE(WriteFloatValue(keyLocation, itemName, value));
}

bool FXRegistry::WriteCurrency(const std::string& keyLocation, const std::string& itemName,
                               rtl::Currency value) {
    return LUMO_REGISTRY_CHANGE(WriteCurrency(keyLocation, itemName, value));
}

bool FXRegistry::WriteDate(const std::string& keyLocation, const std::string& itemName,
                           rtl::TDateTime value) {
    return LUMO_REGISTRY_CHANGE(WriteDate(keyLocation, itemName, value));
}

bool FXRegistry::WriteTime(const std::string& keyLocation, const std::string& itemName,
                           rtl::TDateTime value) {
    return LUMO_REGISTRY_CHANGE(WriteTime(keyLocation, itemName, value));
}

bool FXRegistry::WriteDateTimeValue(const std::string& keyLocation, const std::string& itemName,
                                    rtl::TDateTime value) {
    return LUMO_REGISTRY_CHANGE(WriteDateTimeValue(keyLocation, itemName, value));
}

#undef LUMO_REGISTRY_CHANGE
#undef LUMO_REGISTRY_READ

bool FXRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, bool value) {
    return WriteBooleanValue(keyLocation, itemName, value);
}

bool FXRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, int32_t value) {
    return WriteIntValue(keyLocation, itemName, value);
}

bool FXRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                            const std::string& value) {
    return WriteStringValue(keyLocation, itemName, value);
}

bool FXRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, const char* value) {
    return WriteStringValue(keyLocation, itemName, value);
}

bool FXRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, double value) {
    return WriteFloatValue(keyLocation, itemName, value);
}

// ---- FXQuickReg ----

bool FXQuickReg::CreateKey(const std::string& keyLocation) {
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
