/*
 * Checks how the engine's shared services are built from registered creators, how they guard their
 * slots and how they let their members go at exit. Recorder objects stand in for members and note
 * their slot in static arrays when they are created and destroyed, which makes both orders
 * comparable. Checks that need untouched services run in child processes that report through their
 * exit code; the others use the services of the test process itself. A last test follows the
 * reference counts of an object map.
 */
#include "core/CEngineServices.h"
#include "core/CObjectMap.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CPropertyDataFactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using qen::CEngineServices;
using qen::CObjectMap;
using qen::CPropertyDataFactory;
using qen::CRandomGenerator;
using qen::CRefCounted;
using qen::u32;

namespace {

// The services are built once per process, so every test that needs them
// fresh (registration before the first access, exit-time teardown) runs in a
// child process. The records below are plain arrays: they must stay readable
// after static destruction, when the exit checks run.
constexpr u32 MaxRecords = 32;
u32 Created[MaxRecords];
u32 CreatedCount = 0;
u32 DestroyedSlots[MaxRecords];
u32 DestroyedCount = 0;

class Recorder : public virtual CRefCounted {
public:
    // Once the array is full further slots are dropped and the count stays at 32, so writes stay
    // in bounds.
    explicit Recorder(u32 slot) : Slot(slot) {
        if (CreatedCount < MaxRecords)
            Created[CreatedCount++] = slot;
    }
    ~Recorder() override {
        if (DestroyedCount < MaxRecords)
            DestroyedSlots[DestroyedCount++] = Slot;
    }

private:
    u32 Slot;
};

// Each slot gets its own function and so its own address, which lets a test register the same
// creator twice or offer a different one for the same slot.
template <u32 Slot>
CRefCounted* createRecorder() {
    // The new object starts with one reference, which passes to the caller.
    return new Recorder(Slot);
}

// Stands for a creator that is accepted but fails to deliver a member.
CRefCounted* createNothing() { return nullptr; }

// Child-side check: a failed one reports why and ends the child with code 1.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what);
        // _exit does not flush stdio buffers, so the message is pushed out first. It also skips
        // exit handlers and static destructors, so a failed child cannot go on to
        // checkAfterTeardown and end with another code.
        std::fflush(stderr);
        _exit(1);
    }
}

bool recordsAre(const u32* records, u32 count, std::initializer_list<u32> expected) {
    // Comparing the sizes first keeps the loop within the recorded entries and makes an extra or
    // missing record a failure.
    if (count != expected.size())
        return false;
    u32 i = 0;
    for (u32 slot : expected)
        if (records[i++] != slot)
            return false;
    return true;
}

// Listed in slot order, not in the order of registration. The same list serves as the expected
// order of creation and of destruction, so members are dropped first to last and not in reverse.
constexpr std::initializer_list<u32> RegisteredSlots = {CEngineServices::ESS_SOUND_DECODERS,
                                                        CEngineServices::ESS_DICTIONARY,
                                                        CEngineServices::ESS_NODE_FACTORY,
                                                        CEngineServices::ESS_EMITTER_FACTORY};

// Set in the child before it exits and read by the exit handler. The child takes a reference of
// its own, without which the generator could be gone by then.
CRandomGenerator* HeldGenerator = nullptr;

// Runs after the services' static has been destroyed, because it was
// registered before the services were first built.
void checkAfterTeardown() {
    require(CEngineServices::existingInstance() == nullptr, "cached pointer cleared at exit");
    require(CEngineServices::instance() == nullptr, "no access to destroyed services");
    // Only Recorder objects write to these arrays, so core's own members, such as the random
    // generator, do not appear in the comparison.
    require(recordsAre(DestroyedSlots, DestroyedCount, RegisteredSlots), "members dropped once each, in slot order");
    // The count must have fallen to the one reference taken by the test, which shows that the
    // services gave up theirs. The release that follows drops the last one.
    require(HeldGenerator->getReferenceCount() == 1, "a member held elsewhere outlives the services");
    HeldGenerator->releaseRef();
    // Exit is already under way here and must not be started again, so _exit ends the process.
    // Reaching this line is what gives the child its code 0.
    _exit(0);
}

class EngineServicesDeathTest : public ::testing::Test {
protected:
    // In this style the child runs the test binary anew instead of continuing from a fork, so it
    // starts with no services and empty records even if the parent has already built them.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EngineServicesDeathTest, BuildsRegisteredMembersOnceInSlotOrderAndDropsThemAtExit) {
    // Creators are registered for emitter, node, sound and dictionary, but must run as sound,
    // dictionary, node, emitter. The exit handler has to be registered before the first instance
    // call: handlers run in reverse order, so a later one would run while the services still
    // exist. The child leaves through std::exit, because _exit would skip both the static
    // destructors and that handler, and with them the teardown checks.
    EXPECT_EXIT(
        {
            // Registered out of order: construction must follow the slots.
            CEngineServices::registerCreator(CEngineServices::ESS_EMITTER_FACTORY,
                                             &createRecorder<CEngineServices::ESS_EMITTER_FACTORY>);
            CEngineServices::registerCreator(CEngineServices::ESS_NODE_FACTORY,
                                             &createRecorder<CEngineServices::ESS_NODE_FACTORY>);
            CEngineServices::registerCreator(CEngineServices::ESS_SOUND_DECODERS,
                                             &createRecorder<CEngineServices::ESS_SOUND_DECODERS>);
            CEngineServices::registerCreator(CEngineServices::ESS_DICTIONARY,
                                             &createRecorder<CEngineServices::ESS_DICTIONARY>);
            require(CEngineServices::existingInstance() == nullptr, "nothing built before the first access");
            require(CreatedCount == 0, "registration alone creates nothing");
            std::atexit(&checkAfterTeardown);

            CEngineServices* first = CEngineServices::instance();
            CEngineServices* second = CEngineServices::instance();
            require(first != nullptr && first == second, "one object from two calls");
            require(CEngineServices::existingInstance() == first, "cached pointer set");
            require(recordsAre(Created, CreatedCount, RegisteredSlots), "created once each, in slot order");
            for (u32 slot : RegisteredSlots)
                require(first->get<Recorder>(CEngineServices::EServiceSlot(slot)) != nullptr,
                        "registered member reachable");
            require(first->getMember(CEngineServices::ESS_IMAGE_CODECS) == nullptr, "unregistered slot empty");

            HeldGenerator = first->getRandomGenerator();
            require(HeldGenerator != nullptr, "random generator present");
            HeldGenerator->grab();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "");
}

TEST_F(EngineServicesDeathTest, LateCreatorRunsAtOnceAndTakenSlotsRefuseOthers) {
    // The services are built first, with no creators, so each registration below meets existing
    // services. Repeating the same creator returns true but creates nothing, leaving CreatedCount
    // at 1. The refusals vary one thing at a time: ESS_COUNT comes with a valid creator, and the
    // null creator with a free slot. A creator that returns null is still accepted, so a true
    // result does not promise a member. Teardown is not examined here, so the child ends with
    // _exit.
    EXPECT_EXIT(
        {
            CEngineServices* services = CEngineServices::instance();
            require(CreatedCount == 0, "no creators, no members");
            constexpr auto slot = CEngineServices::ESS_IMAGE_CODECS;

            require(CEngineServices::registerCreator(slot, &createRecorder<slot>), "late creator accepted");
            require(recordsAre(Created, CreatedCount, {slot}), "late creator ran at once");
            CRefCounted* member = services->getMember(slot);
            require(member != nullptr, "late member stored");

            require(CEngineServices::registerCreator(slot, &createRecorder<slot>), "same creator again is harmless");
            require(!CEngineServices::registerCreator(slot, &createRecorder<CEngineServices::ESS_DICTIONARY>),
                    "a different creator for a taken slot is refused");
            require(CEngineServices::instance() == services && CreatedCount == 1 && services->getMember(slot) == member,
                    "still exactly one member");

            require(!CEngineServices::registerCreator(CEngineServices::ESS_RANDOM_GENERATOR,
                                                      &createRecorder<CEngineServices::ESS_RANDOM_GENERATOR>),
                    "random generator slot belongs to core");
            require(!CEngineServices::registerCreator(CEngineServices::ESS_PROPERTY_DATA_FACTORY,
                                                      &createRecorder<CEngineServices::ESS_PROPERTY_DATA_FACTORY>),
                    "property value factory slot belongs to core");
            require(!CEngineServices::registerCreator(CEngineServices::ESS_OBJECT_MAP,
                                                      &createRecorder<CEngineServices::ESS_OBJECT_MAP>),
                    "object map slot belongs to core");
            require(services->get<CRandomGenerator>(CEngineServices::ESS_RANDOM_GENERATOR) ==
                        services->getRandomGenerator(),
                    "random generator unchanged");
            require(!CEngineServices::registerCreator(CEngineServices::ESS_COUNT, &createRecorder<0>),
                    "slot out of range refused");
            require(!CEngineServices::registerCreator(CEngineServices::ESS_SOUND_DECODERS, nullptr),
                    "null creator refused");
            require(services->getMember(CEngineServices::ESS_COUNT) == nullptr, "slot out of range reads null");

            require(CEngineServices::registerCreator(CEngineServices::ESS_NODE_FACTORY, &createNothing),
                    "creator that fails is still registered");
            require(services->getMember(CEngineServices::ESS_NODE_FACTORY) == nullptr, "failed creator leaves null");
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        "");
}

// Runs in the test process, where the services may already exist and stay until exit, so it
// compares pointers and relies on no creation counts.
TEST(EngineServices, OneObjectWithCoresOwnMembers) {
    CEngineServices* services = CEngineServices::instance();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(CEngineServices::instance(), services);
    EXPECT_EQ(CEngineServices::existingInstance(), services);

    CRandomGenerator* generator = services->getRandomGenerator();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(services->getRandomGenerator(), generator);
    EXPECT_EQ(services->get<CRandomGenerator>(CEngineServices::ESS_RANDOM_GENERATOR), generator);
    // The slot is filled, as the line above shows, so null here comes from the class not matching
    // and not from an empty slot.
    EXPECT_EQ(services->get<Recorder>(CEngineServices::ESS_RANDOM_GENERATOR), nullptr)
        << "get<T> of another class gives null";

    CPropertyDataFactory* factory = services->getPropertyDataFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(services->get<CPropertyDataFactory>(CEngineServices::ESS_PROPERTY_DATA_FACTORY), factory);

    CObjectMap* objects = services->getObjectMap();
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(services->get<CObjectMap>(CEngineServices::ESS_OBJECT_MAP), objects);
}

TEST(ObjectMap, HoldsOneReferencePerEntryAndDropsThemWhenItGoes) {
    // Both objects are counted by hand: each starts at 1 from new, and the test must give that
    // reference back itself.
    auto* object = new Recorder(0);
    auto* objects = new CObjectMap();
    // Indexing adds the missing entry, and share takes a second reference beside the test's own,
    // so the count goes from 1 to 2.
    objects->getObjects()["shared"].share(object);
    EXPECT_EQ(object->getReferenceCount(), 2);
    ASSERT_NE(objects->getObjects().find("shared"), nullptr);
    EXPECT_EQ(objects->getObjects().find("shared")->getValue().get(), object);

    // Drops the map's only reference and so destroys it; its entry then lets go and the object
    // falls from 2 to 1.
    objects->releaseRef();
    EXPECT_EQ(object->getReferenceCount(), 1);
    // Returns the test's own reference, the last one, which destroys the object. Its destructor
    // writes to the records of this process, which the child processes do not share.
    object->releaseRef();
}

} // namespace
