#pragma once

#include "core/CRefCounted.h"

#include <cstddef>

namespace qen {

// The device's hold on a service whose class lives in a library above the
// device (drivers, sound manager) or in platform code. The device must own
// and release such a service without knowing its class, so the reference is
// taken as CRefCounted where the service is handed over; only that
// assignment needs the full class, and it is made where the service is built.
//
// Reads like the plain pointer it stands for (`Device->VideoDriver->...`,
// `if (Device->VideoDriver)`). Holds the one reference the assigned pointer
// carries; not copyable. Costs two pointers.
template <class T>
class CServicePtr {
public:
    CServicePtr() = default;
    CServicePtr(const CServicePtr&) = delete;
    CServicePtr& operator=(const CServicePtr&) = delete;
    ~CServicePtr() { release(); }

    // Adopts the reference `service` carries, releasing the one held before.
    CServicePtr& operator=(T* service) {
        if (service == Service)
            return *this;
        release();
        Service = service;
        Counted = service;
        return *this;
    }

    CServicePtr& operator=(std::nullptr_t) {
        release();
        return *this;
    }

    // Drops the reference and forgets the service.
    void release() {
        CRefCounted* counted = Counted;
        Service = nullptr;
        Counted = nullptr;
        // Forgotten first: the service's destructor may ask the device for it.
        if (counted)
            counted->releaseRef();
    }

    T* get() const { return Service; }
    operator T*() const { return Service; }
    T* operator->() const { return Service; }

private:
    T* Service = nullptr;
    CRefCounted* Counted = nullptr;
};

} // namespace qen
