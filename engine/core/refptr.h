#pragma once

#include <cstddef>

namespace qen {
namespace core {

// Owning pointer that holds exactly one reference of a CRefCounted pointee.
// Constructing from a raw pointer adopts the reference the pointer already
// carries (a new object's count of 1); copying grabs.
template <typename T>
class refptr {
public:
    refptr() = default;
    refptr(std::nullptr_t) {}
    refptr(T* pointer) : Pointer(pointer) {}

    refptr(const refptr& other) : Pointer(other.Pointer) {
        if (Pointer)
            Pointer->grab();
    }

    refptr(refptr&& other) noexcept : Pointer(other.Pointer) { other.Pointer = nullptr; }

    ~refptr() {
        if (Pointer)
            Pointer->releaseRef();
    }

    refptr& operator=(const refptr& other) {
        if (Pointer == other.Pointer)
            return *this;
        if (Pointer)
            Pointer->releaseRef();
        // Read the other pointer again: releasing may have destroyed the
        // object that held `other`.
        Pointer = other.Pointer;
        if (Pointer)
            Pointer->grab();
        return *this;
    }

    refptr& operator=(refptr&& other) noexcept {
        if (this != &other) {
            T* old = Pointer;
            Pointer = other.Pointer;
            other.Pointer = nullptr;
            if (old)
                old->releaseRef();
        }
        return *this;
    }

    // Takes a new pointee and grabs it; for pointers the caller keeps owning.
    void share(T* pointer) {
        if (pointer)
            pointer->grab();
        T* old = Pointer;
        Pointer = pointer;
        if (old)
            old->releaseRef();
    }

    // Gives up the held reference to the caller without releasing it.
    T* detach() {
        T* pointer = Pointer;
        Pointer = nullptr;
        return pointer;
    }

    T* get() const { return Pointer; }
    T* operator->() const { return Pointer; }
    T& operator*() const { return *Pointer; }
    explicit operator bool() const { return Pointer != nullptr; }
    bool operator==(const refptr& other) const { return Pointer == other.Pointer; }
    bool operator!=(const refptr& other) const { return Pointer != other.Pointer; }

private:
    T* Pointer = nullptr;
};

} // namespace core
} // namespace qen
