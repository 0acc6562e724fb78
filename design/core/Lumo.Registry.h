#pragma once
// Registry access by full key paths ("HKEY_CURRENT_USER\Software\..."): FXRegistry, the one-call
// FXQuickReg, and routines on an opened platform registry object. Failures of an action are shown
// as "Windows Registry Error: ..." and never reach the caller. The store behaviour is the shared
// key-path core's (platform/win/KeyPathRegistry.h); only the full hive names are recognised.

#include "platform/win/Registry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace winapi {
class TKeyPathRegistry;
}

namespace Lumo {

using winapi::HKEY;
using winapi::TRegDataType;

enum class TRegistryMode { rmUnloaded, rmWindows32, rmWindows64, rmAutomatic };
enum class TRegistryError { reNone, reAccessDenied, reKeyNoExist, reReadError };

// Where the failure messages go instead of the platform's plain message box (vcl::MessageBox, the
// default; an empty handler restores it).
void SetRegistryMessageHandler(std::function<void(const std::string& text)> handler);

class FXRegistry {
public:
    FXRegistry();
    ~FXRegistry();
    FXRegistry(const FXRegistry&) = delete;
    FXRegistry& operator=(const FXRegistry&) = delete;

    TRegistryError GetLastError() const { return FLastError; }
    bool GetErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(bool value) { FErrorMessage = value; }
    TRegistryMode GetRegistryMode() const { return FRegistryMode; }
    void SetRegistryMode(TRegistryMode value) { FRegistryMode = value; }
    bool GetAutomaticHive() const { return FAutomaticHive; }
    void SetAutomaticHive(bool value) { FAutomaticHive = value; }
    HKEY GetDefaultHive() const { return FDefaultHive; }
    void SetDefaultHive(HKEY value) { FDefaultHive = value; }
    HKEY GetManualHive() const { return FDefaultHive; }
    void SetManualHive(HKEY value);

    bool WinModeLoaded();
    void ResetRegistryMode();

    bool CreateKey(const std::string& keyLocation);
    bool DeleteKey(const std::string& keyLocation);
    bool KeyExists(const std::string& keyLocation);
    std::vector<std::string> GetKeyNames(const std::string& keyLocation);
    std::string CloneKey(const std::string& keyLocation);
    bool RenameKey(const std::string& keyLocation, const std::string& newName);
    bool MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete);
    bool CopyKey(const std::string& keyLocation, const std::string& newLocation);

    bool DeleteValue(const std::string& keyLocation, const std::string& valueName);
    bool GetValueExists(const std::string& keyLocation, const std::string& valueName);
    TRegDataType GetValueType(const std::string& keyLocation, const std::string& valueName);
    std::vector<std::string> GetValueNames(const std::string& keyLocation);

    std::string GetStringValue(const std::string& keyLocation, const std::string& valueName);
    int32_t GetIntValue(const std::string& keyLocation, const std::string& valueName);
    bool GetBooleanValue(const std::string& keyLocation, const std::string& valueName);
    double GetFloatValue(const std::string& keyLocation, const std::string& valueName);
    double GetDateValue(const std::string& keyLocation, const std::string& valueName);
    double GetTimeValue(const std::string& keyLocation, const std::string& valueName);
    double GetDateTimeValue(const std::string& keyLocation, const std::string& valueName);
    rtl::Currency GetCurrencyValue(const std::string& keyLocation, const std::string& valueName);
    std::string GetValueAsString(const std::string& keyLocation, const std::string& valueName);
    std::string GetValueAsStringEx(const std::string& keyLocation, const std::string& valueName);

    bool WriteStringValue(const std::string& keyLocation, const std::string& itemName,
                          const std::string& value);
    bool WriteIntValue(const std::string& keyLocation, const std::string& itemName, int32_t value);
    bool WriteBooleanValue(const std::string& keyLocation, const std::string& itemName, bool value);
    bool WriteFloatValue(const std::string& keyLocation, const std::string& itemName, double value);
    bool WriteCurrency(const std::string& keyLocation, const std::string& itemName, rtl::Currency value);
    bool WriteDate(const std::string& keyLocation, const std::string& itemName, rtl::TDateTime value);
    bool WriteTime(const std::string& keyLocation, const std::string& itemName, rtl::TDateTime value);
    bool WriteDateTimeValue(const std::string& keyLocation, const std::string& itemName,
                            rtl::TDateTime value);
    // By the type of the value. Dates and times are TDateTime, a double, so they take the floating-point
    // overload, which stores them exactly as WriteDate, WriteTime and WriteDateTimeValue do.
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, bool value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, int32_t value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, const std::string& value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, const char* value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, double value);

private:
    // The core with this object's settings.
    winapi::TKeyPathRegistry& Core();
    // Runs call on the core; a failure shows the message of kind and gives neutral.
    template <typename T, typename F> T Guard(TRegistryError kind, T neutral, F&& call);

    TRegistryError FLastError = TRegistryError::reNone;
    bool FErrorMessage = true;
    std::unique_ptr<winapi::TKeyPathRegistry> FCore;
    TRegistryMode FRegistryMode = TRegistryMode::rmUnloaded;
    HKEY FDefaultHive = winapi::HKEY_CURRENT_USER;
    bool FAutomaticHive = true;
};

// One call on a temporary FXRegistry each.
struct FXQuickReg {
    static bool CreateKey(const std::string& keyLocation);
    static bool DeleteKey(const std::string& keyLocation);
    static bool DeleteValue(const std::string& keyLocation, const std::string& valueName);
    static std::string GetStringValue(const std::string& keyLocation, const std::string& valueName);
    static bool GetValueExists(const std::string& keyLocation, const std::string& valueName);
    static bool KeyExists(const std::string& keyLocation);
    static bool RenameKey(const std::string& keyLocation, const std::string& newName);
};

// Routines on an opened registry object.
uint32_t RegistryReadCardinal(winapi::TRegistry& registry, const std::string& name);
void RegistryRenameKey(winapi::TRegistry& registry, const std::string& oldName, const std::string& newName);
// Copies the subkey oldName to the first free name oldName(2), oldName(3), ... and returns that name;
// empty when oldName does not exist.
std::string RegistryCloneKey(winapi::TRegistry& registry, const std::string& oldName);
// Copies the subkey source of the open key (values with their types, subkeys recursively) to the
// key destination (a path from the hive's root, created when missing), then deletes the source when
// asked. Raises ERegistryException when the source is missing or the destination lies inside it.
void RegistryCopyKey(winapi::TRegistry& registry, const std::string& source, const std::string& destination,
                     bool deleteSource);

// Splitting of a prepared key path ("A\B\C\"): the parent "A\B" and the last component "C".
void SplitLastComponent(const std::string& preparedPath, std::string& parent, std::string& last);

} // namespace Lumo
