#pragma once
// Registry access by full key paths ("HKEY_CURRENT_USER\Software\..."), whose first component may
// name the hive: the store behaviour behind the design system's FXRegistry and the installer's
// TWinRegistry. Every operation prepares the path, opens the key (or, for key operations, its
// parent) with the access it needs, acts on it and closes it again. A failure raises
// rtl::ERegistryException (or another rtl::Exception); what becomes of it is up to the caller.

#include "platform/win/Registry.h"

#include <string>
#include <vector>

namespace winapi {

// Splits a prepared key path ("A\B\C\") into the parent "A\B" and the last component "C".
void SplitLastKeyComponent(const std::string& preparedPath, std::string& parent, std::string& last);
// Copies the subkey oldName of the open key to the first free name oldName(2), oldName(3), ... and
// returns that name; empty when oldName does not exist.
std::string CloneRegistryKey(TRegistry& registry, const std::string& oldName);
// Copies the subkey source of the open key (values with their types, subkeys recursively) to the
// key destination (a path from the hive's root, created when missing), then deletes the source when
// asked. Raises ERegistryException when the source is missing or the destination lies inside it.
void CopyRegistryKey(TRegistry& registry, const std::string& source, const std::string& destination,
                     bool deleteSource);

class TKeyPathRegistry {
public:
    // Whether the first component of a path names a hive (then set in hive).
    using THiveLookup = bool (*)(const std::string& component, HKEY& hive);

    explicit TKeyPathRegistry(THiveLookup lookup);
    TKeyPathRegistry(const TKeyPathRegistry&) = delete;
    TKeyPathRegistry& operator=(const TKeyPathRegistry&) = delete;

    // For the operations that follow: whether a path may name its hive, the hive of a path that
    // names none, and the view flag added to every access mask.
    void Configure(bool automaticHive, HKEY defaultHive, uint32_t viewFlag);

    bool CreateKey(const std::string& keyLocation);
    bool DeleteKey(const std::string& keyLocation);
    bool KeyExists(const std::string& keyLocation);
    std::vector<std::string> GetKeyNames(const std::string& keyLocation);
    std::string CloneKey(const std::string& keyLocation);
    // True when a key newName exists afterwards.
    bool RenameKey(const std::string& keyLocation, const std::string& newName);
    bool MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete);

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
    // Integers as decimal text, binary data as empty text, anything else as its string.
    std::string GetValueAsString(const std::string& keyLocation, const std::string& valueName);
    std::string GetValueAsStringEx(const std::string& keyLocation, const std::string& valueName);

    // True once written.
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

private:
    // Opens the key of keyLocation (its parent when parent is set) and runs
    // action(registry, last component, opened, opened path).
    template <typename T, typename F>
    T Run(const std::string& keyLocation, bool parent, uint32_t access, F&& action);
    template <typename T, typename F> T Read(const std::string& keyLocation, F&& read);
    template <typename F> bool Write(const std::string& keyLocation, F&& write);

    THiveLookup FLookup;
    TRegistry FRegistry;
    bool FAutomaticHive = true;
    HKEY FDefaultHive = HKEY_CURRENT_USER;
    uint32_t FViewFlag = 0;
};

} // namespace winapi
