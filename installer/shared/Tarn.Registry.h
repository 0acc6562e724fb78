#pragma once
// Registry access by full key paths for the installer and the uninstaller: TWinRegistry and the
// one-call TQuickReg. Hive names and their short forms are recognised in any case. Failures are
// swallowed (neutral results) unless SilenceErrors is cleared; nothing is ever shown. The store
// behaviour is the shared key-path core's (platform/win/KeyPathRegistry.h).

#include "platform/win/Registry.h"

#include <memory>
#include <string>
#include <vector>

namespace winapi {
class TKeyPathRegistry;
}

namespace Tarn {

using winapi::HKEY;
using winapi::TRegDataType;

enum class TRegistryMode { Unloaded, Windows32, Windows64, Automatic };

class TWinRegistry {
public:
    TWinRegistry();
    ~TWinRegistry();
    TWinRegistry(const TWinRegistry&) = delete;
    TWinRegistry& operator=(const TWinRegistry&) = delete;

    TRegistryMode GetRegistryMode() const { return FRegistryMode; }
    void SetRegistryMode(TRegistryMode value) { FRegistryMode = value; }
    bool GetSilenceErrors() const { return FSilenceErrors; }
    void SetSilenceErrors(bool value) { FSilenceErrors = value; }
    bool GetAutomaticHive() const { return FAutoHive; }
    void SetAutomaticHive(bool value) { FAutoHive = value; }
    HKEY GetDefaultHive() const { return FDefaultHive; }
    void SetDefaultHive(HKEY value) { FDefaultHive = value; }
    HKEY GetManualHive() const { return FDefaultHive; }
    void SetManualHive(HKEY value);

    bool WinModeLoaded();
    void ResetRegistryMode();

    static bool StringToHiveEx(const std::string& text, HKEY& hive);
    static HKEY StringToHive(const std::string& text, HKEY fallback);
    static std::string HiveToString(HKEY hive);

    bool CreateKey(const std::string& keyLocation);
    bool DeleteKey(const std::string& keyLocation);
    bool KeyExists(const std::string& keyLocation); // failures always reach the caller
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
    // Dates and times are TDateTime, a double: they take the floating-point overload.
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, bool value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, int32_t value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, const std::string& value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, const char* value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, double value);

private:
    // The core with this object's settings.
    winapi::TKeyPathRegistry& Core();
    // Runs call on the core; a failure gives neutral, or reaches the caller when errors are not
    // silenced.
    template <typename T, typename F> T Guard(T neutral, F&& call);

    std::unique_ptr<winapi::TKeyPathRegistry> FCore;
    TRegistryMode FRegistryMode = TRegistryMode::Unloaded;
    HKEY FDefaultHive = winapi::HKEY_CURRENT_USER;
    bool FAutoHive = true;
    bool FSilenceErrors = true;
};

struct TQuickReg {
    static bool CreateKey(const std::string& keyLocation);
    static bool DeleteKey(const std::string& keyLocation);
    static bool DeleteValue(const std::string& keyLocation, const std::string& valueName);
    static int32_t GetIntValue(const std::string& keyLocation, const std::string& valueName);
    static bool GetBoolValue(const std::string& keyLocation, const std::string& valueName);
    static std::string GetStringValue(const std::string& keyLocation, const std::string& valueName);
    static bool ValueExists(const std::string& keyLocation, const std::string& valueName);
    static bool KeyExists(const std::string& keyLocation);
    static bool RenameKey(const std::string& keyLocation, const std::string& newName);
    static bool WriteValue(const std::string& keyLocation, const std::string& valueName, int32_t value);
    static bool WriteValue(const std::string& keyLocation, const std::string& valueName,
                           const std::string& value);
    static bool WriteValue(const std::string& keyLocation, const std::string& valueName, const char* value);
    static bool WriteValue(const std::string& keyLocation, const std::string& valueName, bool value);
};

} // namespace Tarn
