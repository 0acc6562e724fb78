/*
 * Keeps a position on one open key and turns key names into hive paths before handing the work to
 * RegistryStore. Opening a key sets the current path together with the open and writable flags;
 * value calls then use that path, while key calls resolve their own argument against it. Typed
 * reads fetch through GetValue and check the stored type. Writes encode their data as bytes, and
 * the single-value ones meet in PutValue, which checks the flags and the right to change the hive.
 * No registry data is held here.
 */
#include "platform/win/Registry.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf16.h"
#include "platform/win/User.h"

#include <cstring>

namespace winapi {

namespace {

[[noreturn]] void GetDataFailed(const std::string& name) {
    throw rtl::ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void SetDataFailed(const std::string& name) {
    throw rtl::ERegistryException("Failed to set data for '" + name + "'");
}

[[noreturn]] void InvalidType(const std::string& name) {
    throw rtl::ERegistryException("Invalid data type for '" + name + "'");
}

std::string JoinPath(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) {
        if (!path.empty())
            path += '\\';
        path += part;
    }
    return path;
}

// Puts the lowest byte first whatever the host's byte order: 258 in 4 bytes becomes 02 01 00 00.
std::string LittleEndian(uint64_t value, int bytes) {
    std::string data(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return data;
}

// Reads at most 8 bytes, since a further shift would exceed the 64 bits of the result. Each char
// passes through unsigned char so that a byte such as FF does not spread its sign into the higher
// bytes.
uint64_t FromLittleEndian(const std::string& data) {
    uint64_t value = 0;
    for (size_t i = 0; i < data.size() && i < 8; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    return value;
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(uint32_t access) : FAccess(access) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY value) {
    if (value == FRootKey)
        return;
    // The current path belongs to the old hive and would name some other key in the new one.
    CloseKey();
    FRootKey = value;
}

// With "Software\A" open, "B" gives "Software\A\B", "\B" gives "B" and an empty name gives the
// open key itself. Splitting and joining again drops doubled, leading and trailing separators, so
// the stored path has one form.
std::string TRegistry::ResolvePath(const std::string& key) const {
    if (!key.empty() && key[0] == '\\')
        return JoinPath(SplitKeyPath(key));
    if (FKeyOpen && !FCurrentPath.empty())
        return JoinPath(SplitKeyPath(FCurrentPath + "\\" + key));
    return JoinPath(SplitKeyPath(key));
}

bool TRegistry::MayChangeHive() const {
    return !IsMachineHive(FRootKey) || IsUserAnAdmin();
}

// The fields change only after every check has passed, so a failed call leaves the key that was
// open before still open.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    if (HiveFileName(FRootKey).empty())
        return false;
    const std::string path = ResolvePath(key);
    // KEY_READ (0x20019) holds neither bit and opens for reading; KEY_WRITE (0x20006) and the
    // default KEY_ALL_ACCESS hold both.
    const bool wantsWrite = (FAccess & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
    if (wantsWrite && !MayChangeHive())
        return false; // access denied
    if (!RegistryStore::KeyExists(FRootKey, path)) {
        // The right to change the hive is asked again here because a read-only access mask skips
        // the check above. With such a mask the key may still be created, but it then opens
        // without write permission.
        if (!canCreate || !MayChangeHive() || !RegistryStore::CreateKey(FRootKey, path))
            return false;
    }
    FCurrentPath = path;
    FKeyOpen = true;
    FKeyWritable = wantsWrite;
    return true;
}

// Ignores the access mask and needs no administrator, so it also opens keys of machine-wide hives.
// It never creates a key.
bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    const std::string path = ResolvePath(key);
    if (HiveFileName(FRootKey).empty() || !RegistryStore::KeyExists(FRootKey, path))
        return false;
    FCurrentPath = path;
    FKeyOpen = true;
    FKeyWritable = false;
    return true;
}

void TRegistry::CloseKey() {
    FKeyOpen = false;
    FKeyWritable = false;
    FCurrentPath.clear();
}

// Does not open the key or move the current path. A key that already exists counts as success, and
// failure raises, so the result is true whenever the call returns.
bool TRegistry::CreateKey(const std::string& key) {
    const std::string path = ResolvePath(key);
    if (!MayChangeHive() || !RegistryStore::CreateKey(FRootKey, path))
        throw rtl::ERegistryException("Failed to create key " + key);
    return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
    if (!MayChangeHive())
        return false;
    return RegistryStore::DeleteKey(FRootKey, ResolvePath(key));
}

bool TRegistry::KeyExists(const std::string& key) {
    return RegistryStore::KeyExists(FRootKey, ResolvePath(key));
}

// The store's answer is dropped; a caller that must know whether the key moved has to check with
// KeyExists.
void TRegistry::MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld) {
    if (!MayChangeHive())
        return;
    RegistryStore::MoveKey(FRootKey, ResolvePath(oldName), ResolvePath(newName), deleteOld);
}

bool TRegistry::HasSubKeys() {
    return !GetKeyNames().empty();
}

std::vector<std::string> TRegistry::GetKeyNames() {
    // The flag decides and not the path, because the path is also empty when the hive's root is
    // open.
    if (!FKeyOpen)
        return {};
    return RegistryStore::GetKeyNames(FRootKey, FCurrentPath);
}

std::vector<std::string> TRegistry::GetValueNames() {
    if (!FKeyOpen)
        return {};
    return RegistryStore::GetValueNames(FRootKey, FCurrentPath);
}

bool TRegistry::GetValue(const std::string& name, TRegValue& value) {
    return FKeyOpen && RegistryStore::GetValue(FRootKey, FCurrentPath, name, value);
}

bool TRegistry::ValueExists(const std::string& name) {
    TRegValue value;
    return GetValue(name, value);
}

bool TRegistry::DeleteValue(const std::string& name) {
    // The right to change the hive is asked at each change, not only when the key was opened.
    if (!FKeyOpen || !FKeyWritable || !MayChangeHive())
        return false;
    return RegistryStore::DeleteValue(FRootKey, FCurrentPath, name);
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
    TRegDataInfo info;
    GetDataInfo(name, info);
    return info.RegData;
}

int TRegistry::GetDataSize(const std::string& name) {
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.DataSize : -1;
}

bool TRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info) {
    // Reset first, so a missing value leaves rdUnknown and size 0 and not the caller's old
    // contents. GetDataType relies on this, as it ignores the result.
    info = TRegDataInfo{};
    TRegValue value;
    if (!GetValue(name, value))
        return false;
    switch (value.Type) {
    case REG_SZ:
        info.RegData = TRegDataType::rdString;
        break;
    case REG_EXPAND_SZ:
        info.RegData = TRegDataType::rdExpandString;
        break;
    case REG_DWORD:
        info.RegData = TRegDataType::rdInteger;
        break;
    case REG_BINARY:
        info.RegData = TRegDataType::rdBinary;
        break;
    default:
        info.RegData = TRegDataType::rdUnknown;
        break;
    }
    // "abc" counts as (3 + 1) * 2 = 8 bytes, although the store keeps it as 3. Other types report
    // the stored length.
    if (value.Type == REG_SZ || value.Type == REG_EXPAND_SZ || value.Type == REG_MULTI_SZ)
        info.DataSize = static_cast<int>((rtl::Utf16Length(value.Data) + 1) * 2);
    else
        info.DataSize = static_cast<int>(value.Data.size());
    return true;
}

std::string TRegistry::GetDataAsString(const std::string& name, bool prefixType) {
    TRegValue value;
    if (!GetValue(name, value))
        return "";
    std::string prefix, text;
    switch (GetDataType(name)) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
        prefix = GetDataType(name) == TRegDataType::rdString ? "string:" : "expandstring:";
        text = ReadString(name);
        break;
    case TRegDataType::rdInteger:
        prefix = "integer:";
        text = rtl::IntToStr(ReadInteger(name));
        break;
    default:
        // The types without a case of their own land here too. Their bytes appear in stored order,
        // so a QWORD of 1 gives "unknown:0100000000000000".
        prefix = value.Type == REG_BINARY ? "binary:" : "unknown:";
        for (unsigned char c : value.Data)
            text += rtl::IntToHex(c, 2);
        break;
    }
    return prefixType ? prefix + text : text;
}

// Common check of the fixed-size reads: a missing value and a wrong type or length raise different
// messages. A negative size accepts data of any length.
TRegValue TRegistry::ReadTyped(const std::string& name, TRegValueType type, int size) {
    TRegValue value;
    if (!GetValue(name, value))
        GetDataFailed(name);
    if (value.Type != type || (size >= 0 && static_cast<int>(value.Data.size()) != size))
        InvalidType(name);
    return value;
}

std::string TRegistry::ReadString(const std::string& name) {
    TRegValue value;
    if (!GetValue(name, value))
        return "";
    if (value.Type != REG_SZ && value.Type != REG_EXPAND_SZ)
        InvalidType(name);
    // The text ends at the first zero byte, even when more data was stored behind it.
    const size_t nul = value.Data.find('\0');
    return nul == std::string::npos ? value.Data : value.Data.substr(0, nul);
}

int32_t TRegistry::ReadInteger(const std::string& name) {
    // The step through uint32_t keeps the bit pattern, so stored FF FF FF FF reads as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(FromLittleEndian(ReadTyped(name, REG_DWORD, 4).Data)));
}

bool TRegistry::ReadBool(const std::string& name) {
    return ReadInteger(name) != 0;
}

double TRegistry::ReadFloat(const std::string& name) {
    // The required length of 8 keeps the copy below within the data. The bytes are taken in the
    // host's order, as WriteFloat stores them.
    const std::string data = ReadTyped(name, REG_BINARY, 8).Data;
    double result;
    std::memcpy(&result, data.data(), sizeof result);
    return result;
}

rtl::Currency TRegistry::ReadCurrency(const std::string& name) {
    return rtl::Currency{static_cast<int64_t>(FromLittleEndian(ReadTyped(name, REG_BINARY, 8).Data))};
}

std::string TRegistry::ReadBinaryData(const std::string& name) {
    TRegValue value;
    if (!GetValue(name, value))
        return "";
    // Only these three types are refused; multi-string, QWORD and unknown types come back as their
    // raw bytes.
    if (value.Type == REG_SZ || value.Type == REG_EXPAND_SZ || value.Type == REG_DWORD)
        InvalidType(name);
    return value.Data;
}

int64_t TRegistry::ReadInt64(const std::string& name) {
    return static_cast<int64_t>(FromLittleEndian(ReadTyped(name, REG_QWORD, 8).Data));
}

std::vector<std::string> TRegistry::ReadMultiString(const std::string& name) {
    TRegValue value;
    if (!GetValue(name, value))
        return {};
    if (value.Type != REG_MULTI_SZ)
        InvalidType(name);
    std::vector<std::string> items;
    size_t start = 0;
    // Each item runs to the next zero byte: "a", 0, "b", 0, 0 gives "a" and "b". A last item
    // without its zero is still taken.
    while (start < value.Data.size()) {
        size_t end = value.Data.find('\0', start);
        if (end == std::string::npos)
            end = value.Data.size();
        if (end == start)
            break; // the empty string that ends the list
        items.push_back(value.Data.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

bool TRegistry::ReadRawValue(const std::string& name, TRegValue& value) {
    return GetValue(name, value);
}

// Raises for a key that is closed or opened for reading, for a missing right and for a store that
// refuses the value. The store can also raise by itself when locking or saving fails.
void TRegistry::PutValue(const std::string& name, TRegValueType type, std::string data) {
    if (!FKeyOpen || !FKeyWritable || !MayChangeHive())
        SetDataFailed(name);
    if (!RegistryStore::SetValue(FRootKey, FCurrentPath, TRegValue{name, type, std::move(data)}))
        SetDataFailed(name);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    PutValue(name, REG_SZ, value);
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    PutValue(name, REG_EXPAND_SZ, value);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
    PutValue(name, REG_DWORD, LittleEndian(static_cast<uint32_t>(value), 4));
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteFloat(const std::string& name, double value) {
    std::string data(sizeof value, '\0');
    std::memcpy(data.data(), &value, sizeof value);
    PutValue(name, REG_BINARY, data);
}

void TRegistry::WriteCurrency(const std::string& name, rtl::Currency value) {
    PutValue(name, REG_BINARY, LittleEndian(static_cast<uint64_t>(value.Scaled), 8));
}

void TRegistry::WriteBinaryData(const std::string& name, const std::string& bytes) {
    PutValue(name, REG_BINARY, bytes);
}

void TRegistry::WriteInt64(const std::string& name, int64_t value) {
    PutValue(name, REG_QWORD, LittleEndian(static_cast<uint64_t>(value), 8));
}

void TRegistry::WriteMultiString(const std::string& name, const std::vector<std::string>& values) {
    std::string data;
    // Each item gets its own zero and the list one more: "a" and "b" take 5 bytes. An empty list
    // is a single zero, which ReadMultiString turns back into an empty list.
    for (const std::string& item : values)
        data += item + '\0';
    data += '\0';
    PutValue(name, REG_MULTI_SZ, data);
}

void TRegistry::WriteRawValue(const TRegValue& value) {
    PutValue(value.Name, value.Type, value.Data);
}

void TRegistry::WriteRawValues(const std::vector<TRegValue>& values) {
    // An empty list succeeds even without an open key, and the error path below needs a first
    // element for its message.
    if (values.empty())
        return;
    if (!FKeyOpen || !FKeyWritable || !MayChangeHive() ||
        !RegistryStore::SetValues(FRootKey, FCurrentPath, values))
        SetDataFailed(values.front().Name);
}

} // namespace winapi
