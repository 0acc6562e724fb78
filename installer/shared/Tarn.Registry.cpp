#include "installer/shared/Tarn.Registry.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/KeyPathRegistry.h"

namespace Tarn {

using namespace winapi;

namespace {

// Every hive with its accepted names; the first is the canonical one.
struct THiveNames {
    HKEY Hive;
    std::vector<const char*> Names;
};

const THiveNames HiveTable[] = {
    {HKEY_CLASSES_ROOT, {"HKEY_CLASSES_ROOT", "HKCR", "HKEY_CLASSES"}},
    {HKEY_CURRENT_USER, {"HKEY_CURRENT_USER", "HKCU", "HKEY_USER"}},
    {HKEY_LOCAL_MACHINE, {"HKEY_LOCAL_MACHINE", "HKLM", "HKEY_MACHINE"}},
    {HKEY_USERS, {"HKEY_USERS", "HKU"}},
    {HKEY_CURRENT_CONFIG, {"HKEY_CURRENT_CONFIG", "HKCC", "HKEY_CONFIG"}},
    {HKEY_PERFORMANCE_DATA, {"HKEY_PERFORMANCE_DATA", "HKPD"}},
    {HKEY_DYN_DATA, {"HKEY_DYN_DATA", "HKEY_DD"}},
};

uint32_t ViewFlag(TRegistryMode mode) {
    switch (mode) {
    case TRegistryMode::Windows32:
        return KEY_WOW64_32KEY;
    case TRegistryMode::Windows64:
        return KEY_WOW64_64KEY;
    default:
        return 0;
    }
}

// Hive names and short forms in any case.
bool LookUpHive(const std::string& component, HKEY& hive) {
    return TWinRegistry::StringToHiveEx(rtl::UpperCase(component), hive);
}

} // namespace

TWinRegistry::TWinRegistry() : FCore(std::make_unique<TKeyPathRegistry>(&LookUpHive)) {}

TWinRegistry::~TWinRegistry() = default;

void TWinRegistry::SetManualHive(HKEY value) {
    FAutoHive = false;
    FDefaultHive = value;
}

bool TWinRegistry::WinModeLoaded() {
    if (FRegistryMode == TRegistryMode::Unloaded)
        ResetRegistryMode();
    return true;
}

void TWinRegistry::ResetRegistryMode() {
    FRegistryMode = TRegistryMode::Windows64;
}

bool TWinRegistry::StringToHiveEx(const std::string& text, HKEY& hive) {
    for (const THiveNames& row : HiveTable) {
        for (const char* name : row.Names) {
            if (text == name) {
                hive = row.Hive;
                return true;
            }
        }
    }
    return false;
}

HKEY TWinRegistry::StringToHive(const std::string& text, HKEY fallback) {
    HKEY hive = fallback;
    StringToHiveEx(text, hive);
    return hive;
}

std::string TWinRegistry::HiveToString(HKEY hive) {
    for (const THiveNames& row : HiveTable)
        if (row.Hive == hive)
            return row.Names[0];
    return "Unknown";
}

TKeyPathRegistry& TWinRegistry::Core() {
    FCore->Configure(FAutoHive, FDefaultHive, ViewFlag(FRegistryMode));
    return *FCore;
}

template <typename T, typename F> T TWinRegistry::Guard(T neutral, F&& call) {
    try {
        return call(Core());
    } catch (const rtl::Exception&) {
        if (!FSilenceErrors)
            throw;
        return neutral;
    }
}

#define TARN_REGISTRY_CALL(Call)                                                                             \
    Guard(decltype(Core().Call)(), [&](TKeyPathRegistry& core) { return core.Call; })

bool TWinRegistry::CreateKey(const std::string& keyLocation) {
    return TARN_REGISTRY_CALL(CreateKey(keyLocation));
}

bool TWinRegistry::DeleteKey(const std::string& keyLocation) {
    return TARN_REGISTRY_CALL(DeleteKey(keyLocation));
}

bool TWinRegistry::KeyExists(const std::string& keyLocation) {
    // Failures of KeyExists always reach the caller.
    return Core().KeyExists(keyLocation);
}

std::vector<std::string> TWinRegistry::GetKeyNames(const std::string& keyLocation) {
    return TARN_REGISTRY_CALL(GetKeyNames(keyLocation));
}

std::string TWinRegistry::CloneKey(const std::string& keyLocation) {
    return TARN_REGISTRY_CALL(CloneKey(keyLocation));
}

bool TWinRegistry::RenameKey(const std::string& keyLocation, const std::string& newName) {
    return TARN_REGISTRY_CALL(RenameKey(keyLocation, newName));
}

bool TWinRegistry::MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete) {
    return TARN_REGISTRY_CALL(MoveKey(keyLocation, newLocation, alsoDelete));
}

bool TWinRegistry::CopyKey(const std::string& keyLocation, const std::string& newLocation) {
    return MoveKey(keyLocation, newLocation, false);
}

bool TWinRegistry::DeleteValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(DeleteValue(keyLocation, valueName));
}

bool TWinRegistry::GetValueExists(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetValueExists(keyLocation, valueName));
}

TRegDataType TWinRegistry::GetValueType(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetValueType(keyLocation, valueName));
}

std::vector<std::string> TWinRegistry::GetValueNames(const std::string& keyLocation) {
    return TARN_REGISTRY_CALL(GetValueNames(keyLocation));
}

std::string TWinRegistry::GetStringValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetStringValue(keyLocation, valueName));
}

int32_t TWinRegistry::GetIntValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetIntValue(keyLocation, valueName));
}

bool TWinRegistry::GetBooleanValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetBooleanValue(keyLocation, valueName));
}

double TWinRegistry::GetFloatValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetFloatValue(keyLocation, valueName));
}

double TWinRegistry::GetDateValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetDateValue(keyLocation, valueName));
}

double TWinRegistry::GetTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetTimeValue(keyLocation, valueName));
}

double TWinRegistry::GetDateTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetDateTimeValue(keyLocation, valueName));
}

rtl::Currency TWinRegistry::GetCurrencyValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetCurrencyValue(keyLocation, valueName));
}

std::string TWinRegistry::GetValueAsString(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetValueAsString(keyLocation, valueName));
}

std::string TWinRegistry::GetValueAsStringEx(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_CALL(GetValueAsStringEx(keyLocation, valueName));
}

bool TWinRegistry::WriteStringValue(const std::string& keyLocation, const std::string& itemName,
                                    const std::string& value) {
    return TARN_REGISTRY_CALL(WriteStringValue(keyLocation, itemName, value));
}

bool TWinRegistry::WriteIntValue(const std::string& keyLocation, const std::string& itemName, int32_t value) {
    return TARN_REGISTRY_CALL(WriteIntValue(keyLocation, itemName, value));
}

bool TWinRegistry::WriteBooleanValue(const std::string& keyLocation, const std::string& itemName,
                                     bool value) {
    return TARN_REGISTRY_CALL(WriteBooleanValue(keyLocation, itemName, value));
}

bool TWinRegistry::WriteFloatValue(const std::string& keyLocation, const std::string& itemName,
                                   double value) {
    return TARN_REGISTRY_CALL(WriteFloatValue(keyLocation, itemName, value));
}

bool TWinRegistry::WriteCurrency(const std::string& keyLocation, const std::string& itemName,
                                 rtl::Currency value) {
    return TARN_REGISTRY_CALL(WriteCurrency(keyLocation, itemName, value));
}

bool TWinRegistry::WriteDate(const std::string& keyLocation, const std::string& itemName,
                             rtl::TDateTime value) {
    return TARN_REGISTRY_CALL(WriteDate(keyLocation, itemName, value));
}

bool TWinRegistry::WriteTime(const std::string& keyLocation, const std::string& itemName,
                             rtl::TDateTime value) {
    return TARN_REGISTRY_CALL(WriteTime(keyLocation, itemName, value));
}

bool TWinRegistry::WriteDateTimeValue(const std::string& keyLocation, const std::string& itemName,
                                      rtl::TDateTime value) {
    return TARN_REGISTRY_CALL(WriteDateTimeValue(keyLocation, itemName, value));
}

#undef TARN_REGISTRY_CALL

bool TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, bool value) {
    return WriteBooleanValue(keyLocation, itemName, value);
}

bool TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, int32_t value) {
    return WriteIntValue(keyLocation, itemName, value);
}

bool TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              const std::string& value) {
    return WriteStringValue(keyLocation, itemName, value);
}

bool TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                              const char* value) {
    return WriteStringValue(keyLocation, itemName, value);
}

bool TWinRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, double value) {
    return WriteFloatValue(keyLocation, itemName, value);
}

// ---- TQuickReg ----

bool TQuickReg::CreateKey(const std::string& keyLocation) {
    return TWinRegistry().CreateKey(keyLocation);
}

bool TQuickReg::DeleteKey(const std::string& keyLocation) {
    return TWinRegistry().DeleteKey(keyLocation);
}

bool TQuickReg::DeleteValue(const std::string& keyLocation, const std::string& valueName) {
    return TWinRegistry().DeleteValue(keyLocation, valueName);
}

int32_t TQuickReg::GetIntValue(const std::string& keyLocation, const std::string& valueName) {
    return TWinRegistry().GetIntValue(keyLocation, valueName);
}

bool TQuickReg::GetBoolValue(const std::string& keyLocation, const std::string& valueName) {
    return GetIntValue(keyLocation, valueName) != 0;
}

std::string TQuickReg::GetStringValue(const std::string& keyLocation, const std::string& valueName) {
    return TWinRegistry().GetStringValue(keyLocation, valueName);
}

bool TQuickReg::ValueExists(const std::string& keyLocation, const std::string& valueName) {
    return TWinRegistry().GetValueExists(keyLocation, valueName);
}

bool TQuickReg::KeyExists(const std::string& keyLocation) {
    return TWinRegistry().KeyExists(keyLocation);
}

bool TQuickReg::RenameKey(const std::string& keyLocation, const std::string& newName) {
    return TWinRegistry().RenameKey(keyLocation, newName);
}

bool TQuickReg::WriteValue(const std::string& keyLocation, const std::string& valueName, int32_t value) {
    TWinRegistry registry;
    registry.WriteIntValue(keyLocation, valueName, value);
    return registry.GetValueExists(keyLocation, valueName);
}

bool TQuickReg::WriteValue(const std::string& keyLocation, const std::string& valueName,
                           const std::string& value) {
    TWinRegistry registry;
    registry.WriteStringValue(keyLocation, valueName, value);
    return registry.GetValueExists(keyLocation, valueName);
}

bool TQuickReg::WriteValue(const std::string& keyLocation, const std::string& valueName, const char* value) {
    return WriteValue(keyLocation, valueName, std::string(value));
}

bool TQuickReg::WriteValue(const std::string& keyLocation, const std::string& valueName, bool value) {
    return WriteValue(keyLocation, valueName, static_cast<int32_t>(value ? 1 : 0));
}

} // namespace Tarn
