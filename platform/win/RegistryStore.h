#pragma once
// The file store behind the registry: one text file per hive, holding a tree of keys with typed
// values. Key and value names compare without case and keep the case they were created with.
//
// Reads work on a cached copy of the hive that is reloaded when the file changed on disk. Every
// change takes an exclusive lock on the hive's lock file, reloads the file, applies the change and
// writes the whole hive to a temporary file that is renamed over the old one, so writers in other
// processes never lose each other's changes and a crash leaves the last complete file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace winapi {

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Value types with the registry's numbers.
enum TRegValueType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// One value: its type and its data as the registry keeps it (text as UTF-8 without a terminator,
// DWORD and QWORD little-endian, MULTI_SZ as the strings each followed by a NUL byte).
struct TRegValue {
    std::string Name;
    TRegValueType Type = REG_NONE;
    std::string Data;
};

struct TRegKeyNode {
    std::string Name;
    std::vector<TRegValue> Values;                     // in the order they were first written
    std::vector<std::unique_ptr<TRegKeyNode>> SubKeys; // in the order they were created

    TRegKeyNode* FindSubKey(const std::string& name) const;
    TRegValue* FindValue(const std::string& name);
    const TRegValue* FindValue(const std::string& name) const;
    std::unique_ptr<TRegKeyNode> Clone() const;
};

// Name comparison of the registry: case-insensitive, also for non-ASCII letters; in a name that is
// not valid UTF-8 only the ASCII letters ignore case. Two names are the same exactly when their
// FoldRegName forms are equal.
bool SameRegName(const std::string& a, const std::string& b);
// The form names are compared and sorted in.
std::string FoldRegName(const std::string& name);

// Splits "A\B\\C\" into {"A", "B", "C"}: empty components are dropped.
std::vector<std::string> SplitKeyPath(const std::string& path);

// The hive file's text form; Parse skips lines it cannot read and counts them in damagedLines.
std::string SerializeHive(const TRegKeyNode& root, const std::string& generation = "0");
std::unique_ptr<TRegKeyNode> ParseHive(const std::string& text, int* damagedLines = nullptr);

// Where each hive lives: HKCU under $XDG_CONFIG_HOME, the machine-wide hives under
// $PLATFORM_SYSTEM_ROOT/var/lib. Empty for hives that have no store (performance and dynamic data).
std::string HiveFileName(HKEY hive);
// Whether the hive belongs to the whole machine, so that only an administrator may change it.
bool IsMachineHive(HKEY hive);

// The registry's view of the hives for this process.
namespace RegistryStore {

bool KeyExists(HKEY hive, const std::string& path);
// Subkey names sorted without case (stored and desktop-answered keys together).
std::vector<std::string> GetKeyNames(HKEY hive, const std::string& path);
// Value names in the key's order; desktop-answered values the hive does not hold come last.
std::vector<std::string> GetValueNames(HKEY hive, const std::string& path);
bool GetValue(HKEY hive, const std::string& path, const std::string& name, TRegValue& value);

// Changes. Each one is one locked transaction; false when the key is missing (or, for CreateKey,
// when the hive has no store). Raise ERegistryException when the hive file cannot be written.
bool CreateKey(HKEY hive, const std::string& path);
bool DeleteKey(HKEY hive, const std::string& path);
bool SetValue(HKEY hive, const std::string& path, const TRegValue& value);
// Several values of one key in one transaction (in their order): all are written or none.
bool SetValues(HKEY hive, const std::string& path, const std::vector<TRegValue>& values);
bool DeleteValue(HKEY hive, const std::string& path, const std::string& name);
// Copies the key oldPath with its values and subkeys to newPath (created), then deletes oldPath when
// asked. Nothing happens when oldPath is missing or newPath exists; false then.
bool MoveKey(HKEY hive, const std::string& oldPath, const std::string& newPath, bool deleteOld);

// Drops the cached copies (tests that replace files behind the store's back).
void FlushCache();

} // namespace RegistryStore

} // namespace winapi
