#include "design/core/Lumo.Registry.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/MessageBox.h"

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

// Copies every value and subkey of the key at source to destination (paths from the hive's root).
void CopyTree(HKEY root, uint32_t access, const std::string& source, const std::string& destination) {
    TRegistry from(access), to(access);
    from.SetRootKey(root);
    to.SetRootKey(root);
    if (!from.OpenKey("\\" + source, false))
        throw rtl::ERegistryException("Failed to open key " + source);
    if (!to.OpenKey("\\" + destination, true))
        throw rtl::ERegistryException("Failed to create key " + destination);
    for (const std::string& name : from.GetValueNames()) {
        TRegValue value;
        if (from.ReadRawValue(name, value))
            to.WriteRawValue(value);
    }
    for (const std::string& sub : from.GetKeyNames())
        CopyTree(root, access, source + "\\" + sub, destination + "\\" + sub);
}

std::string Normalised(const std::string& path) {
    std::string result;
    for (const std::string& part : SplitKeyPath(path))
        result += (result.empty() ? "" : "\\") + part;
    return result;
}

} // namespace

void SetRegistryMessageHandler(std::function<void(const std::string& text)> handler) {
    std::lock_guard<std::mutex> guard(HandlerLock);
    MessageHandler = std::move(handler);
}

void SplitLastComponent(const std::string& preparedPath, std::string& parent, std::string& last) {
    std::string path = preparedPath;
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    const size_t slash = path.rfind('\\');
    parent = slash == std::string::npos ? "" : path.substr(0, slash);
    last = slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- routines on an opened registry object ----

uint32_t RegistryReadCardinal(TRegistry& registry, const std::string& name) {
    return static_cast<uint32_t>(registry.ReadInteger(name));
}

void RegistryRenameKey(TRegistry& registry, const std::string& oldName, const std::string& newName) {
    registry.MoveKey(oldName, newName, true);
}

std::string RegistryCloneKey(TRegistry& registry, const std::string& oldName) {
    if (!registry.KeyExists(oldName))
        return "";
    std::string name;
    for (int n = 2;; ++n) {
        name = oldName + "(" + std::to_string(n) + ")";
        if (!registry.KeyExists(name))
            break;
    }
    registry.MoveKey(oldName, name, false);
    return name;
}

void RegistryCopyKey(TRegistry& registry, const std::string& source, const std::string& destination,
                     bool deleteSource) {
    const std::string from = Normalised(registry.GetCurrentPath() + "\\" + source);
    const std::string to = Normalised(destination);
    if (!registry.KeyExists(source))
        throw rtl::ERegistryException("Key " + from + " does not exist");
    // A copy into the key itself would never end.
    const std::string fromFolded = FoldRegName(from), toFolded = FoldRegName(to);
    if (toFolded == fromFolded || toFolded.rfind(fromFolded + "\\", 0) == 0)
        throw rtl::ERegistryException("Cannot copy key " + from + " into itself");
    CopyTree(registry.GetRootKey(), registry.GetAccess(), from, to);
    if (deleteSource)
        registry.DeleteKey(source);
}

// ---- FXRegistry ----

FXRegistry::FXRegistry() = default;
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

template <typename T, typename F>
T FXRegistry::Run(const std::string& keyLocation, bool parent, uint32_t access, TRegistryError kind,
                  T neutral, F&& action) {
    std::string path = keyLocation;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    if (path.rfind("Computer\\", 0) == 0)
        path.erase(0, path.find('\\') + 1);
    FHive = FDefaultHive;
    if (FAutomaticHive) {
        const std::string first = path.substr(0, path.find('\\'));
        for (const auto& [name, hive] : HiveNames) {
            if (first == name) {
                FHive = hive;
                path.erase(0, first.size() + 1);
                break;
            }
        }
    }
    std::string openPath = path, last;
    if (parent)
        SplitLastComponent(path, openPath, last);
    FRegistry = std::make_unique<TRegistry>(access | ViewFlag(FRegistryMode));
    FRegistry->SetRootKey(FHive);
    const std::string trimmed = Normalised(openPath);
    // A key that cannot be opened leaves the action without a key, so it never works relative to
    // the hive's root; an existing key that cannot be opened is a refusal.
    const bool opened = trimmed.empty() || FRegistry->OpenKey(trimmed, false);
    try {
        if (!opened && FRegistry->KeyExists("\\" + trimmed))
            throw rtl::ERegistryException("Access denied");
        return action(*FRegistry, last, opened, trimmed);
    } catch (const rtl::Exception&) {
        ShowRegistryError(kind);
        return neutral;
    }
}

bool FXRegistry::CreateKey(const std::string& keyLocation) {
    return Run(keyLocation, true, KEY_WRITE, TRegistryError::reAccessDenied, false,
               [](TRegistry& reg, const std::string& last, bool opened, const std::string& parent) {
                   // A missing parent is created with the key.
                   return opened ? reg.CreateKey(last) : reg.CreateKey("\\" + parent + "\\" + last);
               });
}

bool FXRegistry::DeleteKey(const std::string& keyLocation) {
    return Run(keyLocation, true, KEY_WRITE, TRegistryError::reAccessDenied, false,
               [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   return opened && !last.empty() && reg.DeleteKey(last);
               });
}

bool FXRegistry::KeyExists(const std::string& keyLocation) {
    return Run(keyLocation, true, KEY_READ, TRegistryError::reReadError, false,
               [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   return opened && !last.empty() && reg.KeyExists(last);
               });
}

std::vector<std::string> FXRegistry::GetKeyNames(const std::string& keyLocation) {
    return Run(keyLocation, false, KEY_READ, TRegistryError::reReadError, std::vector<std::string>{},
               [](TRegistry& reg, const std::string&, bool opened, const std::string& path) {
                   if (path.empty())
                       reg.OpenKeyReadOnly("\\");
                   return opened ? reg.GetKeyNames() : std::vector<std::string>{};
               });
}

std::string FXRegistry::CloneKey(const std::string& keyLocation) {
    return Run(keyLocation, true, KEY_ALL_ACCESS, TRegistryError::reAccessDenied, std::string(),
               [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   return opened && !last.empty() ? RegistryCloneKey(reg, last) : std::string();
               });
}

bool FXRegistry::RenameKey(const std::string& keyLocation, const std::string& newName) {
    return Run(keyLocation, true, KEY_ALL_ACCESS, TRegistryError::reKeyNoExist, false,
               [&](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   if (!opened || last.empty() || !reg.KeyExists(last))
                       return false;
                   RegistryRenameKey(reg, last, newName);
                   return reg.KeyExists(newName);
               });
}

bool FXRegistry::MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete) {
    return Run(keyLocation, true, KEY_ALL_ACCESS, TRegistryError::reAccessDenied, false,
               [&](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                   if (!opened || last.empty() || !reg.KeyExists(last))
                       return false;
                   RegistryCopyKey(reg, last, newLocation, alsoDelete);
                   return true;
               });
}

bool FXRegistry::CopyKey(const std::string& keyLocation, const std::string& newLocation) {
    return MoveKey(keyLocation, newLocation, false);
}

bool FXRegistry::DeleteValue(const std::string& keyLocation, const std::string& valueName) {
    return Run(keyLocation, false, KEY_WRITE, TRegistryError::reAccessDenied, false,
               [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                   return reg.DeleteValue(valueName);
               });
}

bool FXRegistry::GetValueExists(const std::string& keyLocation, const std::string& valueName) {
    return Run(keyLocation, false, KEY_READ, TRegistryError::reReadError, false,
               [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                   return reg.ValueExists(valueName);
               });
}

TRegDataType FXRegistry::GetValueType(const std::string& keyLocation, const std::string& valueName) {
    return Run(keyLocation, false, KEY_READ, TRegistryError::reReadError, TRegDataType::rdUnknown,
               [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                   return reg.GetDataType(valueName);
               });
}

std::vector<std::string> FXRegistry::GetValueNames(const std::string& keyLocation) {
    return Run(keyLocation, false, KEY_READ, TRegistryError::reReadError, std::vector<std::string>{},
               [](TRegistry& reg, const std::string&, bool, const std::string& path) {
                   if (path.empty())
                       reg.OpenKeyReadOnly("\\");
                   return reg.GetValueNames();
               });
}

#define LUMO_REGISTRY_READ(Type, Neutral, Expression)                                                        \
    Run(keyLocation, false, KEY_READ, TRegistryError::reReadError, Type(Neutral),                            \
        [&](TRegistry& reg, const std::string&, bool, const std::string&) { return Type(Expression); })

std::string FXRegistry::GetStringValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(std::string, "", reg.ReadString(valueName));
}

int32_t FXRegistry::GetIntValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(int32_t, 0, reg.ReadInteger(valueName));
}

bool FXRegistry::GetBooleanValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(bool, false, reg.ReadInteger(valueName) != 0);
}

double FXRegistry::GetFloatValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(double, 0.0, reg.ReadFloat(valueName));
}

double FXRegistry::GetDateValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(double, 0.0, reg.ReadDate(valueName));
}

double FXRegistry::GetTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(double, 0.0, reg.ReadTime(valueName));
}

double FXRegistry::GetDateTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(double, 0.0, reg.ReadDateTime(valueName));
}

rtl::Currency FXRegistry::GetCurrencyValue(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(rtl::Currency, rtl::Currency{}, reg.ReadCurrency(valueName));
}

std::string FXRegistry::GetValueAsString(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(std::string, "", [&]() -> std::string {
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

std::string FXRegistry::GetValueAsStringEx(const std::string& keyLocation, const std::string& valueName) {
    return LUMO_REGISTRY_READ(std::string, "", reg.GetDataAsString(valueName, false));
}

#undef LUMO_REGISTRY_READ

#define LUMO_REGISTRY_WRITE(Statement)                                                                       \
    Run(keyLocation, false, KEY_WRITE, TRegistryError::reAccessDenied, false,                                \
        [&](TRegistry& reg, const std::string&, bool, const std::string&) {                                  \
            Statement;                                                                                       \
            return true;                                                                                     \
        })

bool FXRegistry::WriteStringValue(const std::string& keyLocation, const std::string& itemName,
                                  const std::string& value) {
    return LUMO_REGISTRY_WRITE(reg.WriteString(itemName, value));
}

bool FXRegistry::WriteIntValue(const std::string& keyLocation, const std::string& itemName, int32_t value) {
    return LUMO_REGISTRY_WRITE(reg.WriteInteger(itemName, value));
}

bool FXRegistry::WriteBooleanValue(const std::string& keyLocation, const std::string& itemName, bool value) {
    return LUMO_REGISTRY_WRITE(reg.WriteBool(itemName, value));
}

bool FXRegistry::WriteFloatValue(const std::string& keyLocation, const std::string& itemName, double value) {
    return LUMO_REGISTRY_WRITE(reg.WriteFloat(itemName, value));
}

bool FXRegistry::WriteCurrency(const std::string& keyLocation, const std::string& itemName,
                               rtl::Currency value) {
    return LUMO_REGISTRY_WRITE(reg.WriteCurrency(itemName, value));
}

bool FXRegistry::WriteDate(const std::string& keyLocation, const std::string& itemName,
                           rtl::TDateTime value) {
    return LUMO_REGISTRY_WRITE(reg.WriteDate(itemName, value));
}

bool FXRegistry::WriteTime(const std::string& keyLocation, const std::string& itemName,
                           rtl::TDateTime value) {
    return LUMO_REGISTRY_WRITE(reg.WriteTime(itemName, value));
}

bool FXRegistry::WriteDateTimeValue(const std::string& keyLocation, const std::string& itemName,
                                    rtl::TDateTime value) {
    return LUMO_REGISTRY_WRITE(reg.WriteDateTime(itemName, value));
}

#undef LUMO_REGISTRY_WRITE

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
