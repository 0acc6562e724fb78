#pragma once
// TArrayUtils<T>: list operations on dynamic arrays (std::vector) as class methods: building,
// searching, comparing, copying, iterating, sorting, shuffling, adding, inserting and deleting.
// Indices outside the array raise EArgumentOutOfRangeException instead of touching memory.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Tarn {

namespace ArrayHelpersDetail {
[[noreturn]] void RaiseIndexError();
// Picks a random integer from 0 to range - 1 from the process-wide random source.
int32_t RandomBelow(int32_t range);
} // namespace ArrayHelpersDetail

template <class T> class TArrayUtils {
public:
    using TArray = std::vector<T>;
    using TArrayIndexCallback = std::function<T(int index)>;
    using TArrayFindItemCallback = std::function<bool(const T& item)>;
    using TArrayEachCallbackConst = std::function<void(const T& item)>;
    using TArrayEachCallback = std::function<void(T& item)>;
    // A comparison returning -1, 0 or 1.
    using TArrayDualCallback = std::function<int(const T& a, const T& b)>;

    static TArray Build(int length, const TArrayIndexCallback& callback) {
        TArray result;
        for (int i = 0; i < length; ++i)
            result.push_back(callback(i));
        return result;
    }

    static bool Contains(const T& x, const TArray& values) { return GetIndex(x, values) != -1; }
    static bool ContainsAny(const TArray& search, const TArray& values) {
        for (const T& value : values)
            if (Contains(value, search))
                return true;
        return false;
    }
    static bool Contains(const TArray& values, const TArrayFindItemCallback& callback) {
        return GetIndex(values, callback) != -1;
    }
    static bool CheckEquality(const TArray& first, const TArray& second) { return first == second; }

    static TArray CreateCopy(const TArray& source) { return source; }
    static void CopyTo(const TArray& source, TArray& destination) { destination = source; }

    static int GetIndex(const T& x, const TArray& values) {
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] == x)
                return static_cast<int>(i);
        return -1;
    }
    static int GetIndexDownTo(const T& x, const TArray& values) {
        for (size_t i = values.size(); i > 0; --i)
            if (values[i - 1] == x)
                return static_cast<int>(i - 1);
        return -1;
    }
    static int GetIndex(const TArray& values, const TArrayFindItemCallback& callback) {
        for (size_t i = 0; i < values.size(); ++i)
            if (callback(values[i]))
                return static_cast<int>(i);
        return -1;
    }

    // Over a copy of the array, so a callback that changes the array does not change the walk.
    static void ForEach(const TArray& values, const TArrayEachCallbackConst& callback) {
        const TArray snapshot = values;
        for (const T& value : snapshot)
            callback(T(value));
    }
    // Visits the elements present when the call began; each element's changes are stored back. The
    // callback works on a copy, so it may grow the array without leaving a dangling reference; an
    // array shrunk under the walk raises the index error.
    static void ForEach(TArray& values, const TArrayEachCallback& callback) {
        const int count = Count(values);
        for (int i = 0; i < count; ++i) {
            CheckIndex(values, i);
            T item = values[static_cast<size_t>(i)];
            callback(item);
            CheckIndex(values, i);
            values[static_cast<size_t>(i)] = std::move(item);
        }
    }

    // Ascending by the element type's own order.
    static void SortGeneric(TArray& values) {
        Sort(values, [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); });
    }
    // Quicksort; only the exact results -1 and 1 move elements. Not stable.
    static void Sort(TArray& values, const TArrayDualCallback& callback) {
        DoQuickSort(values, callback, 0, static_cast<int>(values.size()) - 1);
    }

    static void Flip(TArray& values) {
        const int n = Count(values);
        for (int i = 0; i <= (n - 1) / 2 && n > 0; ++i)
            std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(n - 1 - i)]);
    }
    // Takes the element at source out and puts it at destination.
    static void Move(TArray& values, int source, int destination) {
        CheckIndex(values, source);
        CheckIndex(values, destination);
        T item = std::move(values[static_cast<size_t>(source)]);
        values.erase(values.begin() + source);
        values.insert(values.begin() + destination, std::move(item));
    }
    static void Switch(TArray& values, int source, int destination) {
        CheckIndex(values, source);
        CheckIndex(values, destination);
        std::swap(values[static_cast<size_t>(source)], values[static_cast<size_t>(destination)]);
    }
    // Fisher-Yates over the whole array.
    static void Shuffle(TArray& values) {
        if (values.size() < 2)
            return;
        DoFisherYatesShuffle(values, 0, Count(values) - 1);
    }

    static int AddValue(TArray& values) {
        values.emplace_back();
        return Count(values) - 1;
    }
    static int AddValue(const T& value, TArray& values) {
        values.push_back(value);
        return Count(values) - 1;
    }
    static void AddValues(const TArray& values, TArray& destination) {
        const TArray copy = values; // values may be destination itself
        destination.insert(destination.end(), copy.begin(), copy.end());
    }
    static int AddValueUnique(const T& value, TArray& values) {
        return Contains(value, values) ? -1 : AddValue(value, values);
    }
    static TArray Concat(const TArray& primary, const TArray& secondary) {
        TArray result = primary;
        result.insert(result.end(), secondary.begin(), secondary.end());
        return result;
    }
    static TArray Subtract(const TArray& primary, const TArray& secondary) {
        TArray result = primary;
        DeleteValues(secondary, result);
        return result;
    }

    // Grows by one from index on; the element at index keeps a copy of its old value. 0..Count.
    static void Insert(int index, TArray& values) {
        if (index < 0 || index > Count(values))
            ArrayHelpersDetail::RaiseIndexError();
        if (index == Count(values))
            values.emplace_back();
        else
            values.insert(values.begin() + index, T(values[static_cast<size_t>(index)]));
    }
    static void Insert(int index, const T& value, TArray& values) {
        const T copy = value;
        Insert(index, values);
        values[static_cast<size_t>(index)] = copy;
    }
    // -1 does nothing.
    static void Delete(int index, TArray& values) {
        if (index == -1)
            return;
        CheckIndex(values, index);
        values.erase(values.begin() + index);
    }
    static bool DeleteValue(const T& value, TArray& values) {
        const int index = GetIndex(value, values);
        Delete(index, values);
        return index != -1;
    }
    static void DeleteValues(const TArray& values, TArray& destination) {
        const TArray copy = values;
        for (const T& value : copy)
            DeleteValue(value, destination);
    }
    static void DeleteAllMatchingValues(const T& value, TArray& values) {
        const T copy = value;
        for (int index = GetIndexDownTo(copy, values); index != -1; index = GetIndexDownTo(copy, values))
            Delete(index, values);
    }
    static T Pop(TArray& values) {
        if (values.empty())
            ArrayHelpersDetail::RaiseIndexError();
        T item = std::move(values.back());
        values.pop_back();
        return item;
    }
    static T Shift(TArray& values) {
        if (values.empty())
            ArrayHelpersDetail::RaiseIndexError();
        T item = std::move(values.front());
        values.erase(values.begin());
        return item;
    }
    static void SetLength(int length, TArray& values) {
        values.resize(static_cast<size_t>(std::max(length, 0)));
    }
    static int Count(const TArray& values) { return static_cast<int>(values.size()); }

protected:
    static void CheckIndex(const TArray& values, int index) {
        if (index < 0 || index >= Count(values))
            ArrayHelpersDetail::RaiseIndexError();
    }

    // The algorithms below trust their callers to pass a range inside the array.

    static void DoQuickSort(TArray& values, const TArrayDualCallback& callback, int left, int right) {
        if (right == left || left == -1 || right == -1)
            return;
        const T pivot = values[static_cast<size_t>((left + right) / 2)];
        int i = left, j = right;
        do {
            while (i <= right && callback(values[static_cast<size_t>(i)], pivot) == -1)
                ++i;
            while (j >= left && callback(values[static_cast<size_t>(j)], pivot) == 1)
                --j;
            if (j >= i) {
                std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
                ++i, --j;
            }
        } while (j >= i);
        if (left < j)
            DoQuickSort(values, callback, left, j);
        if (i < right)
            DoQuickSort(values, callback, i, right);
    }

    static void DoFisherYatesShuffle(TArray& values, int left, int right) {
        for (int a = right; a >= left + 1; --a)
            std::swap(values[static_cast<size_t>(a)],
                      values[static_cast<size_t>(left + ArrayHelpersDetail::RandomBelow(a - left + 1))]);
    }
};

} // namespace Tarn
