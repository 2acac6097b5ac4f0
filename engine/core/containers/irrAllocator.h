#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace qen {
namespace core {

// The one allocator of the engine's containers: plain new and delete of raw
// memory, with elements constructed and destroyed in place. It holds no state,
// so containers keep it as an empty member.
template <typename T>
class irrAllocator {
public:
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }

    void deallocate(T* block) { ::operator delete(block); }

    template <typename... Args>
    void construct(T* where, Args&&... args) {
        new (static_cast<void*>(where)) T(std::forward<Args>(args)...);
    }

    void destruct(T* where) { where->~T(); }
};

} // namespace core
} // namespace qen
