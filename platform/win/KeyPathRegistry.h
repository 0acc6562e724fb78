#pragma once
// Registry access by full key paths ("HKEY_CURRENT_USER\Software\..."), whose first component may
// name the hive: the store behaviour behind the design system's FXRegistry and the installer's
// TWinRegistry. Every operation prepares the path, opens the key (or, for key operations, its
// parent) with the access it needs, acts on it and closes it again. A failure raises
// rtl::ERegistryException (or another rtl::Exception) unless a derived face's Failed says otherwise.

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

// The face of about thirty operations that the design system's FXRegistry and the installer's
// TWinRegistry both show, declared once: they derive from it and differ only in the hive names
// their lookup knows, the registry view of their mode and what becomes of a failure (Failed).
class TKeyPathRegistry {
public:
    // Whether the first component of a path names a hive (then set in hive).
    using THiveLookup = bool (*)(const std::string& component, HKEY& hive);

    explicit TKeyPathRegistry(THiveLookup lookup);
    virtual ~TKeyPathRegistry();
    TKeyPathRegistry(const TKeyPathRegistry&) = delete;
    TKeyPathRegistry& operator=(const TKeyPathRegistry&) = delete;

    // Whether a path may name its hive, and the hive of a path that names none. A manual hive turns
    // the automatic hive off.
    bool GetAutomaticHive() const { return FAutomaticHive; }
    void SetAutomaticHive(bool value) { FAutomaticHive = value; }
    HKEY GetDefaultHive() const { return FDefaultHive; }
    void SetDefaultHive(HKEY value) { FDefaultHive = value; }
    HKEY GetManualHive() const { return FDefaultHive; }
    void SetManualHive(HKEY value);

    bool CreateKey(const std::string& keyLocation);
    bool DeleteKey(const std::string& keyLocation);
    bool KeyExists(const std::string& keyLocation);
    std::vector<std::string> GetKeyNames(const std::string& keyLocation);
    std::string CloneKey(const std::string& keyLocation);
    // True when a key newName exists afterwards.
    bool RenameKey(const std::string& keyLocation, const std::string& newName);
    bool MoveKey(const std::string& keyLocation, const std::string& newLocation, bool alsoDelete);
    // MoveKey keeping the source.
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
    // By the type of the value. Dates and times are TDateTime, a double, so they take the
    // floating-point overload, which stores them exactly as WriteDate, WriteTime and
    // WriteDateTimeValue do.
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, bool value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, int32_t value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, const std::string& value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, const char* value);
    bool WriteValue(const std::string& keyLocation, const std::string& itemName, double value);

protected:
    // The kind of operation that failed: a change, a read, a rename (of a key that may be missing)
    // or KeyExists.
    enum class TOperation { Change, Read, Rename, KeyExists };

    // The registry view added to every access mask (KEY_WOW64_32KEY, KEY_WOW64_64KEY or 0).
    virtual uint32_t ViewFlag() const { return 0; }
    // Called inside the handler of an operation's rtl::Exception: rethrowing (throw;) hands the
    // failure to the caller, returning makes the operation give its neutral result (false, 0,
    // empty). Rethrows unless overridden.
    virtual void Failed(TOperation operation);

private:
    // Opens the key of keyLocation (its parent when parent is set) and runs
    // action(registry, last component, opened, opened path); a failure goes to Failed.
    template <typename T, typename F>
    T Run(TOperation operation, const std::string& keyLocation, bool parent, uint32_t access, F&& action);
    template <typename T, typename F> T Read(const std::string& keyLocation, F&& read);
    template <typename F> bool Write(const std::string& keyLocation, F&& write);

    THiveLookup FLookup;
    TRegistry FRegistry;
    bool FAutomaticHive = true;
    HKEY FDefaultHive = HKEY_CURRENT_USER;
};

} // namespace winapi
