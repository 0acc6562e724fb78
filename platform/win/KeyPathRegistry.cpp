/*
 * Performs registry operations on keys named by path, each as one round of open, act and close.
 * The public methods hand an action to Run, which picks the hive, opens the key or its parent on
 * the one TRegistry of the object and passes rtl exceptions to Failed. Plain value access goes
 * through the Read and Write wrappers, while most key operations work from the parent and the last
 * component. Because that TRegistry is shared, an action must not call another public operation of
 * the same object: it would close the key and change the access under the running action.
 */
#include "platform/win/KeyPathRegistry.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace winapi {

namespace {

// Copies every value and subkey of the key at source to destination (paths from the hive's root).
void CopyTree(HKEY root, uint32_t access, const std::string& source, const std::string& destination) {
    // Source and destination are open at the same time, so each needs its own registry object, and
    // each level of the recursion makes a new pair.
    TRegistry from(access), to(access);
    from.SetRootKey(root);
    to.SetRootKey(root);
    if (!from.OpenKey("\\" + source, false))
        throw rtl::ERegistryException("Failed to open key " + source);
    if (!to.OpenKey("\\" + destination, true))
        throw rtl::ERegistryException("Failed to create key " + destination);
    // Raw values carry their own name and type, so nothing is converted on the way. An exception
    // part way leaves what was already copied in the destination.
    for (const std::string& name : from.GetValueNames()) {
        TRegValue value;
        if (from.ReadRawValue(name, value))
            to.WriteRawValue(value);
    }
    for (const std::string& sub : from.GetKeyNames())
        CopyTree(root, access, source + "\\" + sub, destination + "\\" + sub);
}

// Joins the components with single backslashes and puts none in front, so that two paths can be
// compared as text and a caller can add the leading backslash that means the hive's root.
std::string Normalised(const std::string& path) {
    std::string result;
    for (const std::string& part : SplitKeyPath(path))
        result += (result.empty() ? "" : "\\") + part;
    return result;
}

// Closes the registry's key when an operation ends, however it ends.
struct TCloseKey {
    // Held by reference, so the registry must outlive the guard.
    TRegistry& Registry;
    ~TCloseKey() { Registry.CloseKey(); }
};

} // namespace

// Trailing backslashes go first, so "A\B\C\" and "A\B\C" split alike. A single component "C\"
// gives an empty parent, and a path of nothing but backslashes gives two empty results, which is
// how the key operations recognise a path that names only a hive.
void SplitLastKeyComponent(const std::string& preparedPath, std::string& parent, std::string& last) {
    std::string path = preparedPath;
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    const size_t slash = path.rfind('\\');
    parent = slash == std::string::npos ? "" : path.substr(0, slash);
    last = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CloneRegistryKey(TRegistry& registry, const std::string& oldName) {
    if (!registry.KeyExists(oldName))
        return "";
    std::string name;
    // Counting starts at 2 because the original stands for the first. With Key and Key(2) present,
    // n = 2 is taken and n = 3 gives Key(3).
    for (int n = 2;; ++n) {
        name = oldName + "(" + std::to_string(n) + ")";
        if (!registry.KeyExists(name))
            break;
    }
    // The last argument keeps the source, which turns the move into a copy.
    registry.MoveKey(oldName, name, false);
    return name;
}

void CopyRegistryKey(TRegistry& registry, const std::string& source, const std::string& destination,
                     bool deleteSource) {
    // source is relative to the open key but destination starts at the hive's root, so only source
    // gets the current path in front.
    const std::string from = Normalised(registry.GetCurrentPath() + "\\" + source);
    const std::string to = Normalised(destination);
    if (!registry.KeyExists(source))
        throw rtl::ERegistryException("Key " + from + " does not exist");
    // A copy into the key itself would never end.
    const std::string fromFolded = FoldRegName(from), toFolded = FoldRegName(to);
    // The backslash added to the prefix limits the test to whole components: copying A\B to A\B\C
    // is refused, while A\B to A\BC is allowed.
    if (toFolded == fromFolded || toFolded.rfind(fromFolded + "\\", 0) == 0)
        throw rtl::ERegistryException("Cannot copy key " + from + " into itself");
    // Taking root and access from the caller's registry keeps the copy in the same hive and under
    // the same access mask. Its own open key stays as it was, which the delete below relies on.
    CopyTree(registry.GetRootKey(), registry.GetAccess(), from, to);
    // Reached only after CopyTree has returned, so an exception during the copy leaves the source
    // in place.
    if (deleteSource)
        registry.DeleteKey(source);
}

// ---- TKeyPathRegistry ----

TKeyPathRegistry::TKeyPathRegistry(THiveLookup lookup) : FLookup(lookup) {}
TKeyPathRegistry::~TKeyPathRegistry() = default;

// The manual hive and the default hive are one field. With the automatic hive off, a first
// component such as HKEY_CURRENT_USER is no longer looked up and counts as an ordinary key name.
void TKeyPathRegistry::SetManualHive(HKEY value) {
    FAutomaticHive = false;
    FDefaultHive = value;
}

// The bare throw needs an exception being handled, so this may only be called from a catch block,
// as Run does; elsewhere it would end the program.
void TKeyPathRegistry::Failed(TOperation) {
    throw;
}

// Takes a path from text to an open key. If the lookup knows HKEY_CURRENT_USER,
// "Computer\HKEY_CURRENT_USER\Software\X" loses its first two components and leaves "Software\X\".
// With parent set, "Software" is opened and last is "X"; without it, "Software\X" is opened and
// last stays empty.
template <typename T, typename F>
T TKeyPathRegistry::Run(TOperation operation, const std::string& keyLocation, bool parent, uint32_t access,
                        F&& action) {
    try {
        std::string path = keyLocation;
        // The closing backslash ends every component, so a path that is only a hive name is still
        // found by the search below and erased together with its separator.
        if (path.empty() || path.back() != '\\')
            path += '\\';
        if (path.rfind("Computer\\", 0) == 0)
            path.erase(0, path.find('\\') + 1);
        HKEY hive = FDefaultHive;
        if (FAutomaticHive) {
            const std::string first = path.substr(0, path.find('\\'));
            if (FLookup(first, hive))
                path.erase(0, first.size() + 1);
        }
        std::string openPath = path, last;
        if (parent)
            SplitLastKeyComponent(path, openPath, last);
        // The key of an earlier operation is closed before access and root change, so that both
        // apply to the open that follows.
        FRegistry.CloseKey();
        FRegistry.SetAccess(access | ViewFlag());
        FRegistry.SetRootKey(hive);
        // Declared inside the try block, so the key is already closed when the handler calls
        // Failed. It also closes keys that the action itself opens on this registry.
        TCloseKey close{FRegistry};
        const std::string trimmed = Normalised(openPath);
        // A key that cannot be opened leaves the action without a key, so it never works relative to
        // the hive's root; an existing key that cannot be opened is a refusal.
        const bool opened = trimmed.empty() || FRegistry.OpenKey(trimmed, false);
        // The leading backslash makes the check start at the hive's root. A key that is simply
        // missing raises nothing here and reaches the action with opened false; an empty path
        // counts as opened without any OpenKey call.
        if (!opened && FRegistry.KeyExists("\\" + trimmed))
            throw rtl::ERegistryException("Access denied");
        return action(FRegistry, last, opened, trimmed);
    } catch (const rtl::Exception&) {
        // If Failed returns instead of throwing, the caller gets a value-initialised T, such as
        // false, 0 or an empty string. Exceptions outside rtl::Exception skip this handler and go
        // straight to the caller.
        Failed(operation);
        return T();
    }
}

// Opens the key itself, not its parent, and converts the callback's result to T, so a date reader
// can return a plain double. The callback does not learn whether the key was opened.
template <typename T, typename F> T TKeyPathRegistry::Read(const std::string& keyLocation, F&& read) {
    return Run<T>(TOperation::Read, keyLocation, false, KEY_READ,
                  [&](TRegistry& reg, const std::string&, bool, const std::string&) { return T(read(reg)); });
}

// The callback's own result is dropped: true means that it returned without an exception, and
// false can only come from a Failed that returns.
template <typename F> bool TKeyPathRegistry::Write(const std::string& keyLocation, F&& write) {
    return Run<bool>(TOperation::Change, keyLocation, false, KEY_WRITE,
                     [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                         write(reg);
                         return true;
                     });
}

bool TKeyPathRegistry::CreateKey(const std::string& keyLocation) {
    // For Software\A\B with A missing, the parent does not open and the key is created from the
    // hive's root as \Software\A\B. With A present, only B is created below the open key.
    return Run<bool>(TOperation::Change, keyLocation, true, KEY_WRITE,
                     [](TRegistry& reg, const std::string& last, bool opened, const std::string& parent) {
                         // A missing parent is created with the key.
                         return opened ? reg.CreateKey(last) : reg.CreateKey("\\" + parent + "\\" + last);
                     });
}

bool TKeyPathRegistry::DeleteKey(const std::string& keyLocation) {
    return Run<bool>(TOperation::Change, keyLocation, true, KEY_ALL_ACCESS,
                     [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                         // An empty last component means the path named just a hive, so the call
                         // gives false and never asks to delete the root. A missing parent gives
                         // false as well.
                         return opened && !last.empty() && reg.DeleteKey(last);
                     });
}

bool TKeyPathRegistry::KeyExists(const std::string& keyLocation) {
    return Run<bool>(TOperation::KeyExists, keyLocation, true, KEY_READ,
                     [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                         // A missing parent answers false without an exception, but a parent that
                         // exists and cannot be opened raises in Run and reaches Failed as a
                         // KeyExists operation.
                         return opened && !last.empty() && reg.KeyExists(last);
                     });
}

std::vector<std::string> TKeyPathRegistry::GetKeyNames(const std::string& keyLocation) {
    return Run<std::vector<std::string>>(
        TOperation::Read, keyLocation, false, KEY_READ,
        [](TRegistry& reg, const std::string&, bool opened, const std::string& path) {
            // Run opens nothing for a path that names only a hive, so the root is opened here
            // before its subkeys can be listed.
            if (path.empty())
                reg.OpenKeyReadOnly("\\");
            return opened ? reg.GetKeyNames() : std::vector<std::string>{};
        });
}

std::string TKeyPathRegistry::CloneKey(const std::string& keyLocation) {
    return Run<std::string>(TOperation::Change, keyLocation, true, KEY_ALL_ACCESS,
                            [](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                                // Returns the bare name of the new key, such as Key(2), not its
                                // full path; empty when there was nothing to clone.
                                return opened && !last.empty() ? CloneRegistryKey(reg, last) : std::string();
                            });
}

bool TKeyPathRegistry::RenameKey(const std::string& keyLocation, const std::string& newName) {
    return Run<bool>(TOperation::Rename, keyLocation, true, KEY_ALL_ACCESS,
                     [&](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                         if (!opened || last.empty() || !reg.KeyExists(last))
                             return false;
                         // Both names are relative to the open parent, so the key stays beside its
                         // old siblings. The source is removed by the last argument, and the
                         // result is checked by looking for the new name.
                         reg.MoveKey(last, newName, true);
                         return reg.KeyExists(newName);
                     });
}

bool TKeyPathRegistry::MoveKey(const std::string& keyLocation, const std::string& newLocation,
                               bool alsoDelete) {
    return Run<bool>(TOperation::Change, keyLocation, true, KEY_ALL_ACCESS,
                     [&](TRegistry& reg, const std::string& last, bool opened, const std::string&) {
                         if (!opened || last.empty() || !reg.KeyExists(last))
                             return false;
                         // newLocation does not pass through Run's path handling: it starts at the
                         // root of the same hive and must not begin with Computer or a hive name.
                         // The existence check above turns a missing source into false, where
                         // CopyRegistryKey would raise.
                         CopyRegistryKey(reg, last, newLocation, alsoDelete);
                         return true;
                     });
}

bool TKeyPathRegistry::DeleteValue(const std::string& keyLocation, const std::string& valueName) {
    return Run<bool>(TOperation::Change, keyLocation, false, KEY_WRITE,
                     [&](TRegistry& reg, const std::string&, bool, const std::string&) {
                         // Uses Run directly because Write would answer true whatever the registry
                         // returned; here the result of the deletion itself is passed on.
                         return reg.DeleteValue(valueName);
                     });
}

bool TKeyPathRegistry::GetValueExists(const std::string& keyLocation, const std::string& valueName) {
    return Read<bool>(keyLocation, [&](TRegistry& reg) { return reg.ValueExists(valueName); });
}

TRegDataType TKeyPathRegistry::GetValueType(const std::string& keyLocation, const std::string& valueName) {
    return Read<TRegDataType>(keyLocation, [&](TRegistry& reg) { return reg.GetDataType(valueName); });
}

std::vector<std::string> TKeyPathRegistry::GetValueNames(const std::string& keyLocation) {
    return Run<std::vector<std::string>>(
        TOperation::Read, keyLocation, false, KEY_READ,
        [](TRegistry& reg, const std::string&, bool, const std::string& path) {
            // As in GetKeyNames, the root has to be opened here for a path that is only a hive.
            if (path.empty())
                reg.OpenKeyReadOnly("\\");
            return reg.GetValueNames();
        });
}

std::string TKeyPathRegistry::GetStringValue(const std::string& keyLocation, const std::string& valueName) {
    return Read<std::string>(keyLocation, [&](TRegistry& reg) { return reg.ReadString(valueName); });
}

int32_t TKeyPathRegistry::GetIntValue(const std::string& keyLocation, const std::string& valueName) {
    return Read<int32_t>(keyLocation, [&](TRegistry& reg) { return reg.ReadInteger(valueName); });
}

bool TKeyPathRegistry::GetBooleanValue(const std::string& keyLocation, const std::string& valueName) {
    // Any integer other than 0 counts as true, so a stored 2 reads as true.
    return Read<bool>(keyLocation, [&](TRegistry& reg) { return reg.ReadInteger(valueName) != 0; });
}

double TKeyPathRegistry::GetFloatValue(const std::string& keyLocation, const std::string& valueName) {
    return Read<double>(keyLocation, [&](TRegistry& reg) { return reg.ReadFloat(valueName); });
}

double TKeyPathRegistry::GetDateValue(const std::string& keyLocation, const std::string& valueName) {
    return Read<double>(keyLocation, [&](TRegistry& reg) { return reg.ReadDate(valueName); });
}

double TKeyPathRegistry::GetTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return Read<double>(keyLocation, [&](TRegistry& reg) { return reg.ReadTime(valueName); });
}

double TKeyPathRegistry::GetDateTimeValue(const std::string& keyLocation, const std::string& valueName) {
    return Read<double>(keyLocation, [&](TRegistry& reg) { return reg.ReadDateTime(valueName); });
}

rtl::Currency TKeyPathRegistry::GetCurrencyValue(const std::string& keyLocation,
                                                 const std::string& valueName) {
    return Read<rtl::Currency>(keyLocation, [&](TRegistry& reg) { return reg.ReadCurrency(valueName); });
}

std::string TKeyPathRegistry::GetValueAsString(const std::string& keyLocation, const std::string& valueName) {
    // The return type is spelled out because the branches return both a literal and std::string,
    // from which a lambda cannot deduce one type.
    return Read<std::string>(keyLocation, [&](TRegistry& reg) -> std::string {
        switch (reg.GetDataType(valueName)) {
        case TRegDataType::rdInteger:
            return rtl::IntToStr(reg.ReadInteger(valueName));
        case TRegDataType::rdBinary:
            return ""; // binary data has no text form here
        default:
            return reg.ReadString(valueName);
        }
    });
}

std::string TKeyPathRegistry::GetValueAsStringEx(const std::string& keyLocation,
                                                 const std::string& valueName) {
    // Leaves the choice of text form to the registry class for every data type, where
    // GetValueAsString decides by type itself.
    return Read<std::string>(keyLocation,
                             [&](TRegistry& reg) { return reg.GetDataAsString(valueName, false); });
}

bool TKeyPathRegistry::WriteStringValue(const std::string& keyLocation, const std::string& itemName,
                                        const std::string& value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteString(itemName, value); });
}

bool TKeyPathRegistry::WriteIntValue(const std::string& keyLocation, const std::string& itemName,
                                     int32_t value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteInteger(itemName, value); });
}

bool TKeyPathRegistry::WriteBooleanValue(const std::string& keyLocation, const std::string& itemName,
                                         bool value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteBool(itemName, value); });
}

bool TKeyPathRegistry::WriteFloatValue(const std::string& keyLocation, const std::string& itemName,
                                       double value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteFloat(itemName, value); });
}

bool TKeyPathRegistry::WriteCurrency(const std::string& keyLocation, const std::string& itemName,
                                     rtl::Currency value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteCurrency(itemName, value); });
}

bool TKeyPathRegistry::WriteDate(const std::string& keyLocation, const std::string& itemName,
                                 rtl::TDateTime value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteDate(itemName, value); });
}

bool TKeyPathRegistry::WriteTime(const std::string& keyLocation, const std::string& itemName,
                                 rtl::TDateTime value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteTime(itemName, value); });
}

bool TKeyPathRegistry::WriteDateTimeValue(const std::string& keyLocation, const std::string& itemName,
                                          rtl::TDateTime value) {
    return Write(keyLocation, [&](TRegistry& reg) { reg.WriteDateTime(itemName, value); });
}

bool TKeyPathRegistry::CopyKey(const std::string& keyLocation, const std::string& newLocation) {
    // Shares MoveKey's checks and also its KEY_ALL_ACCESS request, although the source is kept.
    return MoveKey(keyLocation, newLocation, false);
}

bool TKeyPathRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, bool value) {
    return WriteBooleanValue(keyLocation, itemName, value);
}

bool TKeyPathRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                                  int32_t value) {
    return WriteIntValue(keyLocation, itemName, value);
}

bool TKeyPathRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                                  const std::string& value) {
    return WriteStringValue(keyLocation, itemName, value);
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and ranks above building a std::string. value must not be null, because a
// std::string is made from it.
bool TKeyPathRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName,
                                  const char* value) {
    return WriteStringValue(keyLocation, itemName, value);
}

bool TKeyPathRegistry::WriteValue(const std::string& keyLocation, const std::string& itemName, double value) {
    return WriteFloatValue(keyLocation, itemName, value);
}

} // namespace winapi
