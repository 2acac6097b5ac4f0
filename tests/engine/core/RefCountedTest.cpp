/*
 * Checks manual reference counting and the smart pointer built on it. Each test passes the address
 * of a local counter to the object, and the counter shows when the destructor ran. Objects start
 * with one reference, so the tests follow who owns that first reference as it is adopted, shared,
 * detached or released.
 */
#include "core/CRefCounted.h"
#include "core/refptr.h"

#include <gtest/gtest.h>

using qen::CRefCounted;
using qen::core::refptr;

namespace {

class Tracked : public virtual CRefCounted {
public:
    explicit Tracked(int* destroyed) : Destroyed(destroyed) {}
    // Writes through the caller's pointer, so the counter has to outlive the object. The tests
    // declare it before any refptr for that reason.
    ~Tracked() override { ++*Destroyed; }

private:
    int* Destroyed;
};

TEST(RefCounted, NewObjectHasOneReferenceAndOneReleaseDestroysIt) {
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_TRUE(object->releaseRef());
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounted, SecondReferenceSurvivesOneRelease) {
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    object->grab();
    EXPECT_FALSE(object->releaseRef());
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_EQ(destroyed, 0);
    object->releaseRef();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, AdoptsWithoutGrabbingAndCopiesGrab) {
    int destroyed = 0;
    {
        // The constructor takes over the creation reference, so the count stays 1 and the end of
        // the block alone destroys the object.
        refptr<Tracked> first(new Tracked(&destroyed));
        EXPECT_EQ(first->getReferenceCount(), 1);
        refptr<Tracked> second(first);
        EXPECT_EQ(first->getReferenceCount(), 2);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, AssigningTheHeldPointerKeepsTheCount) {
    int destroyed = 0;
    refptr<Tracked> first(new Tracked(&destroyed));
    refptr<Tracked> alias(first);
    // Both already hold the same object, so the new grab and the release of the old pointer cancel
    // out and the count stays 2.
    first = alias;
    EXPECT_EQ(first->getReferenceCount(), 2);
    first = first;
    EXPECT_EQ(first->getReferenceCount(), 2);
}

TEST(RefPtr, AssigningNullReleasesTheHeldObject) {
    int destroyed = 0;
    refptr<Tracked> held(new Tracked(&destroyed));
    refptr<Tracked> empty;
    // The held reference was the last one, so the object is destroyed during the assignment and
    // not at the end of the scope.
    held = empty;
    EXPECT_FALSE(held);
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, NullCopiesAndDestructionTouchNothing) {
    refptr<Tracked> empty;
    refptr<Tracked> copy(empty);
    EXPECT_EQ(copy.get(), nullptr);
}

TEST(RefPtr, ShareGrabsAndDetachHandsTheReferenceOver) {
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    {
        refptr<Tracked> holder;
        // Unlike the constructor, share() adds a reference. The creation reference stays with the
        // test, and the count falls back to 1 after the block.
        holder.share(object);
        EXPECT_EQ(object->getReferenceCount(), 2);
    }
    EXPECT_EQ(object->getReferenceCount(), 1);
    refptr<Tracked> owner(object);
    // Empties the owner without a release. The release by hand below is then the last one, and the
    // owner's destructor must not repeat it.
    Tracked* raw = owner.detach();
    EXPECT_EQ(raw->getReferenceCount(), 1);
    raw->releaseRef();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
