#pragma once
// TArrayUtils<T>: the design system's list operations on dynamic arrays (std::vector). The operations
// that behave exactly as the utility library's come from Tarn::TArrayUtils (ForEach among them); this
// class adds what differs: Delete shortens by the last element for an index past the end, and the sort and
// shuffle algorithms are public with their ranges checked. Indices outside the array raise
// EArgumentOutOfRangeException instead of touching memory.

#include "utility/Tarn.ArrayHelpers.h"

namespace Lumo {

template <class T> class TArrayUtils : private Tarn::TArrayUtils<T> {
    using Base = Tarn::TArrayUtils<T>;

public:
    using typename Base::TArray;
    using typename Base::TArrayDualCallback;
    using typename Base::TArrayEachCallback;
    using typename Base::TArrayEachCallbackConst;
    using typename Base::TArrayFindItemCallback;
    using typename Base::TArrayIndexCallback;

    using Base::AddValue;
    using Base::AddValues;
    using Base::AddValueUnique;
    using Base::Build;
    using Base::CheckEquality;
    using Base::Concat;
    using Base::Contains;
    using Base::ContainsAny;
    using Base::CopyTo;
    using Base::Count;
    using Base::CreateCopy;
    using Base::DeleteValue;
    using Base::Flip;
    using Base::ForEach;
    using Base::GetIndex;
    using Base::Insert;
    using Base::Move;
    using Base::Pop;
    using Base::SetLength;
    using Base::Shift;
    using Base::Shuffle;
    using Base::Sort;
    using Base::SortGeneric;
    using Base::Switch;

    // -1 does nothing; an index past the end removes the last element.
    static void Delete(int index, TArray& values) {
        if (index == -1)
            return;
        if (index < 0 || values.empty())
            Tarn::ArrayHelpersDetail::RaiseIndexError();
        values.erase(values.begin() + std::min(index, Count(values) - 1));
    }

    // Quicksort of the elements left..right; nothing when they are equal or either is -1.
    static void DoQuickSort(TArray& values, const TArrayDualCallback& callback, int left, int right) {
        if (left == right || left == -1 || right == -1)
            return;
        Base::CheckIndex(values, left);
        Base::CheckIndex(values, right);
        Base::DoQuickSort(values, callback, left, right);
    }
    // Fisher-Yates over the elements left..right; nothing for fewer than two.
    static void DoFisherYatesShuffle(TArray& values, int left, int right) {
        if (right < left + 1)
            return;
        Base::CheckIndex(values, left);
        Base::CheckIndex(values, right);
        Base::DoFisherYatesShuffle(values, left, right);
    }
};

} // namespace Lumo
