#pragma once
// Named memory slots: each slot holds one value of the type it was made for. Values are plain
// copies of their bytes (object references, numbers); the manager never owns what they point to.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Tarn {

class TSharedDataManager {
public:
    TSharedDataManager() = default;
    ~TSharedDataManager() = default;
    TSharedDataManager(const TSharedDataManager&) = delete;
    TSharedDataManager& operator=(const TSharedDataManager&) = delete;

    // True when a slot carries exactly this identifier (case-sensitive).
    bool Exists(const std::string& ID) const { return FindSlot(ID) >= 0; }
    // Frees the slot with this identifier; nothing when there is none.
    void Delete(const std::string& ID);

    // The slot's value, or Default (creating nothing) when there is no such slot.
    template <class T> T Get(const std::string& ID, const T& Default) const {
        const int index = FindSlot(ID);
        if (index < 0)
            return Default;
        return Load<T>(index);
    }
    // The slot's value; a missing slot is made first, so the result is T's zero value.
    template <class T> T Get(const std::string& ID) {
        int index = FindSlot(ID);
        if (index < 0)
            index = MakeSlot(ID, typeid(T), sizeof(T));
        return Load<T>(index);
    }
    template <class T> void Put(const std::string& ID, const T& Value) {
        static_assert(std::is_trivially_copyable_v<T>, "slots hold plain values and references only");
        int index = FindSlot(ID);
        if (index < 0)
            index = MakeSlot(ID, typeid(T), sizeof(T));
        std::memcpy(SlotMemory(index, typeid(T)), &Value, sizeof(T));
    }

    // Slots in the array, free ones included (the array never shrinks).
    size_t SlotCount() const { return FData.size(); }

private:
    struct TSharedDataInfo {
        std::string Identifier; // empty for a free slot
        const std::type_info* TypeInfo = nullptr;
        int64_t Size = 0;
        std::unique_ptr<std::byte[]> Memory;
    };

    template <class T> T Load(int index) const {
        static_assert(std::is_trivially_copyable_v<T>, "slots hold plain values and references only");
        T value;
        std::memcpy(&value, SlotMemory(index, typeid(T)), sizeof(T));
        return value;
    }
    int FindSlot(const std::string& ID) const;
    // Puts the first free slot (or a new one) in use; raises for an empty identifier.
    int MakeSlot(const std::string& ID, const std::type_info& type, size_t size);
    // The slot's memory; raises when the slot was made for another type.
    void* SlotMemory(int index, const std::type_info& type) const;

    std::vector<TSharedDataInfo> FData;
};

} // namespace Tarn
