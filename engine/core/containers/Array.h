#pragma once

#include "core/Types.h"
#include "core/containers/irrAllocator.h"

#include <cassert>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace qen {
namespace core {

// Growable array of contiguous elements: the engine's general-purpose sequence.
//
// The array owns its block and the elements in it. Index access is unchecked
// (debug builds assert). Push-back is amortised constant; erase keeps order at
// linear cost, eraseUnordered is constant time. The array remembers whether its
// elements are known to be ascending, so a search can skip a redundant sort.
template <typename T>
class array {
public:
    array() = default;

    // Starts with room for `startCapacity` elements and none used.
    explicit array(u32 startCapacity) { setCapacity(startCapacity); }

    array(const array& other) { *this = other; }

    array(array&& other) noexcept { takeFrom(other); }

    ~array() { clear(); }

    // Copies the elements and the capacity (not shrunk to the element count)
    // and the sorted flag.
    array& operator=(const array& other) {
        if (this == &other)
            return *this;
        clear();
        if (other.allocated > 0) {
            data = allocator.allocate(other.allocated);
            free_when_destroyed = true;
        }
        allocated = other.allocated;
        used = other.used;
        is_sorted = other.is_sorted;
        copyConstruct(other.data, used, data);
        return *this;
    }

    array& operator=(array&& other) noexcept {
        if (this != &other) {
            clear();
            takeFrom(other);
        }
        return *this;
    }

    // Reallocates to exactly `newCapacity` elements, dropping any beyond it.
    void setCapacity(u32 newCapacity) {
        T* oldData = data;
        const u32 kept = used < newCapacity ? used : newCapacity;
        data = newCapacity > 0 ? allocator.allocate(newCapacity) : nullptr;
        if (free_when_destroyed) {
            // The old elements are ours and die right after, so they may be moved.
            moveConstruct(oldData, kept, data);
            destroyElements(oldData, used);
            allocator.deallocate(oldData);
        } else {
            copyConstruct(oldData, kept, data);
        }
        allocated = newCapacity;
        used = kept;
        free_when_destroyed = true;
    }

    // Sets the element count; new elements are default-constructed, capacity
    // grows to exactly the count when needed.
    void set_used(u32 usedNow) {
        if (allocated < usedNow)
            setCapacity(usedNow);
        if (usedNow > used) {
            for (u32 i = used; i < usedNow; ++i)
                allocator.construct(&data[i]);
            // Default values may well break the order.
            is_sorted = false;
        } else {
            destroyElements(data + usedNow, used - usedNow);
        }
        used = usedNow;
    }

    void push_back(const T& element) { appendElement(element); }
    void push_back(T&& element) { appendElement(std::move(element)); }

    void push_front(const T& element) { insertElement(element, 0); }
    void push_front(T&& element) { insertElement(std::move(element), 0); }

    // Inserts a copy at `index` (at most size()). The element may be one of
    // this array's own.
    void insert(const T& element, u32 index = 0) { insertElement(element, index); }
    void insert(T&& element, u32 index = 0) { insertElement(std::move(element), index); }

    // Appends a copy of every element of `other`, in order; `other` may be
    // this array.
    void append(const array& other) {
        const u32 count = other.used;
        for (u32 i = 0; i < count; ++i)
            appendElement(other.data[i]);
    }

    // Removes one element, keeping the order of the rest.
    void erase(u32 index) {
        assert(index < used && "array::erase index out of range");
        if (index >= used)
            return;
        for (u32 i = index; i + 1 < used; ++i)
            data[i] = std::move(data[i + 1]);
        allocator.destruct(&data[used - 1]);
        --used;
    }

    // Removes `count` elements from `index` on (fewer when the array ends first).
    void erase(u32 index, s32 count) {
        assert(index < used && count >= 0 && "array::erase range out of range");
        if (index >= used || count <= 0)
            return;
        const u32 removed = static_cast<u32>(count) < used - index ? static_cast<u32>(count) : used - index;
        for (u32 i = index; i + removed < used; ++i)
            data[i] = std::move(data[i + removed]);
        destroyElements(data + used - removed, removed);
        used -= removed;
    }

    // Removes one element in constant time by moving the last one into its place.
    void eraseUnordered(u32 index) {
        assert(index < used && "array::eraseUnordered index out of range");
        if (index >= used)
            return;
        if (index != used - 1) {
            data[index] = std::move(data[used - 1]);
            is_sorted = false;
        }
        allocator.destruct(&data[used - 1]);
        --used;
    }

    // Destroys the elements and frees the block.
    void clear() {
        if (free_when_destroyed) {
            destroyElements(data, used);
            allocator.deallocate(data);
        }
        data = nullptr;
        allocated = 0;
        used = 0;
        free_when_destroyed = false;
        is_sorted = true;
    }

    // Heap sort, ascending by the element's less-than; not stable.
    void sort() {
        if (is_sorted || used < 2)
            return;
        heapSort(data, used);
        is_sorted = true;
    }

    // Sorts, then searches the whole array; index of an equal element or -1.
    s32 binarySearch(const T& element) {
        sort();
        return binarySearch(element, 0, static_cast<s32>(used) - 1);
    }

    // Searches the sorted range [left, right]; index of an equal element or -1.
    // Bounds outside the array are narrowed to it.
    s32 binarySearch(const T& element, s32 left, s32 right) const {
        if (used == 0)
            return -1;
        if (left < 0)
            left = 0;
        if (right >= static_cast<s32>(used))
            right = static_cast<s32>(used) - 1;
        if (left > right)
            return -1;

        s32 mid;
        do {
            mid = (left + right) >> 1;
            if (element < data[mid])
                right = mid - 1;
            else
                left = mid + 1;
        } while ((element < data[mid] || data[mid] < element) && left <= right);

        return (element < data[mid] || data[mid] < element) ? -1 : mid;
    }

    // Index of the first element equal to `element`, or -1.
    s32 linearSearch(const T& element) const {
        for (u32 i = 0; i < used; ++i) {
            if (data[i] == element)
                return static_cast<s32>(i);
        }
        return -1;
    }

    void swap(array& other) noexcept {
        std::swap(data, other.data);
        std::swap(allocated, other.allocated);
        std::swap(used, other.used);
        std::swap(free_when_destroyed, other.free_when_destroyed);
        std::swap(is_sorted, other.is_sorted);
    }

    bool operator==(const array& other) const {
        if (used != other.used)
            return false;
        for (u32 i = 0; i < used; ++i) {
            if (!(data[i] == other.data[i]))
                return false;
        }
        return true;
    }

    bool operator!=(const array& other) const { return !(*this == other); }

    T& operator[](u32 index) {
        assert(index < used && "array index out of range");
        return data[index];
    }

    const T& operator[](u32 index) const {
        assert(index < used && "array index out of range");
        return data[index];
    }

    T& getLast() {
        assert(used > 0 && "array::getLast on an empty array");
        return data[used - 1];
    }

    const T& getLast() const {
        assert(used > 0 && "array::getLast on an empty array");
        return data[used - 1];
    }

    T* pointer() { return data; }
    const T* const_pointer() const { return data; }

    T* begin() { return data; }
    T* end() { return data + used; }
    const T* begin() const { return data; }
    const T* end() const { return data + used; }

    u32 size() const { return used; }
    u32 allocatedSize() const { return allocated; }
    bool empty() const { return used == 0; }
    bool isSorted() const { return is_sorted; }

private:
    // Growth rule: small arrays jump by a fixed step, mid-sized ones double,
    // large ones grow by a quarter to bound the wasted memory.
    static constexpr u32 kSmallCapacity = 5;
    static constexpr u32 kSmallExtra = 5;
    static constexpr u32 kDoublingLimit = 500;

    u32 grownCapacity() const {
        u32 extra;
        if (allocated < kSmallCapacity)
            extra = kSmallExtra;
        else if (allocated < kDoublingLimit)
            extra = used;
        else
            extra = used / 4;
        return used + 1 + extra;
    }

    bool isOwnElement(const T& element) const {
        const std::less<const T*> before;
        return !before(&element, data) && before(&element, data + used);
    }

    // Push-back: nothing shifts, so only a reallocation can disturb the element.
    template <typename U>
    void appendElement(U&& element) {
        const u32 count = used; // a local: stores to u32 elements may alias `used`
        if (count < allocated) {
            allocator.construct(&data[count], std::forward<U>(element));
            used = count + 1;
            is_sorted = false;
        } else {
            insertElement(std::forward<U>(element), used);
        }
    }

    template <typename U>
    void insertElement(U&& element, u32 index) {
        assert(index <= used && "array::insert index out of range");
        if (index > used)
            index = used;

        // Take the value out first when the block is about to move or when
        // shifting would overwrite it.
        if (allocated < used + 1) {
            T saved(std::forward<U>(element));
            setCapacity(grownCapacity());
            placeAt(std::move(saved), index);
        } else if (index < used && isOwnElement(element)) {
            T saved(std::forward<U>(element));
            placeAt(std::move(saved), index);
        } else {
            placeAt(std::forward<U>(element), index);
        }
        is_sorted = false;
        ++used;
    }

    // Shifts [index, used) up by one into spare room and puts the value at index.
    template <typename U>
    void placeAt(U&& element, u32 index) {
        if (index == used) {
            allocator.construct(&data[used], std::forward<U>(element));
            return;
        }
        allocator.construct(&data[used], std::move(data[used - 1]));
        for (u32 i = used - 1; i > index; --i)
            data[i] = std::move(data[i - 1]);
        data[index] = std::forward<U>(element);
    }

    void takeFrom(array& other) {
        data = other.data;
        allocated = other.allocated;
        used = other.used;
        free_when_destroyed = other.free_when_destroyed;
        is_sorted = other.is_sorted;
        other.data = nullptr;
        other.allocated = 0;
        other.used = 0;
        other.free_when_destroyed = false;
        other.is_sorted = true;
    }

    void copyConstruct(const T* from, u32 count, T* to) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (count > 0)
                std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
        } else {
            for (u32 i = 0; i < count; ++i)
                allocator.construct(&to[i], from[i]);
        }
    }

    void moveConstruct(T* from, u32 count, T* to) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            copyConstruct(from, count, to);
        } else {
            for (u32 i = 0; i < count; ++i)
                allocator.construct(&to[i], std::move(from[i]));
        }
    }

    void destroyElements(T* first, u32 count) {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (u32 i = 0; i < count; ++i)
                allocator.destruct(&first[i]);
        }
    }

    // Sifts heap[start] down a max-heap of `count` elements. The heap is the
    // usual one-based layout shifted to zero: children of i are 2i+1 and 2i+2.
    static void siftDown(T* heap, u32 start, u32 count) {
        T moving(std::move(heap[start]));
        u32 hole = start;
        u32 child = 2 * hole + 1;
        // Both children present: take the larger without a branch to mispredict.
        while (child + 1 < count) {
            child += heap[child] < heap[child + 1] ? 1u : 0u;
            if (!(moving < heap[child])) {
                heap[hole] = std::move(moving);
                return;
            }
            heap[hole] = std::move(heap[child]);
            hole = child;
            child = 2 * hole + 1;
        }
        // A last node with a single child.
        if (child < count && moving < heap[child]) {
            heap[hole] = std::move(heap[child]);
            hole = child;
        }
        heap[hole] = std::move(moving);
    }

    static void heapSort(T* elements, u32 count) {
        for (u32 start = count / 2; start-- > 0;)
            siftDown(elements, start, count);
        for (u32 last = count - 1; last > 0; --last) {
            std::swap(elements[0], elements[last]);
            siftDown(elements, 0, last);
        }
    }

    T* data = nullptr;
    u32 allocated = 0;
    u32 used = 0;
    irrAllocator<T> allocator;
    bool free_when_destroyed = false;
    bool is_sorted = true;
};

} // namespace core
} // namespace qen
