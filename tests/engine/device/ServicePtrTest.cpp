/*
 * Checks that CServicePtr takes over the reference a new service starts with and gives it up when
 * it is replaced, cleared or destroyed. A noting service writes its name to a journal as it dies,
 * so the tests read the ends and their order from there.
 */
#include "device/CServicePtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

// A service that notes its end, and whether its holder had already let go
// of it by then (a service may ask its owner for itself while it dies).
class CNotingService : public virtual CRefCounted {
public:
    CNotingService(std::string serviceName,
                   std::vector<std::string>* ends,
                   const CServicePtr<CNotingService>* holder = nullptr)
        : name(std::move(serviceName)), journal(ends), owner(holder) {}
    // The suffix appears only if the slot still points at the dying service. The tests expect bare
    // names, so they also prove that the slot lets go first.
    ~CNotingService() override { journal->push_back(name + (owner && owner->get() == this ? " still held" : "")); }
    void touch() { ++touched; }

    std::string name;
    std::vector<std::string>* journal;
    const CServicePtr<CNotingService>* owner;
    int touched = 0;
};

TEST(ServicePtrTest, AdoptsTheReferenceAndReleasesOnReplaceAndEnd) {
    std::vector<std::string> ends;
    {
        CServicePtr<CNotingService> slot;
        EXPECT_FALSE(slot);
        slot = new CNotingService("first", &ends, &slot);
        ASSERT_TRUE(slot);
        slot->touch();
        EXPECT_EQ(slot.get()->touched, 1);
        EXPECT_EQ(slot->getReferenceCount(), 1);

        slot = new CNotingService("second", &ends, &slot);
        EXPECT_EQ(ends, (std::vector<std::string>{"first"}));
        slot = nullptr;
        EXPECT_EQ(ends, (std::vector<std::string>{"first", "second"}));

        // Left in the slot on purpose, so that the slot's own destructor has to end it.
        slot = new CNotingService("third", &ends, &slot);
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(ServicePtrTest, ReassigningTheHeldServiceKeepsIt) {
    std::vector<std::string> ends;
    CServicePtr<CNotingService> slot;
    CNotingService* service = new CNotingService("kept", &ends);
    slot = service;
    // The service has a single reference, so releasing the old pointer without comparing would
    // destroy the object just assigned.
    slot = service;
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(service->getReferenceCount(), 1);
    slot.release();
    // The slot is empty by now; a second release must neither crash nor note another end.
    slot.release();
    EXPECT_EQ(ends, (std::vector<std::string>{"kept"}));
}

} // namespace
