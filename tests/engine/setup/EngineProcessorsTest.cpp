/*
 * Runs the engine's content processors through a content manager that works on an in-memory file
 * system and video driver. The fixture registers the processor creators and a test emitter kind
 * first, then builds the processors manager, which takes up the registered creators, and last the
 * content manager on top of it. The tests check the processors' order and event settings, then
 * load emitters and particle collections from XML text, look them up in the cache and save them
 * again.
 */
#include "engine/scene/SceneFileTestSupport.h"
#include "nodes/BaseEmitter.h"
#include "nodes/CEmitterFactory.h"
#include "nodes/ParticleCollection.h"
#include "scene/CContentProcessorSceneNode.h"
#include "setup/EngineNodeServices.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

// An emitter kind of these tests, counting its instances.
class ProcessorTestEmitter : public BaseEmitter {
    // The macro supplies the type name under which SetUp registers the kind. The same name stands
    // in the Type attribute of the XML texts, so the two must agree.
    QEN_REFLECTIVE_CLASS(ProcessorTestEmitter, BaseEmitter, 902, L"ProcessorTestEmitter")

public:
    explicit ProcessorTestEmitter(const SContentKey& key) : BaseEmitter(key) { ++alive(); }
    ~ProcessorTestEmitter() override { --alive(); }
    static int& alive() {
        static int count = 0;
        return count;
    }
    static BaseEmitter* create(const SContentKey& key) { return new ProcessorTestEmitter(key); }
    // The content manager answers emitter requests with clones, so a kind has to provide this. The
    // copy gets the same key, and the base values are enough because the class has no instance
    // fields of its own; a new field would have to be copied here too.
    IContent* clone() override {
        auto* copy = new ProcessorTestEmitter(getContentKey());
        copy->copyBaseValuesFrom(this);
        return copy;
    }
};

// The engine's processors as every processors manager gets them once the
// libraries registered their creators.
class EngineProcessorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerEngineNodeServices());
        // Must come before the processors manager is made, since its processors come from the
        // creators registered by then.
        registerEngineContentProcessors();
        getEmitterFactory()->registerEmitter(ProcessorTestEmitter::staticTypeName(), &ProcessorTestEmitter::create);
        files = new test::CSceneMemoryFileSystem();
        driver = new test::CMemoryVideoDriver();
        processors = new CContentProcessorsManager(driver, nullptr, files, nullptr);
        manager = new CContentManager(driver, files, processors);
    }
    // The fixture holds raw pointers, so each new in SetUp is matched by one release, in the
    // reverse order of creation.
    void TearDown() override {
        manager->releaseRef();
        processors->releaseRef();
        driver->releaseRef();
        files->releaseRef();
    }

    test::CSceneMemoryFileSystem* files = nullptr;
    test::CMemoryVideoDriver* driver = nullptr;
    CContentProcessorsManager* processors = nullptr;
    CContentManager* manager = nullptr;
};

TEST_F(EngineProcessorsTest, AreRegisteredInTheEnginesOrder) {
    // The position in this list is the expected index in the manager, so a new or moved processor
    // has to be entered at its place.
    const u32 expected[] = {ECT_IMAGE_TEXTURE,
                            ECT_ATLAS_TEXTURE,
                            ECT_ATLAS_COLLECTION,
                            ECT_IMAGE,
                            ECT_SCENE_NODE,
                            ECT_FONT,
                            ECT_PARTICLE_COLLECTION,
                            ECT_PARTICLE_EMITTER,
                            ECT_SOUND,
                            ECT_SOUND_PACK};
    const u32 count = sizeof(expected) / sizeof(expected[0]);
    // Asserted, not just expected: with fewer processors the loop below would ask for indexes past
    // the end.
    ASSERT_EQ(processors->getProcessorCount(), count);
    for (u32 i = 0; i < count; ++i) {
        IContentProcessor* processor = processors->getProcessor(i);
        EXPECT_EQ(processor->getContentType(), expected[i]) << i;
        // Image textures and sounds are expected to have event order 1, the remaining kinds 0.
        const bool first = expected[i] == ECT_IMAGE_TEXTURE || expected[i] == ECT_SOUND;
        EXPECT_EQ(processor->getEventOrder(), first ? 1 : 0) << i;
        // Four kinds must listen to driver events. The two settings are independent: an atlas
        // texture is driver bound yet has order 0.
        const bool driverBound = expected[i] == ECT_IMAGE_TEXTURE || expected[i] == ECT_ATLAS_TEXTURE ||
                                 expected[i] == ECT_SCENE_NODE || expected[i] == ECT_SOUND;
        EXPECT_EQ((processor->getCategoryMask() & EEC_DRIVER) != 0, driverBound) << i;
    }
    // A content type without a processor yields null.
    EXPECT_EQ(processors->findProcessor(ECT_FILE_PATH), nullptr);
    // Without a factory of its own the scene processor takes the engine's.
    auto* scenes = dynamic_cast<CContentProcessorSceneNode*>(processors->findProcessor(ECT_SCENE_NODE));
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(scenes->getNodeFactory(), getNodeFactory());
    EXPECT_EQ(scenes->getVideoDriver(), driver);
    // Registering again changes nothing.
    registerEngineContentProcessors();
    core::refptr<CContentProcessorsManager> second(new CContentProcessorsManager(nullptr, nullptr, files, nullptr));
    // Had the repeated registration added its creators again, this manager would hold twenty
    // processors instead of ten.
    EXPECT_EQ(second->getProcessorCount(), count);
}

// The name inside the file, sparks, differs from the path fx/sparks.xml, so the two make separate
// cache keys.
const char* const NamedEmitterFile =
    "<?xml version=\"1.0\"?><ParticleEmitter Type=\"ProcessorTestEmitter\"><Properties>"
    "<string Name=\"Name\" Value=\"sparks\"/></Properties></ParticleEmitter>";

TEST_F(EngineProcessorsTest, ANamedEmitterIsCachedUnderItsFileAndItsName) {
    files->files[L"fx/sparks.xml"] = NamedEmitterFile;
    core::refptr<IContent> byFile(manager->getContent(ECT_PARTICLE_EMITTER, L"fx/sparks.xml", false));
    auto* emitter = dynamic_cast<BaseEmitter*>(byFile.get());
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getName(), core::stringc("sparks"));

    // findCached gives the stored instance itself, whereas getContent gives a clone. Comparing
    // these pointers shows one emitter stored under two keys.
    IContent* underFile = manager->findCached(ECT_PARTICLE_EMITTER, SContentKey(manager, L"fx/sparks.xml"));
    IContent* underName = manager->findCached(ECT_PARTICLE_EMITTER, SContentKey(manager, L"sparks"));
    ASSERT_NE(underFile, nullptr);
    EXPECT_EQ(underFile, underName);
    // Requests by either name get clones of the cached emitter.
    core::refptr<IContent> byName(manager->getContent(ECT_PARTICLE_EMITTER, L"sparks", false));
    // No file is called sparks, so this request can succeed only through the cache entry made by
    // the first load.
    ASSERT_NE(byName.get(), nullptr);
    EXPECT_NE(byName.get(), underName);
    EXPECT_NE(byFile.get(), underFile);

    files->files[L"fx/unknown.xml"] = "<ParticleEmitter Type=\"NoSuchEmitter\"/>";
    // An emitter type that the factory does not know makes the whole request fail with null.
    EXPECT_EQ(manager->getContent(ECT_PARTICLE_EMITTER, L"fx/unknown.xml", false), nullptr);
}

TEST_F(EngineProcessorsTest, ParticleCollectionsKnowTheirFileAndCacheTheirEmitters) {
    files->files[L"fx/all.xml"] =
        "<?xml version=\"1.0\"?><ParticleCollection>"
        "<ParticleEmitter Type=\"ProcessorTestEmitter\"><Properties><string Name=\"Name\" Value=\"smoke\"/>"
        "</Properties></ParticleEmitter></ParticleCollection>";
    core::refptr<IContent> content(manager->getContent(ECT_PARTICLE_COLLECTION, L"fx/all.xml", false));
    auto* collection = dynamic_cast<ParticleCollection*>(content.get());
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->getFileName(), core::stringw(L"fx/all.xml"));
    EXPECT_EQ(collection->getEmitterCount(), 1u);
    // Loading the collection also stores its emitters by name, so smoke is found although it has
    // no file of its own.
    EXPECT_NE(manager->findCached(ECT_PARTICLE_EMITTER, SContentKey(manager, L"smoke")), nullptr);

    EXPECT_TRUE(manager->saveContent(ECT_PARTICLE_COLLECTION, collection, L"fx/saved.xml", nullptr));
    const std::string written = files->writtenText(L"fx/saved.xml");
    // Fragments are searched for instead of comparing the whole text, so the test does not depend
    // on layout or on other attributes.
    EXPECT_NE(written.find("<ParticleCollection>"), std::string::npos);
    EXPECT_NE(written.find("Type=\"ProcessorTestEmitter\""), std::string::npos);

    EXPECT_TRUE(manager->saveContent(ECT_PARTICLE_EMITTER, collection->getEmitter("smoke"), L"fx/one.xml", nullptr));
    EXPECT_NE(files->writtenText(L"fx/one.xml").find("smoke"), std::string::npos);
    // The content must match the requested type: a collection offered as an emitter is refused.
    EXPECT_FALSE(manager->saveContent(ECT_PARTICLE_EMITTER, collection, L"fx/wrong.xml", nullptr));
}

} // namespace
