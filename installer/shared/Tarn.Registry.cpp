/*
 * Gives the key-path registry its hive names, its 32-bit or 64-bit view and its policy for
 * failures. The inherited operations resolve the hive through LookUpHive, ask ViewFlag for the
 * access flag and report errors to Failed. TQuickReg wraps single operations, creating a fresh
 * TWinRegistry per call, so mode and error settings made on another object do not apply to it.
 */
#include "installer/shared/Tarn.Registry.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace Tarn {

using namespace winapi;

namespace {

// Every hive with its accepted names; the first is the canonical one.
struct THiveNames {
    HKEY Hive;
    std::vector<const char*> Names;
};

// Names must be in upper case: LookUpHive upper-cases its input and the comparison is exact.
// HiveToString returns the first name of a row, so the order within a row matters.
const THiveNames HiveTable[] = {
    {HKEY_CLASSES_ROOT, {"HKEY_CLASSES_ROOT", "HKCR", "HKEY_CLASSES"}},
    {HKEY_CURRENT_USER, {"HKEY_CURRENT_USER", "HKCU", "HKEY_USER"}},
    {HKEY_LOCAL_MACHINE, {"HKEY_LOCAL_MACHINE", "HKLM", "HKEY_MACHINE"}},
    {HKEY_USERS, {"HKEY_USERS", "HKU"}},
    {HKEY_CURRENT_CONFIG, {"HKEY_CURRENT_CONFIG", "HKCC", "HKEY_CONFIG"}},
    {HKEY_PERFORMANCE_DATA, {"HKEY_PERFORMANCE_DATA", "HKPD"}},
    {HKEY_DYN_DATA, {"HKEY_DYN_DATA", "HKEY_DD"}},
};

// Hive names and short forms in any case.
bool LookUpHive(const std::string& component, HKEY& hive) {
    return TWinRegistry::StringToHiveEx(rtl::UpperCase(component), hive);
}

} // namespace

TWinRegistry::TWinRegistry() : TKeyPathRegistry(&LookUpHive) {}

// Replaces Unloaded by the 64-bit mode and keeps a mode that was already chosen. The result is
// true in either case.
bool TWinRegistry::WinModeLoaded() {
    if (FRegistryMode == TRegistryMode::Unloaded)
        ResetRegistryMode();
    return true;
}

void TWinRegistry::ResetRegistryMode() {
    FRegistryMode = TRegistryMode::Windows64;
}

// Compares exactly, so "HKCU" is found and "hkcu" is not; LookUpHive is the way in for mixed case.
// On failure the hive argument stays untouched, which StringToHive relies on to return its
// fallback.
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

// Unloaded and Automatic add no flag, which leaves the choice of view to Windows. The mode is not
// loaded here, so a new object yields 0 until WinModeLoaded or a setter changes it.
uint32_t TWinRegistry::ViewFlag() const {
    switch (FRegistryMode) {
    case TRegistryMode::Windows32:
        return KEY_WOW64_32KEY;
    case TRegistryMode::Windows64:
        return KEY_WOW64_64KEY;
    default:
        return 0;
    }
}

// The bare throw passes on the exception being handled, so this must be called from inside a catch
// block; elsewhere it would end the program. KeyExists is exempt from silencing because a
// swallowed error would look like a missing key.
void TWinRegistry::Failed(TOperation operation) {
    if (operation == TOperation::KeyExists || !FSilenceErrors)
        throw;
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
    // Any number other than 0 counts as true, and the neutral 0 of a silenced failure reads as
    // false.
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

// A silenced write reports nothing, so the result comes from asking the same object whether the
// value is present afterwards.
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

// Without this overload a string literal would pick the bool version, since a pointer converts to
// bool before it converts to std::string.
bool TQuickReg::WriteValue(const std::string& keyLocation, const std::string& valueName, const char* value) {
    return WriteValue(keyLocation, valueName, std::string(value));
}

bool TQuickReg::WriteValue(const std::string& keyLocation, const std::string& valueName, bool value) {
    // The cast selects the int32_t overload; a plain bool would call this function again. Stored
    // as 1 or 0, the value can be read with GetBoolValue.
    return WriteValue(keyLocation, valueName, static_cast<int32_t>(value ? 1 : 0));
}

} // namespace Tarn
