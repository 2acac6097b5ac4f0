/*
 * Checks how processors get into their manager, by hand or through static creators, and how driver
 * events reach them. An event goes first to the processors manager, which passes it to the
 * processors that asked for driver events, and then to the content manager, which hands processors
 * their cached contents. Processors write what they hear into a shared journal, and the tests
 * compare its order.
 */
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"

#include "core/events/RouteEvent.h"
#include "core/refptr.h"

#include "engine/content/ContentFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;
using namespace qen::test;
using qen::core::stringw;

namespace {

// Drivers are never touched by these classes, only carried: any distinct
// address stands for one.
IVideoDriver* fakeVideoDriver(int& slot) { return reinterpret_cast<IVideoDriver*>(&slot); }

TEST(ContentProcessors, RegistrationKeepsOrderAndTheFirstOfEachType) {
    auto* manager = new CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr);
    auto* texture = new CTextProcessor(ECT_IMAGE_TEXTURE, ECF_SHARED);
    auto* scene = new CTextProcessor(ECT_SCENE_NODE, 0);
    auto* secondTexture = new CTextProcessor(ECT_IMAGE_TEXTURE, 0);

    manager->registerProcessor(texture);
    manager->registerProcessor(scene);
    // The type is taken, so the call changes nothing and takes no reference, as the count of 1
    // below shows. A null processor is ignored in the same way.
    manager->registerProcessor(secondTexture);
    manager->registerProcessor(nullptr);

    ASSERT_EQ(manager->getProcessorCount(), 2u);
    EXPECT_EQ(manager->getProcessor(0), texture);
    EXPECT_EQ(manager->getProcessor(1), scene);
    // An index equal to the count is already out of range and gives null.
    EXPECT_EQ(manager->getProcessor(2), nullptr);
    EXPECT_EQ(manager->findProcessor(ECT_IMAGE_TEXTURE), texture);
    EXPECT_EQ(manager->findProcessor(ECT_SCENE_NODE), scene);
    EXPECT_EQ(manager->findProcessor(ECT_FILE_PATH), nullptr);
    // One reference is the test's and one the manager's.
    EXPECT_EQ(texture->getReferenceCount(), 2);
    EXPECT_EQ(secondTexture->getReferenceCount(), 1);
    // Masked because the manager may ask for other event categories as well.
    EXPECT_EQ(manager->getCategoryMask() & EEC_DRIVER, static_cast<u32>(EEC_DRIVER));

    // Destroying the manager releases the processors it holds. The test's own references keep them
    // alive for the check that follows.
    manager->releaseRef();
    EXPECT_EQ(texture->getReferenceCount(), 1);
    texture->releaseRef();
    scene->releaseRef();
    secondTexture->releaseRef();
}

// Creators stay registered for the whole test program: these make their
// processors only while a test asks for them, so other tests' managers
// start empty.
bool MakeSlotProcessors = false;

// May return null, in which case a new manager leaves the slot out instead of storing an empty
// entry.
IContentProcessor* createFontSlotProcessor(const CContentProcessorsManager&) {
    return MakeSlotProcessors ? new CTextProcessor(ECT_FONT, 0) : nullptr;
}

IContentProcessor* createSceneSlotProcessor(const CContentProcessorsManager&) {
    return MakeSlotProcessors ? new CTextProcessor(ECT_SCENE_NODE, 0) : nullptr;
}

// Is never meant to fill a slot; it serves as a function different from the one registered.
IContentProcessor* createOtherProcessor(const CContentProcessorsManager&) { return nullptr; }

TEST(ContentProcessors, RegisteredCreatorsFillNewManagersInSlotOrder) {
    using Manager = CContentProcessorsManager;
    // The font creator is registered before the scene creator on purpose: the reverse order found
    // later can then come from the slots alone.
    ASSERT_TRUE(Manager::registerProcessorCreator(Manager::EPS_FONT, &createFontSlotProcessor));
    ASSERT_TRUE(Manager::registerProcessorCreator(Manager::EPS_SCENE_NODE, &createSceneSlotProcessor));
    // Repeating the same creator for its slot is accepted, so registering twice does no harm.
    // Another function for a taken slot, a slot number of EPS_COUNT and a null function are
    // refused.
    EXPECT_TRUE(Manager::registerProcessorCreator(Manager::EPS_FONT, &createFontSlotProcessor));
    EXPECT_FALSE(Manager::registerProcessorCreator(Manager::EPS_FONT, &createOtherProcessor));
    EXPECT_FALSE(Manager::registerProcessorCreator(Manager::EPS_COUNT, &createOtherProcessor));
    EXPECT_FALSE(Manager::registerProcessorCreator(Manager::EPS_IMAGE, nullptr));

    // The creators run inside the manager's constructor, so the switch needs to be on just for
    // that one line.
    MakeSlotProcessors = true;
    core::refptr<Manager> manager(new Manager(nullptr, nullptr, nullptr, nullptr));
    MakeSlotProcessors = false;
    // The scene slot comes before the font slot; each processor is held
    // by the manager alone.
    ASSERT_EQ(manager->getProcessorCount(), 2u);
    EXPECT_EQ(manager->getProcessor(0)->getContentType(), ECT_SCENE_NODE);
    EXPECT_EQ(manager->getProcessor(1)->getContentType(), ECT_FONT);
    // The reference that came with the new processor has passed to the manager, so nobody else has
    // to release it.
    EXPECT_EQ(manager->getProcessor(0)->getReferenceCount(), 1);

    // Built with the switch off: the same creators run but return null, and the manager starts
    // empty.
    core::refptr<Manager> quiet(new Manager(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(quiet->getProcessorCount(), 0u);
}

TEST(ContentProcessors, BaseProcessorStopsNoDriverEvent) {
    CTextProcessor processor(ECT_FONT, 0);
    CEventSystemDriverVideoRemoving videoRemoving;
    // The test processor overrides no handler for this event, so the base class's answer is what
    // gets checked.
    CEventSystemDriverAudioCreated audioCreated(nullptr);
    EXPECT_FALSE(processor.onEvent(&videoRemoving));
    EXPECT_FALSE(processor.onEvent(&audioCreated));
    EXPECT_EQ(processor.getEventOrder(), 0);
    // No categories by default: a processor hears driver changes after it has added the driver
    // category, as the fixture below does on request.
    EXPECT_EQ(processor.getCategoryMask(), 0u);
}

// The device's delivery of a driver change: the receivers by priority, the
// processors manager (-1) before the content manager (1), each routed with
// the tunnel mode so that both forward to their processors.
class DriverEvents : public MemoryContentTest {
protected:
    // The order sets the place in the delivery of contents, while wantsDrivers decides whether the
    // processor hears the driver change itself. The returned pointer is kept alive by the
    // processors manager.
    CTextProcessor* addProcessor(const char* name, u32 type, u32 flags, s32 order, bool wantsDrivers) {
        auto* processor = new CTextProcessor(type, flags, &Journal, order);
        processor->name = name;
        if (wantsDrivers)
            processor->addCategories(EEC_DRIVER);
        Processors->registerProcessor(processor);
        processor->releaseRef();
        return processor;
    }

    void load(u32 type, const wchar_t* path) {
        Files->files[path] = "data";
        // The request's reference is released right away, so what remains is the cache's copy,
        // prototype or shared. A failed assertion leaves just this helper, not the calling test.
        IContent* content = Manager->getContent(type, path, false);
        ASSERT_NE(content, nullptr);
        content->releaseRef();
    }

    void deliver(CEvent* event) {
        // The casts give both managers one common type, which the list needs. The sequence
        // matters: processors must learn of the change before they receive contents that depend on
        // it.
        for (IEventHandler* receiver : {static_cast<IEventHandler*>(Processors), static_cast<IEventHandler*>(Manager)})
            RouteEventIfWanted(receiver, ERM_TUNNEL, event);
    }

    std::vector<std::string> Journal;
};

TEST_F(DriverEvents, ProcessorsHearTheChangeBeforeTheyGetTheirContents) {
    // Registered first but with the highest event order, so it hears the change first and gets its
    // contents last. The image processor does not ask for driver events and yet receives its
    // contents.
    addProcessor("itex", ECT_IMAGE_TEXTURE, ECF_SHARED, 1, true);
    addProcessor("snod", ECT_SCENE_NODE, 0, 0, true);
    addProcessor("imag", ECT_IMAGE, ECF_SHARED, 0, false);
    addProcessor("font", ECT_FONT, ECF_SHARED, 0, true);
    load(ECT_IMAGE_TEXTURE, L"a.png");
    load(ECT_IMAGE_TEXTURE, L"b.png");
    load(ECT_SCENE_NODE, L"Main.qscn");
    load(ECT_IMAGE, L"c.png");

    // Lends its address as the driver, so it has to outlive the comparisons below.
    int driverSlot = 0;
    CEventSystemDriverVideoCreated created(fakeVideoDriver(driverSlot));
    deliver(&created);

    // The driver bit decides who hears the change; every processor with
    // cached contents gets them, the lowest event order first, and a type
    // with nothing cached (font) gets nothing.
    const std::vector<std::string> expected = {
        "itex: video created",
        "snod: video created",
        "font: video created",
        "imag: contents 12 1",
        "snod: contents 12 1",
        "itex: contents 12 2",
    };
    // Stops the test on a wrong length, since the checks below index the journal directly.
    ASSERT_EQ(Journal.size(), expected.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Journal[i], expected[i]);
    // Equal orders may come either way round; order 1 comes last.
    EXPECT_TRUE((Journal[3] == expected[3] && Journal[4] == expected[4]) ||
                (Journal[3] == expected[4] && Journal[4] == expected[3]));
    // Two textures were loaded, hence the 2 at the end of this entry.
    EXPECT_EQ(Journal[5], expected[5]);

    EXPECT_EQ(Processors->getVideoDriver(), fakeVideoDriver(driverSlot));
    EXPECT_EQ(Manager->getVideoDriver(), fakeVideoDriver(driverSlot));
    CEventSystemDriverVideoRemoving removing;
    // The removal must clear the pointer in both managers, or they would keep referring to a
    // driver that is gone.
    deliver(&removing);
    EXPECT_EQ(Processors->getVideoDriver(), nullptr);
    EXPECT_EQ(Manager->getVideoDriver(), nullptr);
}

TEST_F(DriverEvents, ContentsGoOutByEventOrderWhateverTheirTypeCode) {
    // The scene type's code sorts before the image's: the order decides.
    addProcessor("snod", ECT_SCENE_NODE, 0, 1, false);
    // Registered and loaded after the scene processor but with the lower order, so it has to come
    // first.
    addProcessor("imag", ECT_IMAGE, ECF_SHARED, 0, false);
    load(ECT_SCENE_NODE, L"Main.qscn");
    load(ECT_IMAGE, L"c.png");
    CEventSystemDriverVideoRemoving removing;
    deliver(&removing);
    // There are no "video removing" notes because neither processor asked for driver events;
    // contents are delivered regardless.
    EXPECT_EQ(Journal, (std::vector<std::string>{"imag: contents 11 1", "snod: contents 11 1"}));
}

TEST_F(DriverEvents, AProcessorMayEmptyItsContentsOnAnEvent) {
    CTextProcessor* sounds = addProcessor("isnd", ECT_SOUND, 0, 1, true);
    // Makes the processor release each content it is given and then clear the map.
    sounds->dropContentsOnEvent = true;
    const int alive = CTextContent::alive();
    load(ECT_SOUND, L"click.ogg");
    load(ECT_SOUND, L"music.ogg");
    // The clones handed out are gone again, so the two living contents are the cached prototypes.
    EXPECT_EQ(CTextContent::alive(), alive + 2);

    CEventSystemDriverAudioRemoving removing;
    deliver(&removing);
    EXPECT_EQ(CTextContent::alive(), alive);
    // The map is passed by reference and is the cache's own, so clearing it empties the cache. The
    // processor has to release the references itself, as clearing raw pointers would not.
    EXPECT_EQ(Manager->getCachedCount(), 0u);
    // The 2 was noted before the contents were dropped.
    EXPECT_EQ(Journal.back(), "isnd: contents 13 2");

    // The emptied type is skipped from then on.
    Journal.clear();
    // The processor still hears the change through its category, but with nothing cached no
    // contents entry follows.
    deliver(&removing);
    EXPECT_EQ(Journal, std::vector<std::string>{"isnd: audio removing"});
}

TEST_F(DriverEvents, TheEventGoesOnPastBothManagers) {
    addProcessor("itex", ECT_IMAGE_TEXTURE, ECF_SHARED, 1, true);
    load(ECT_IMAGE_TEXTURE, L"a.png");
    CEventSystemDriverVideoRemoving removing;
    // Calls RouteEvent directly for its result: false means that nobody stopped the event, so
    // receivers further on still get it.
    EXPECT_FALSE(RouteEvent(Processors, ERM_TUNNEL, &removing));
    EXPECT_FALSE(RouteEvent(Manager, ERM_TUNNEL, &removing));
}

} // namespace
