#pragma once
// Registry access by full key paths ("HKEY_CURRENT_USER\Software\..."): FXRegistry, the one-call
// FXQuickReg, and routines on an opened platform registry object. Failures of an action are shown
// as "Windows Registry Error: ..." and never reach the caller. The operations and the store
// behaviour are the shared key-path face's (platform/win/KeyPathRegistry.h); only the full hive
// names are recognised.

#include "platform/win/KeyPathRegistry.h"
#include "platform/win/Registry.h"

#include <functional>
#include <string>
#include <vector>

namespace Lumo {

using winapi::HKEY;
using winapi::TRegDataType;

enum class TRegistryMode { rmUnloaded, rmWindows32, rmWindows64, rmAutomatic };
enum class TRegistryError { reNone, reAccessDenied, reKeyNoExist, reReadError };

// Where the failure messages go instead of the platform's plain message box (vcl::MessageBox, the
// default; an empty handler restores it).
void SetRegistryMessageHandler(std::function<void(const std::string& text)> handler);

// The key-path operations (CreateKey ... WriteValue) are the shared face's; FXRegistry knows the
// full hive names only and shows a failure as the message of its kind.
class FXRegistry : public winapi::TKeyPathRegistry {
public:
    FXRegistry();

    TRegistryError GetLastError() const { return FLastError; }
    bool GetErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(bool value) { FErrorMessage = value; }
    TRegistryMode GetRegistryMode() const { return FRegistryMode; }
    void SetRegistryMode(TRegistryMode value) { FRegistryMode = value; }

    bool WinModeLoaded();
    void ResetRegistryMode();

protected:
    uint32_t ViewFlag() const override;
    // Shows the message of the failure's kind: a refused change, an unreadable key or value, a key
    // to rename that is missing.
    void Failed(TOperation operation) override;

private:
    TRegistryError FLastError = TRegistryError::reNone;
    bool FErrorMessage = true;
    TRegistryMode FRegistryMode = TRegistryMode::rmUnloaded;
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
