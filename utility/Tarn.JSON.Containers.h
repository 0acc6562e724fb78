#pragma once
// What the object and the array share: copies on the way in and the index check.

#include "utility/Tarn.JSON.h"

namespace Tarn::JsonDetail {

// A deep copy; an empty pointer stores a null.
inline IJValue CopyOf(const IJValue& value) {
    return value ? value->Copy() : std::make_shared<TJValue>();
}

// EArgumentOutOfRangeException unless 0 <= index < count.
void CheckIndex(int index, int count);

} // namespace Tarn::JsonDetail
