/*
 * Checks how emitters are created by type name, held by a collection, shared with the content
 * manager's cache, and written to and read from XML. A test builds XML text with emitterXml and
 * collectionXml, and readCollection feeds it to a collection whose key names the fixture's
 * manager; from there the registered factory makes a TestEmitter for each matching element.
 * Ownership is followed in two ways: through reference counts, and through the number of living
 * TestEmitter objects, which must be back at its starting value when a fixture test ends. The
 * factory and the base emitter are also tested alone, without the fixture.
 */
#include "nodes/ParticleCollection.h"

#include "content/CContentManager.h"
#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "nodes/BaseEmitter.h"
#include "nodes/CEmitterFactory.h"
#include "nodes/ContentNodeServices.h"

#include <gtest/gtest.h>

#include <string>

namespace qen {
namespace {

using core::refptr;
using core::stringc;
using core::stringw;
using proptest::XmlInput;
using proptest::XmlOutput;

// An emitter kind of the tests' own with one saved value, counting its
// instances so that leaks and early releases show.
class TestEmitter : public BaseEmitter {
    // Gives the class its type id 901, its type name, which is also the name it is registered
    // under, and a "Rate" row in the property table. readProperties sets the value through that
    // row.
    QEN_REFLECTIVE_CLASS(TestEmitter, BaseEmitter, 901, L"TestEmitter", QEN_PROPERTY_FIELD("Rate", Rate))

public:
    explicit TestEmitter(const SContentKey& key) : BaseEmitter(key) { ++alive(); }
    ~TestEmitter() override { --alive(); }

    // The count lasts for the whole run and is shared by all tests, so they compare it with a
    // value taken at their start and not with zero.
    static int& alive() {
        static int count = 0;
        return count;
    }
    // Matches the factory's creator signature. The new emitter carries one reference, which
    // belongs to the caller.
    static BaseEmitter* create(const SContentKey& key) { return new TestEmitter(key); }

    // The copy keeps the content key. Base values come over through the base's helper, but Rate
    // has to be copied by hand, as would a field added later.
    IContent* clone() override {
        TestEmitter* copy = new TestEmitter(getContentKey());
        copy->copyBaseValuesFrom(this);
        copy->Rate = Rate;
        return copy;
    }
    // A rate of 0 is the default and is left out, so an emitter with neither name nor rate set by
    // the tests adds no entry of its own kind.
    void writeProperties(CProperties& out) const override {
        BaseEmitter::writeProperties(out);
        if (Rate != 0.f)
            out.set("Rate", refptr<IPropertyData>(PropertyValueTraits<f32>::make(Rate)).get());
    }
    // The base reads its part first. When the entry is absent, a fresh emitter stays at 0, which
    // the round trip relies on for the emitter saved without a rate.
    void readProperties(const CProperties& in) override {
        BaseEmitter::readProperties(in);
        setPropertyByName("Rate", in.get("Rate"));
    }

    f32 Rate = 0.f;
};

// Pass null to leave out a name or rate; with both null the element has no properties block at
// all. The texts go in unescaped, so they must not contain quotes or markup characters.
std::string emitterXml(const char* type, const char* name, const char* rate) {
    std::string out = std::string("<ParticleEmitter Type=\"") + type + "\">";
    if (name || rate) {
        out += "<Properties>";
        if (name)
            out += std::string("<string Name=\"Name\" Value=\"") + name + "\"/>";
        if (rate)
            out += std::string("<float Name=\"Rate\" Value=\"") + rate + "\"/>";
        out += "</Properties>";
    }
    return out + "</ParticleEmitter>";
}

std::string collectionXml(const std::string& inner) {
    return "<?xml version=\"1.0\"?><ParticleCollection>" + inner + "</ParticleCollection>";
}

class ParticleCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services have to be registered before the emitter factory is asked for.
        ASSERT_TRUE(registerContentNodeServices());
        ASSERT_NE(getEmitterFactory(), nullptr);
        // The result is not checked, because a name that is already taken is refused and the first
        // registration stays, which is the same creator here.
        getEmitterFactory()->registerEmitter(TestEmitter::staticTypeName(), &TestEmitter::create);
        // The emitters come from XML held in memory, so the manager needs no driver, file system
        // or processors; it serves as the cache.
        Manager = refptr<CContentManager>(new CContentManager(nullptr, nullptr, nullptr));
        AliveBefore = TestEmitter::alive();
    }
    // The test's own pointers are gone by now, so dropping the manager, and with it the cache,
    // must bring the count back. A difference means a leaked or doubly released emitter.
    void TearDown() override {
        Manager = nullptr;
        EXPECT_EQ(TestEmitter::alive(), AliveBefore) << "every emitter released with its holders";
    }

    // Every collection gets the manager current at the time of the call, so a test can swap
    // Manager first and read into an empty cache.
    refptr<ParticleCollection> readCollection(const std::string& xml) {
        refptr<ParticleCollection> collection(new ParticleCollection(SContentKey(Manager.get(), L"fx.xml")));
        XmlInput input(xml);
        collection->readXml(input.reader());
        return collection;
    }

    // Looks up by type and name; the key needs no manager to match. The pointer is borrowed and
    // adds no reference, and null passes through both casts unchanged.
    TestEmitter* cachedEmitter(const wchar_t* name) const {
        return static_cast<TestEmitter*>(
            static_cast<BaseEmitter*>(Manager->findCached(ECT_PARTICLE_EMITTER, SContentKey(nullptr, name))));
    }

    refptr<CContentManager> Manager;
    int AliveBefore = 0;
};

TEST_F(ParticleCollectionTest, ContentIdentity) {
    refptr<ParticleCollection> collection(new ParticleCollection(SContentKey(Manager.get(), L"fx.xml")));
    EXPECT_EQ(collection->getContentType(), makeContentType('p', 'r', 't', 'c'));
    EXPECT_EQ(collection->getContentFlags(), u32(ECF_NOT_CACHED));
    // A collection cannot be cloned, unlike the emitters it holds.
    EXPECT_EQ(collection->clone(), nullptr);
    EXPECT_TRUE(collection->getFileName().empty());
    EXPECT_EQ(collection->getEmitterCount(), 0u);
    EXPECT_FALSE(Manager->addToCache(collection.get())) << "the collection itself is never cached";
}

// The XML mixes two emitters that should stay with one of each kind that should not: unknown type,
// wrong case, no name, repeated name. The element nested in an unrelated one has no name either,
// so it is dropped as well.
TEST_F(ParticleCollectionTest, ReadKeepsNamedEmittersOfKnownTypesFirstComeFirstKept) {
    refptr<ParticleCollection> collection = readCollection(collectionXml(
        emitterXml("TestEmitter", "Smoke", "5") + emitterXml("BaseEmitter", "Ghost", "1") + // a type nobody registered
        emitterXml("testemitter", "Lower", "1") + // names match with their case
        "<Unrelated><ParticleEmitter Type=\"TestEmitter\"/></Unrelated>" +
        emitterXml("TestEmitter", nullptr, "3") + // unnamed: made and dropped
        emitterXml("TestEmitter", "Smoke", "9") + // the first Smoke stays
        "<ParticleEmitter Type=\"TestEmitter\"/>" + emitterXml("TestEmitter", "Fire", nullptr)));

    EXPECT_EQ(collection->getEmitterCount(), 2u);
    auto* smoke = static_cast<TestEmitter*>(collection->getEmitter("Smoke"));
    ASSERT_NE(smoke, nullptr);
    // 5 comes from the first Smoke; 9 would mean that the later one had replaced it.
    EXPECT_EQ(smoke->Rate, 5.f);
    ASSERT_NE(collection->getEmitter("Fire"), nullptr);
    EXPECT_EQ(collection->getEmitter("Ghost"), nullptr);
    EXPECT_EQ(collection->getEmitter("Lower"), nullptr);

    // The cache holds the same emitters under their names, as 'pemt' content.
    EXPECT_EQ(cachedEmitter(L"Smoke"), smoke);
    EXPECT_EQ(cachedEmitter(L"Fire"), collection->getEmitter("Fire"));
    EXPECT_EQ(cachedEmitter(L"Ghost"), nullptr);
    // Just Smoke and Fire: the dropped emitters must not leave entries in the cache.
    EXPECT_EQ(Manager->getCachedCount(), 2u);
    EXPECT_EQ(smoke->getContentKey().manager, Manager.get());
    EXPECT_EQ(smoke->getReferenceCount(), 2) << "held by the collection and the cache";

    // Made and dropped: the unnamed emitter, the second Smoke and the two
    // empty elements.
    EXPECT_EQ(TestEmitter::alive(), AliveBefore + 2);
}

// The input order is SmokeBig, Smoke, Fire, the reverse of the expected output, so the order found
// in the text can only come from sorting by name.
TEST_F(ParticleCollectionTest, WritesByNameAndReadsBackTheSame) {
    refptr<ParticleCollection> first = readCollection(collectionXml(emitterXml("TestEmitter", "SmokeBig", "2.5") +
                                                                    emitterXml("TestEmitter", "Smoke", nullptr) +
                                                                    emitterXml("TestEmitter", "Fire", "7")));

    XmlOutput output;
    first->writeXml(output.writer());
    const std::wstring text = output.text();
    // The quotes are part of the search, otherwise Smoke would also be found inside SmokeBig.
    const size_t fire = text.find(L"\"Fire\""), smoke = text.find(L"\"Smoke\""), big = text.find(L"\"SmokeBig\"");
    ASSERT_NE(fire, std::wstring::npos);
    ASSERT_NE(smoke, std::wstring::npos);
    ASSERT_NE(big, std::wstring::npos);
    EXPECT_LT(fire, smoke);
    EXPECT_LT(smoke, big);
    // A reverse search limited to position 0 tests for a prefix: the output begins with the root
    // element and has no XML declaration.
    EXPECT_EQ(text.rfind(L"<ParticleCollection>", 0), 0u) << text;

    // Into a manager of its own, so that the names are free in its cache.
    Manager = refptr<CContentManager>(new CContentManager(nullptr, nullptr, nullptr));
    // Narrowing character by character is enough because the names and numbers written here are
    // plain ASCII.
    std::string narrow(text.begin(), text.end());
    refptr<ParticleCollection> second = readCollection(narrow);
    ASSERT_EQ(second->getEmitterCount(), 3u);
    for (const char* name : {"Fire", "Smoke", "SmokeBig"}) {
        // The first collection holds its own references, so its emitters are still there to
        // compare after the old manager was let go.
        auto* before = static_cast<TestEmitter*>(first->getEmitter(name));
        auto* after = static_cast<TestEmitter*>(second->getEmitter(name));
        ASSERT_NE(after, nullptr) << name;
        EXPECT_EQ(after->getTypeName(), stringw(L"TestEmitter"));
        EXPECT_EQ(after->Rate, before->Rate) << name;
    }

    XmlOutput again;
    second->writeXml(again.writer());
    // Writing what was read gives the identical text, so nothing is lost or reordered on the way.
    EXPECT_EQ(again.text(), text);
}

TEST_F(ParticleCollectionTest, ReadingAgainReleasesWhatWasHeld) {
    refptr<ParticleCollection> collection = readCollection(collectionXml(emitterXml("TestEmitter", "Smoke", nullptr)));
    // A borrowed pointer: after the second read only the cache keeps the object alive, and after
    // removeUnused it must not be used any more.
    BaseEmitter* smoke = collection->getEmitter("Smoke");
    ASSERT_NE(smoke, nullptr);
    ASSERT_EQ(smoke->getReferenceCount(), 2);

    XmlInput input(collectionXml(emitterXml("TestEmitter", "Fire", nullptr)));
    collection->readXml(input.reader());
    EXPECT_EQ(collection->getEmitter("Smoke"), nullptr);
    ASSERT_NE(collection->getEmitter("Fire"), nullptr);
    EXPECT_EQ(smoke->getReferenceCount(), 1) << "only the cache holds the old one";

    // Drops what nobody but the cache holds. Smoke goes, while Fire stays because the collection
    // has a reference to it.
    Manager->removeUnused();
    EXPECT_EQ(cachedEmitter(L"Smoke"), nullptr);
    EXPECT_EQ(cachedEmitter(L"Fire"), collection->getEmitter("Fire"));
}

// Emitters are made for the manager in the collection's key. Without one the reader is given but
// nothing is kept, and a null reader or writer is simply ignored.
TEST_F(ParticleCollectionTest, NothingIsReadWithoutAContentManagerOrReader) {
    refptr<ParticleCollection> orphan(new ParticleCollection(SContentKey(nullptr, L"fx.xml")));
    XmlInput input(collectionXml(emitterXml("TestEmitter", "Smoke", nullptr)));
    orphan->readXml(input.reader());
    EXPECT_EQ(orphan->getEmitterCount(), 0u);
    orphan->readXml(nullptr);
    orphan->writeXml(nullptr);
    EXPECT_EQ(TestEmitter::alive(), AliveBefore);
}

// Each emitter starts with the test's single reference. The collection adds one to the first,
// giving 2, refuses the second, which stays at 1, and ignores null; clear gives its reference
// back.
TEST_F(ParticleCollectionTest, AddEmitterKeepsTheFirstOfAName) {
    refptr<ParticleCollection> collection(new ParticleCollection(SContentKey(Manager.get(), L"fx.xml")));
    refptr<TestEmitter> a(new TestEmitter(SContentKey()));
    refptr<TestEmitter> b(new TestEmitter(SContentKey()));
    a->setName("Smoke");
    b->setName("Smoke");
    collection->addEmitter(a.get());
    collection->addEmitter(b.get());
    collection->addEmitter(nullptr);
    EXPECT_EQ(collection->getEmitter("Smoke"), a.get());
    EXPECT_EQ(a->getReferenceCount(), 2);
    EXPECT_EQ(b->getReferenceCount(), 1);
    collection->clear();
    EXPECT_EQ(a->getReferenceCount(), 1);
}

// Uses a factory of its own, so the names registered by the fixture play no part and the first
// lookup must fail.
TEST(EmitterFactoryTest, CreatesByExactNameAndKeepsTheFirstRegistration) {
    refptr<CEmitterFactory> factory(new CEmitterFactory());
    const int alive = TestEmitter::alive();
    EXPECT_EQ(factory->createEmitter(L"TestEmitter", SContentKey()), nullptr);
    EXPECT_TRUE(factory->registerEmitter(L"TestEmitter", &TestEmitter::create));
    // This creator would return null, so the emitter made below proves that it did not replace the
    // first one.
    EXPECT_FALSE(factory->registerEmitter(L"TestEmitter", [](const SContentKey&) -> BaseEmitter* { return nullptr; }));
    EXPECT_FALSE(factory->registerEmitter(L"Other", nullptr));

    // Not a real manager: the address is only stored in the key and compared, and must never be
    // dereferenced.
    CContentManager* someManager = reinterpret_cast<CContentManager*>(0x10);
    refptr<BaseEmitter> made(factory->createEmitter(L"TestEmitter", SContentKey(someManager, L"")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getReferenceCount(), 1);
    EXPECT_EQ(made->getTypeId(), 901u);
    EXPECT_EQ(made->getContentKey().manager, someManager);
    EXPECT_EQ(factory->createEmitter(L"testemitter", SContentKey()), nullptr);
    // A new factory does not know even the base type until somebody registers it.
    EXPECT_EQ(factory->createEmitter(L"BaseEmitter", SContentKey()), nullptr);
    made = nullptr;
    EXPECT_EQ(TestEmitter::alive(), alive);
}

TEST(BaseEmitterTest, IdentityCloneAndSavedName) {
    refptr<BaseEmitter> emitter(new BaseEmitter(SContentKey(nullptr, L"one.pemt")));
    EXPECT_EQ(emitter->getContentType(), makeContentType('p', 'e', 'm', 't'));
    EXPECT_EQ(emitter->getContentFlags(), 0u);
    EXPECT_EQ(emitter->getTypeName(), stringw(L"BaseEmitter"));
    EXPECT_EQ(emitter->getClassName(), stringw(L"BaseEmitter"));
    EXPECT_EQ(emitter->getTypeId(), 0u);
    EXPECT_TRUE(emitter->isOfType(0));
    EXPECT_FALSE(emitter->isOfType(1));
    EXPECT_EQ(emitter->getInterval(), BaseEmitter::kEmitIntervalMs);
    EXPECT_TRUE(emitter->emit(100)) << "the base emits nothing and stays attached";

    // "Name" takes the text of any value.
    EXPECT_TRUE(emitter->setPropertyByName("Name", refptr<IPropertyData>(PropertyValueTraits<s32>::make(42))));
    EXPECT_EQ(emitter->getName(), stringc("42"));
    emitter->setName("Spark");

    refptr<IContent> copy(emitter->clone());
    ASSERT_NE(copy, nullptr);
    auto* typed = static_cast<BaseEmitter*>(copy.get());
    EXPECT_EQ(typed->getName(), stringc("Spark"));
    // The clone keeps the name in its content key, though it is a separate object with one
    // reference of its own.
    EXPECT_EQ(typed->getContentKey().nameId, emitter->getContentKey().nameId);
    EXPECT_EQ(typed->getReferenceCount(), 1);
    EXPECT_EQ(typed->getScheduler(), nullptr);
}

TEST(BaseEmitterTest, XmlLeavesOutPropertiesWhenNothingIsSaved) {
    refptr<BaseEmitter> emitter(new BaseEmitter(SContentKey()));
    XmlOutput bare;
    emitter->writeXml(bare.writer());
    // With no name there is nothing to save, so the whole properties block is missing while the
    // type is still written.
    EXPECT_EQ(bare.text().find(L"Properties"), std::wstring::npos) << bare.text();
    EXPECT_NE(bare.text().find(L"<ParticleEmitter Type=\"BaseEmitter\">"), std::wstring::npos) << bare.text();

    emitter->setName("Spark");
    XmlOutput named;
    emitter->writeXml(named.writer());
    refptr<BaseEmitter> loaded(new BaseEmitter(SContentKey()));
    const std::wstring text = named.text();
    // The extra element behind the emitter is there to catch a reader that runs too far: it would
    // then stand on that element and not on the emitter's end tag.
    XmlInput input(std::string(text.begin(), text.end()) + "<After/>");
    // readXml expects the reader to stand on the emitter's start tag already.
    ASSERT_TRUE(input.toElement());
    loaded->readXml(input.reader());
    EXPECT_EQ(loaded->getName(), stringc("Spark"));
    EXPECT_EQ(input.reader()->getNodeType(), EXNT_ELEMENT_END) << "stops at the emitter's end tag";
    EXPECT_EQ(input.reader()->getNodeName(), stringw(L"ParticleEmitter"));
}

} // namespace
} // namespace qen
