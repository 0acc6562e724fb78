#include "installer/shared/Tarn.Registry.h"

#include "design/core/Lumo.Registry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace Tarn {

using namespace winapi;
using Lumo::RegistryCloneKey;
using Lumo::RegistryCopyKey;
using Lumo::RegistryRenameKey;
using Lumo::SplitLastComponent;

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

std::string Normalised(const std::string& path) {
    std::string result;
    for (const std::string& part : SplitKeyPath(path))
        result += (result.empty() ? "" : "\\") + part;
    return result;
}

} // namespace

TWinRegistry::TWinRegistry() : FRegistry(std::make_unique<TRegistry>()) {}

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

template <typename T, typename F>
T TWinRegistry::Run(const std::string& keyLocation, bool parent, uint32_t access, T neutral, F&& action) {
    std::string path = keyLocation;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    if (path.rfind("Computer\\", 0) == 0)
        path.erase(0, path.find('\\') + 1);
    FHive = FDefaultHive;
    if (FAutoHive) {
        const std::string first = path.substr(0, path.find('\\'));
        if (StringToHiveEx(rtl::UpperCase(first), FHive))
            path.erase(0, first.size() + 1);
    }
    std::string openPath = path, last;
    if (parent)
        SplitLastComponent(path, openPath, last);
    FRegistry->CloseKey();
    FRegistry->SetAccess(access | ViewFlag(FRegistryMode));
    FRegistry->SetRootKey(FHive);
    const std::string trimmed = Normalised(openPath);
    // A key that cannot be opened leaves the action without a key, so it never works relative to
    // the hive's root; an existing key that cannot be opened is a refusal.
    const bool opened = trimmed.empty() || FRegistry->OpenKey(trimmed, false);
    try {
        if (!opened && FRegistry->KeyExists("\\" + trimmed))
            throw rtl::ERegistryException("Access denied");
        T result = action(*FRegistry, last, opened, trimmed);
        FRegistry->CloseKey();
        return result;
    } catch (const rtl::Exception&) {
        if (!FCatchErrors || !FSilenceErrors)
            throw;
        FRegistry->CloseKey();
        return neutral;
    }
}

bool TWinRegistry::CreateKey(const std::string& keyLocation) {
    return Run(keyLocation, true, KEY_WRITE, false,
               [](TRegistry& reg, const std::string& last, bool opened, const std::string& parent) {
                   // A missing parent is created with the key.
                   return opened ? reg.CreateKey(last) : reg.CreateKey("\\" + parent + "\\" + last);
               });
}

bool TWinRegistry::DeleteKey(const std::string& keyLocation) {
    return Run(keyLocation, true, KEY_ALL_ACCESS, false,
               [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   return opened && !last.empty() && reg.DeleteKey(last);
               });
}

bool TWinRegistry::KeyExists(const std::string& keyLocation) {
    // Failures of KeyExists always reach the caller; the next operation catches again either way.
    struct TCatchAgain {
        bool& Flag;
        ~TCatchAgain() { Flag = true; }
    } catchAgain{FCatchErrors};
    FCatchErrors = false;
    return Run(keyLocation, true, KEY_READ, false,
               [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   return opened && !last.empty() && reg.KeyExists(last);
               });
}

std::vector<std::string> TWinRegistry::GetKeyNames(const std::string& keyLocation) {
    return Run(keyLocation, false, KEY_READ, std::vector<std::string>{},
               [](TRegistry& reg, const std::string&, bool opened, const std::string& path) {
                   if (path.empty())
                       reg.OpenKeyReadOnly("\\");
                   return opened ? reg.GetKeyNames() : std::vector<std::string>{};
               });
}

std::string TWinRegistry::CloneKey(const std::string& keyLocation) {
    return Run(keyLocation, true, KEY_ALL_ACCESS, std::string(),
               [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   return opened && !last.empty() ? RegistryCloneKey(reg, last) : std::string();
               });
}

bool TWinRegistry::RenameKey(const std::string& keyLocation, const std::string& newName) {
    return Run(keyLocation, true, KEY_ALL_ACCESS, false,
               [&](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   if (!opened || last.empty() || !reg.KeyExists(last))
                       return false;
                   RegistryRenameKey(reg, last, newName);
                   return reg.KeyExists(newName);
               });
}

bool TWinRegistry::MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete) {
    return Run(keyLocation, true, KEY_ALL_ACCESS, false,
               [&](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   if (!opened || last.empty() || !reg.KeyExists(last))
                       return false;
                   RegistryCopyKey(reg, last, newLocation, alsoDelete);
                   return true;
               });
}

bool TWinRegistry::CopyKey(const std::string& keyLocation, const std::string& newLocation) {
    return MoveKey(keyLocation, newLocation, false);
}

bool TWinRegistry::DeleteValue(const std::string& keyLocation, const std::string& valueName) {
    return Run(keyLocation, false, KEY_WRITE, false,
               [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                   return reg.DeleteValue(valueName);
               });
}

bool TWinRegistry::GetValueExists(const std::string& keyLocation, const std::string& valueName) {
    return Run(keyLocation, false, KEY_READ, false,
               [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                   return reg.ValueExists(valueName);
               });
}

TRegDataType TWinRegistry::GetValueType(const std::string& keyLocation, const std::string& valueName) {
    return Run(keyLocation, false, KEY_READ, TRegDataType::rdUnknown,
               [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                   return reg.GetDataType(valueName);
               });
}

std::vector<std::string> TWinRegistry::GetValueNames(const std::string& keyLocation) {
    return Run(keyLocation, false, KEY_READ, std::vector<std::string>{},
               [](TRegistry& reg, const std::string&, bool, const std::string& path) {
                   if (path.empty())
                       reg.OpenKeyReadOnly("\\");
                   return reg.GetValueNames();
               });
}

#define TARN_REGISTRY_READ(Type, Neutral, Expression)                                                        \
    Run(keyLocation, false, KEY_READ, Type(Neutral),                                                         \
        [&](TRegistry& reg, const std::string&, bool, const std::string&) { return Type(Expression); })

std::string TWinRegistry::GetStringValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(std::string, "", reg.ReadString(valueName));
}

int32_t TWinRegistry::GetIntValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(int32_t, 0, reg.ReadInteger(valueName));
}

bool TWinRegistry::GetBooleanValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(bool, false, reg.ReadInteger(valueName) != 0);
}

double TWinRegistry::GetFloatValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(double, 0.0, reg.ReadFloat(valueName));
}

double TWinRegistry::GetDateValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(double, 0.0, reg.ReadDate(valueName));
}

double TWinRegistry::GetTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(double, 0.0, reg.ReadTime(valueName));
}

double TWinRegistry::GetDateTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(double, 0.0, reg.ReadDateTime(valueName));
}

rtl::Currency TWinRegistry::GetCurrencyValue(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(rtl::Currency, rtl::Currency{}, reg.ReadCurrency(valueName));
}

std::string TWinRegistry::GetValueAsString(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(std::string, "", [&]() -> std::string {
        switch (reg.GetDataType(valueName)) {
        case TRegDataType::rdInteger:
            return rtl::IntToStr(reg.ReadInteger(valueName));
        case TRegDataType::rdBinary:
            return ""; // binary data has no text form here
        default:
            return reg.ReadString(valueName);
        }
    }());
}

std::string TWinRegistry::GetValueAsStringEx(const std::string& keyLocation, const std::string& valueName) {
    return TARN_REGISTRY_READ(std::string, "", reg.GetDataAsString(valueName, false));
}

#undef TARN_REGISTRY_READ

#define TARN_REGISTRY_WRITE(Statement)                                                                       \
    Run(keyLocation, false, KEY_WRITE, false,                                                                \
        [&](TRegistry& reg, const std::string&, bool, const std::string&) {                                  \
            Statement;                                                                                       \
            return true;                                                                                     \
        })

bool TWinRegistry::WriteStringValue(const std::string& keyLocation, const std::string& itemName,
                                    const std::string& value) {
    return TARN_REGISTRY_WRITE(reg.WriteString(itemName, value));
}

bool TWinRegistry::WriteIntValue(const std::string& keyLocation, const std::string& itemName, int32_t value) {
    return TARN_REGISTRY_WRITE(reg.WriteInteger(itemName, value));
}

bool TWinRegistry::WriteBooleanValue(const std::string& keyLocation, const std::string& itemName,
                                     bool value) {
    return TARN_REGISTRY_WRITE(reg.WriteBool(itemName, value));
}

bool TWinRegistry::WriteFloatValue(const std::string& keyLocation, const std::string& itemName,
                                   double value) {
    return TARN_REGISTRY_WRITE(reg.WriteFloat(itemName, value));
}

bool TWinRegistry::WriteCurrency(const std::string& keyLocation, const std::string& itemName,
                                 rtl::Currency value) {
    return TARN_REGISTRY_WRITE(reg.WriteCurrency(itemName, value));
}

bool TWinRegistry::WriteDate(const std::string& keyLocation, const std::string& itemName,
                             rtl::TDateTime value) {
    return TARN_REGISTRY_WRITE(reg.WriteDate(itemName, value));
}

bool TWinRegistry::WriteTime(const std::string& keyLocation, const std::string& itemName,
                             rtl::TDateTime value) {
    return TARN_REGISTRY_WRITE(reg.WriteTime(itemName, value));
}

bool TWinRegistry::WriteDateTimeValue(const std::string& keyLocation, const std::string& itemName,
                                      rtl::TDateTime value) {
    return TARN_REGISTRY_WRITE(reg.WriteDateTime(itemName, value));
}

#undef TARN_REGISTRY_WRITE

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
