/*
 * Holds the elements of a JSON array and writes them as text. Values are deep-copied on the way in
 * and out, so callers and the array do not share state; GetMemory is the exception and hands out
 * the stored element itself. Copying and writing recurse through the elements.
 */
#include "utility/Tarn.JSON.Containers.h"
#include "utility/Tarn.JSON.Writer.h"

namespace Tarn {

using JsonDetail::CopyOf;

IJArray TJArray::CreateNew() {
    return std::make_shared<TJArray>();
}

// Gives another owner of this same array, not a copy. The array must already be held by a
// shared_ptr, as one from CreateNew is, or shared_from_this throws.
IJArray TJArray::AsArray() {
    return std::static_pointer_cast<TJArray>(shared_from_this());
}

IJValue TJArray::Copy() const {
    auto copy = std::make_shared<TJArray>();
    copy->FList.reserve(FList.size());
    for (const IJValue& item : FList)
        copy->FList.push_back(item->Copy());
    return copy;
}

void TJArray::WriteTo(TJsonWriter& writer, int baseIdent) const {
    writer.Put('[');
    if (!writer.Pretty) {
        for (size_t i = 0; i < FList.size(); ++i) {
            if (i > 0)
                writer.Put(',');
            writer.Value(*FList[i], 0);
        }
        writer.Put(']');
        return;
    }
    // With Indentation 4 and baseIdent 4 the elements start at 8 and the closing bracket at 4.
    const int inner = writer.Indentation + baseIdent;
    if (!FList.empty()) {
        writer.Put('\r');
        for (size_t i = 0; i < FList.size(); ++i) {
            if (i > 0)
                writer.Put(",\r");
            writer.Blanks(inner);
            writer.Value(*FList[i], inner);
        }
        writer.Put('\r');
    }
    writer.Blanks(baseIdent);
    writer.Put(']');
}

void TJArray::ForEach(const TIJArrayForEach& callback) const {
    // The count is taken once, so elements the callback appends are not visited, and if it removes
    // some, Get raises on the missing index.
    const int count = Count();
    for (int i = 0; i < count; ++i)
        callback(Get(i));
}

void TJArray::CheckIndex(int index) const {
    JsonDetail::CheckIndex(index, Count());
}

IJValue TJArray::Get(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)]->Copy();
}

// Changes made through the result show up in the array, unlike with Get.
IJValue TJArray::GetMemory(int index) {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)];
}

void TJArray::Put(int index, const IJValue& value) {
    CheckIndex(index);
    FList[static_cast<size_t>(index)] = CopyOf(value);
}

void TJArray::Remove(int index) {
    CheckIndex(index);
    FList.erase(FList.begin() + index);
}

void TJArray::Add(const IJValue& value) {
    // The copy is finished before the list grows, so adding an array to itself stores a snapshot
    // and makes no cycle.
    FList.push_back(CopyOf(value));
}
void TJArray::Add(const std::string& value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(const char* value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(int32_t value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(double value) {
    FList.push_back(TJValue::CreateNew(value));
}
void TJArray::Add(bool value) {
    FList.push_back(TJValue::CreateNew(value));
}

void TJArray::Insert(int index, const IJValue& value) {
    // One more than Count, so that the end is a valid place: with 3 elements, 0 to 3 pass and 3
    // appends.
    JsonDetail::CheckIndex(index, Count() + 1);
    FList.insert(FList.begin() + index, CopyOf(value));
}
void TJArray::Insert(int index, const std::string& value) {
    // The IJValue overload checks the index and stores a copy of this fresh value.
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, const char* value) {
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, int32_t value) {
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, double value) {
    Insert(index, TJValue::CreateNew(value));
}
void TJArray::Insert(int index, bool value) {
    Insert(index, TJValue::CreateNew(value));
}

} // namespace Tarn
