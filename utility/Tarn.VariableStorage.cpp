/*
 * Keeps values as raw bytes in an array that is searched in order by identifier. An index stays
 * valid because slots are emptied and reused, never removed or moved to another position. Access
 * then goes through SlotMemory, which compares types before handing out the bytes.
 */
#include "utility/Tarn.VariableStorage.h"

#include "platform/rtl/Exception.h"

namespace Tarn {

int TSharedDataManager::FindSlot(const std::string& ID) const {
    if (ID.empty())
        return -1; // an empty identifier marks a free slot, never a slot in use
    for (size_t i = 0; i < FData.size(); ++i)
        if (FData[i].Identifier == ID)
            return static_cast<int>(i);
    return -1;
}

void TSharedDataManager::Delete(const std::string& ID) {
    const int index = FindSlot(ID);
    if (index < 0)
        return;
    TSharedDataInfo& slot = FData[index];
    slot.Identifier.clear();
    slot.TypeInfo = nullptr;
    slot.Memory.reset();
    slot.Size = 0;
}

int TSharedDataManager::MakeSlot(const std::string& ID, const std::type_info& type, size_t size) {
    if (ID.empty())
        throw rtl::EArgumentException("A memory slot needs a name.");
    size_t index = 0;
    while (index < FData.size() && !FData[index].Identifier.empty())
        ++index;
    if (index == FData.size())
        FData.emplace_back();
    TSharedDataInfo& slot = FData[index];
    slot.Memory = std::make_unique<std::byte[]>(size); // zero-filled
    slot.Size = static_cast<int64_t>(size);
    slot.TypeInfo = &type;
    // Set last because the identifier marks the slot as taken: if the allocation above throws, the
    // slot still counts as free.
    slot.Identifier = ID;
    return static_cast<int>(index);
}

// The index must belong to a slot in use; a free slot has a null TypeInfo, which is dereferenced
// here.
void* TSharedDataManager::SlotMemory(int index, const std::type_info& type) const {
    const TSharedDataInfo& slot = FData[index];
    if (*slot.TypeInfo != type)
        throw rtl::EInvalidCast("The memory slot \"" + slot.Identifier + "\" holds a value of another type.");
    return slot.Memory.get();
}

} // namespace Tarn
