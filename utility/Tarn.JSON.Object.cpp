/*
 * Holds the pairs of a JSON object in a list, either in the order they were put or, in sorted
 * mode, in key order. Access by key goes through GetKeyIndex, which scans the list or bisects it
 * depending on FSortedKeys. Code that changes the order must therefore keep the list sorted while
 * that flag is set, as PutOwned and Rename do, or clear it, as MoveBefore and SwitchWith do.
 * Values are copied in and out, except through GetMemory.
 */
#include "utility/Tarn.JSON.Containers.h"
#include "utility/Tarn.JSON.Writer.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf16.h"

#include <algorithm>

namespace Tarn {

using JsonDetail::CopyOf;

namespace {

[[noreturn]] void RaiseNoKey(std::string_view key) {
    throw rtl::Exception("There is no key with the name \"" + std::string(key) + "\".");
}

// Ordinal order of the texts' UTF-16 code units (differs from UTF-8 byte order only above U+FFFF).
int CompareKeys(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    // One key is the start of the other, and the shorter sorts first: "ab" before "abc".
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    // An ASCII character is below any other in both encodings, so the bytes decide without a
    // conversion.
    if (ca < 0x80 || cb < 0x80)
        return ca < cb ? -1 : 1;
    // The difference may lie inside a character: é (C3 A9) and è (C3 A8) differ in their second
    // byte. Going back to the lead byte gives the conversion whole characters, and since the bytes
    // before i are equal, the place fits both texts.
    while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80)
        --i;
    // U+1F600 starts with the unit D83D and so sorts before U+FF5E, although its first UTF-8 byte,
    // F0, is above EF.
    const int c = rtl::Utf8ToUtf16(a.substr(i)).compare(rtl::Utf8ToUtf16(b.substr(i)));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

IJObject TJObject::CreateNew() {
    return std::make_shared<TJObject>();
}

// Shares ownership of this same object, which must already be held by a shared_ptr.
IJObject TJObject::AsObject() {
    return std::static_pointer_cast<TJObject>(shared_from_this());
}

IJValue TJObject::Copy() const {
    auto copy = std::make_shared<TJObject>();
    copy->FList.reserve(FList.size());
    // The pairs keep their present order; FSortedKeys itself is not carried over.
    for (const TPair& pair : FList)
        copy->FList.push_back({pair.Key, pair.Item->Copy()});
    return copy;
}

void TJObject::WriteTo(TJsonWriter& writer, int baseIdent) const {
    writer.Put('{');
    if (!writer.Pretty) {
        for (size_t i = 0; i < FList.size(); ++i) {
            writer.Key(FList[i].Key, i == 0);
            writer.Value(*FList[i].Item, 0);
        }
        writer.Put('}');
        return;
    }
    const int inner = writer.Indentation + baseIdent;
    if (!FList.empty()) {
        writer.Put('\r');
        for (size_t i = 0; i < FList.size(); ++i) {
            if (i > 0)
                writer.Put(",\r");
            writer.Blanks(inner);
            writer.String(FList[i].Key);
            writer.Put(": ");
            writer.Value(*FList[i].Item, inner);
        }
        writer.Put('\r');
    }
    writer.Blanks(baseIdent);
    writer.Put('}');
}

// Switching on sorts first and sets the flag afterwards, so the flag never promises an order that
// is not there yet. Switching off leaves the pairs where they are, and new keys then go to the
// end.
void TJObject::SetSorted(bool value) {
    if (value == FSortedKeys)
        return;
    if (value)
        Sort();
    FSortedKeys = value;
}

void TJObject::Clear() {
    FList.clear();
}

void TJObject::ForEach(const TIJObjectForEach& callback) const {
    // Counted once: pairs the callback adds at the end are not visited, and removing some makes
    // GetItemKey raise.
    const int count = Count();
    for (int i = 0; i < count; ++i)
        callback(GetItemKey(i), Get(i));
}

void TJObject::CheckIndex(int index) const {
    JsonDetail::CheckIndex(index, Count());
}

std::string TJObject::GetItemKey(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Key;
}

int TJObject::GetKeyIndex(std::string_view key) const {
    if (!FSortedKeys) {
        for (size_t i = 0; i < FList.size(); ++i)
            if (FList[i].Key == key)
                return static_cast<int>(i);
        return -1;
    }
    // For "d" among a, b, c, d, e the middle is 2 (c), so low becomes 3, and the next middle, 3,
    // is the hit. An empty list starts with high at -1 and skips the loop.
    int low = 0, high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareKeys(FList[static_cast<size_t>(middle)].Key, key);
        if (c == 0)
            return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

bool TJObject::KeyExists(std::string_view key) const {
    return GetKeyIndex(key) != -1;
}

bool TJObject::KeyExists(std::string_view key, IJValue& value) const {
    // Cleared first, so that a miss does not leave an earlier value in the caller's variable.
    value = nullptr;
    const int index = GetKeyIndex(key);
    if (index == -1)
        return false;
    value = FList[static_cast<size_t>(index)].Item->Copy();
    return true;
}

// Turns a missing key into an exception, so its callers can use the index unchecked.
int TJObject::RequireKey(const std::string& key) const {
    const int index = GetKeyIndex(key);
    if (index == -1)
        RaiseNoKey(key);
    return index;
}

IJValue TJObject::Get(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Item->Copy();
}
IJValue TJObject::Get(const std::string& key) const {
    return FList[static_cast<size_t>(RequireKey(key))].Item->Copy();
}
// The result is the stored value itself: edits reach the object, and it stays alive for the caller
// even after its pair is removed.
IJValue TJObject::GetMemory(int index) {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Item;
}
IJValue TJObject::GetMemory(const std::string& key) {
    return FList[static_cast<size_t>(RequireKey(key))].Item;
}

// The key is untouched, so the order holds in sorted mode as well.
void TJObject::Put(int index, const IJValue& value) {
    CheckIndex(index);
    FList[static_cast<size_t>(index)].Item = CopyOf(value);
}
void TJObject::Put(int index, const std::string& value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, const char* value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, int32_t value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, double value) {
    Put(index, TJValue::CreateNew(value));
}
void TJObject::Put(int index, bool value) {
    Put(index, TJValue::CreateNew(value));
}

// Stores value without copying, so callers must pass one that nobody else holds and that is not
// empty. An existing key keeps its position and only gets the new value.
void TJObject::PutOwned(const std::string& key, IJValue value) {
    const int index = GetKeyIndex(key);
    if (index != -1) {
        FList[static_cast<size_t>(index)].Item = std::move(value);
        return;
    }
    // Walks left from the end past larger keys: "d" put into a, c, e starts at 3, passes e and
    // lands at 2. Keys that arrive in ascending order stop at the first comparison.
    size_t at = FList.size();
    if (FSortedKeys)
        while (at > 0 && CompareKeys(key, FList[at - 1].Key) < 0)
            --at;
    FList.insert(FList.begin() + static_cast<ptrdiff_t>(at), TPair{key, std::move(value)});
}

void TJObject::Put(const std::string& key, const IJValue& value) {
    PutOwned(key, CopyOf(value));
}
void TJObject::Put(const std::string& key, const std::string& value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, const char* value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, int32_t value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, double value) {
    PutOwned(key, TJValue::CreateNew(value));
}
void TJObject::Put(const std::string& key, bool value) {
    PutOwned(key, TJValue::CreateNew(value));
}

void TJObject::Remove(int index) {
    CheckIndex(index);
    FList.erase(FList.begin() + index);
}
void TJObject::Remove(const std::string& key) {
    Remove(RequireKey(key));
}

void TJObject::Rename(const std::string& key, const std::string& newName) {
    // The index form would find the pair's own key and raise, so an unchanged name has to leave
    // here. The key is not looked up in that case.
    if (key == newName)
        return;
    Rename(RequireKey(key), newName);
}

void TJObject::Rename(int index, const std::string& newName) {
    CheckIndex(index);
    // Checked before anything is changed, so a refused name leaves the object as it was.
    for (const TPair& pair : FList)
        if (pair.Key == newName)
            throw rtl::Exception("A key with the name \"" + newName + "\" already exists.");
    FList[static_cast<size_t>(index)].Key = newName;
    if (!FSortedKeys)
        return;
    // Only the renamed pair can be out of place, so it moves in one direction at most. Renaming a
    // to cc in a, b, c, d passes b and c and gives at = 2; with the pair taken out, inserting at 2
    // yields b, c, cc, d.
    int at = index;
    while (at > 0 && CompareKeys(FList[static_cast<size_t>(at - 1)].Key, newName) > 0)
        --at;
    if (at == index)
        while (at < Count() - 1 && CompareKeys(FList[static_cast<size_t>(at + 1)].Key, newName) < 0)
            ++at;
    if (at != index) {
        TPair pair = std::move(FList[static_cast<size_t>(index)]);
        FList.erase(FList.begin() + index);
        FList.insert(FList.begin() + at, std::move(pair));
    }
}

void TJObject::MoveBefore(const std::string& keyToMove, const std::string& targetKey) {
    // Both keys are looked up before anything moves, so a missing one leaves the order and the
    // sorted mode alone.
    const int from = RequireKey(keyToMove);
    MoveBefore(from, RequireKey(targetKey));
}

void TJObject::MoveBefore(int indexToMove, int targetIndex) {
    CheckIndex(indexToMove);
    CheckIndex(targetIndex);
    // An order set by hand need not follow the keys, and bisecting such a list would miss some
    // that are present. Sorted mode therefore ends, even when both indexes are equal.
    FSortedKeys = false;
    if (indexToMove == targetIndex)
        return;
    TPair pair = std::move(FList[static_cast<size_t>(indexToMove)]);
    FList.erase(FList.begin() + indexToMove);
    FList.insert(FList.begin() + targetIndex, std::move(pair));
}

void TJObject::SwitchWith(const std::string& key1, const std::string& key2) {
    const int first = RequireKey(key1);
    SwitchWith(first, RequireKey(key2));
}

void TJObject::SwitchWith(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    // Ends sorted mode for the same reason as in MoveBefore, and only after both indexes have
    // passed their check.
    FSortedKeys = false;
    std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
}

// Does not touch FSortedKeys; SetSorted does that. std::sort gives equal keys no fixed order, but
// PutOwned and Rename do not let a key in twice.
void TJObject::Sort() {
    std::sort(FList.begin(), FList.end(),
              [](const TPair& a, const TPair& b) { return CompareKeys(a.Key, b.Key) < 0; });
}

} // namespace Tarn
