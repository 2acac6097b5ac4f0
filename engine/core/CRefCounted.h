#pragma once

namespace qen {

// Intrusive reference count shared by nearly every engine object.
//
// A new object starts with one reference, owned by whoever created it. A holder
// that keeps a pointer it did not create grabs it and releases it when it lets
// go; the last release destroys the object. Classes exposing several
// interfaces derive from this as a virtual base so they carry one count.
//
// The count is a plain integer: an object must not be grabbed or released on
// two threads at once.
class CRefCounted {
public:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) : ReferenceCounter(1) {}
    CRefCounted& operator=(const CRefCounted&) { return *this; }
    virtual ~CRefCounted() = default;

    void grab() const { ++ReferenceCounter; }

    // Drops one reference; true when that destroyed the object.
    bool releaseRef() const {
        if (--ReferenceCounter == 0) {
            delete this;
            return true;
        }
        return false;
    }

    int getReferenceCount() const { return ReferenceCounter; }

private:
    mutable int ReferenceCounter = 1;
};

} // namespace qen
