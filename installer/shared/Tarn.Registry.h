#pragma once
// Registry access by full key paths for the installer and the uninstaller: TWinRegistry and the
// one-call TQuickReg. Hive names and their short forms are recognised in any case. Failures are
// swallowed (neutral results) unless SilenceErrors is cleared; nothing is ever shown. The operations
// and the store behaviour are the shared key-path face's (platform/win/KeyPathRegistry.h).

#include "platform/win/KeyPathRegistry.h"
#include "platform/win/Registry.h"

#include <string>

namespace Tarn {

using winapi::HKEY;
using winapi::TRegDataType;

enum class TRegistryMode { Unloaded, Windows32, Windows64, Automatic };

// The key-path operations (CreateKey ... WriteValue) are the shared face's; TWinRegistry knows the
// hive names and their short forms in any case and swallows failures unless told otherwise. A
// failure of KeyExists always reaches the caller.
class TWinRegistry : public winapi::TKeyPathRegistry {
public:
    TWinRegistry();

    TRegistryMode GetRegistryMode() const { return FRegistryMode; }
    void SetRegistryMode(TRegistryMode value) { FRegistryMode = value; }
    bool GetSilenceErrors() const { return FSilenceErrors; }
    void SetSilenceErrors(bool value) { FSilenceErrors = value; }

    bool WinModeLoaded();
    void ResetRegistryMode();

    static bool StringToHiveEx(const std::string& text, HKEY& hive);
    static HKEY StringToHive(const std::string& text, HKEY fallback);
    static std::string HiveToString(HKEY hive);

protected:
    uint32_t ViewFlag() const override;
    // A failure gives the neutral result, or reaches the caller when errors are not silenced.
    void Failed(TOperation operation) override;

private:
    TRegistryMode FRegistryMode = TRegistryMode::Unloaded;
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
