#pragma once
// TRegistry: access to one key at a time of the registry store (RegistryStore.h), with the
// platform registry class's rules. Paths use "\" between keys; a path that starts with "\" is taken
// from the hive's root, any other from the open key (or from the root when no key is open).
//
// Failures follow the platform: OpenKey, KeyExists, DeleteKey, ValueExists and DeleteValue answer
// false; CreateKey and the typed reads and writes raise ERegistryException. Changes of a machine-wide
// hive need an administrator (IsUserAnAdmin): opening such a key with write access fails, and so do
// key changes.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/RegistryStore.h"

#include <string>
#include <vector>

namespace winapi {

// Access masks (the view flags are accepted and make no difference: there is one view).
constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr uint32_t KEY_NOTIFY = 0x0010;
constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
constexpr uint32_t KEY_WOW64_32KEY = 0x0200;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
    TRegDataType RegData = TRegDataType::rdUnknown;
    int DataSize = 0;
};

class TRegistry {
public:
    TRegistry();
    explicit TRegistry(uint32_t access);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY GetRootKey() const { return FRootKey; }
    void SetRootKey(HKEY value); // closes the open key
    uint32_t GetAccess() const { return FAccess; }
    void SetAccess(uint32_t value) { FAccess = value; }
    // The open key's path from the root, without leading "\"; empty when no key (or the root) is open.
    const std::string& GetCurrentPath() const { return FCurrentPath; }
    bool HasCurrentKey() const { return FKeyOpen; }

    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();

    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);
    bool KeyExists(const std::string& key);
    // Copies oldName (relative to the open key) to newName with every value and subkey, then deletes
    // oldName when asked; nothing happens when oldName is missing or newName exists.
    void MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld);
    bool HasSubKeys();
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();

    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);
    TRegDataType GetDataType(const std::string& name);
    // Bytes of the value's data (text counted as UTF-16 with its terminator); -1 when missing.
    int GetDataSize(const std::string& name);
    bool GetDataInfo(const std::string& name, TRegDataInfo& info);
    // Any value as text: strings as they are, integers in decimal, other data as hexadecimal bytes;
    // with prefixType a "type:" prefix.
    std::string GetDataAsString(const std::string& name, bool prefixType = false);

    std::string ReadString(const std::string& name);
    std::string ReadExpandString(const std::string& name) { return ReadString(name); }
    int32_t ReadInteger(const std::string& name);
    bool ReadBool(const std::string& name);
    double ReadFloat(const std::string& name);
    rtl::TDateTime ReadDate(const std::string& name) { return ReadFloat(name); }
    rtl::TDateTime ReadTime(const std::string& name) { return ReadFloat(name); }
    rtl::TDateTime ReadDateTime(const std::string& name) { return ReadFloat(name); }
    rtl::Currency ReadCurrency(const std::string& name);
    std::string ReadBinaryData(const std::string& name);
    int64_t ReadInt64(const std::string& name); // QWORD
    std::vector<std::string> ReadMultiString(const std::string& name);

    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value);
    void WriteFloat(const std::string& name, double value);
    void WriteDate(const std::string& name, rtl::TDateTime value) { WriteFloat(name, value); }
    void WriteTime(const std::string& name, rtl::TDateTime value) { WriteFloat(name, value); }
    void WriteDateTime(const std::string& name, rtl::TDateTime value) { WriteFloat(name, value); }
    void WriteCurrency(const std::string& name, rtl::Currency value);
    void WriteBinaryData(const std::string& name, const std::string& bytes);
    void WriteInt64(const std::string& name, int64_t value); // QWORD
    void WriteMultiString(const std::string& name, const std::vector<std::string>& values);

    // Raw typed copy of a value (type and data as stored).
    bool ReadRawValue(const std::string& name, TRegValue& value);
    void WriteRawValue(const TRegValue& value);
    // Several values of the open key in one change of the hive: all of them, or on failure none.
    void WriteRawValues(const std::vector<TRegValue>& values);

private:
    // Path from the root of a key named relative to the open key, or absolute with a leading "\".
    std::string ResolvePath(const std::string& key) const;
    bool MayChangeHive() const;
    bool GetValue(const std::string& name, TRegValue& value);
    TRegValue ReadTyped(const std::string& name, TRegValueType type, int size);
    void PutValue(const std::string& name, TRegValueType type, std::string data);

    HKEY FRootKey = HKEY_CURRENT_USER;
    uint32_t FAccess = KEY_ALL_ACCESS;
    std::string FCurrentPath;
    bool FKeyOpen = false;
    bool FKeyWritable = false;
};

} // namespace winapi
