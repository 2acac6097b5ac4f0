/*
 * Checks how a spawner turns elapsed time into copies of template nodes. Time passed to
 * spawnTick() adds to an account, each copy takes one period off it, and a start delay begins it
 * below zero. The templates come from the collection held by the scene manager, so a spawner needs
 * a manager or an event before its names resolve. Most cases call spawnTick() or spawn() by hand,
 * which keeps the timing exact; one case follows the spawner onto and off the scene's scheduler.
 * The random generator is seeded for each case.
 */
#include "nodes/SpawnerNode.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataProperties.h"
#include "core/threads/CScheduler.h"
#include "engine/nodes/ContentNodesTestSupport.h"
#include "nodes/ContentNodeServices.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using core::vector2df;

// A template class with the int property every copy is given.
class LeafNode : public BaseNode {
    // Makes LifeTime reachable by name, which is how a spawner's property set and its drawn life
    // time can address a node class they do not know.
    QEN_REFLECTIVE_CLASS(LeafNode, BaseNode, 2101, L"TestLeaf", QEN_PROPERTY_FIELD("LifeTime", LifeTime))
    QEN_NODE_CLONE(LeafNode)

public:
    using BaseNode::BaseNode;
    void copyValuesFrom(const BaseNode* source) override {
        BaseNode::copyValuesFrom(source);
        // A source of another class leaves LifeTime as it is.
        if (const LeafNode* leaf = nodeCast<LeafNode>(source))
            LifeTime = leaf->LifeTime;
    }
    s32 LifeTime = 0;
};

// A scene whose manager holds a template collection with a LeafNode
// "Leaf2" and a plain node "Stone".
class SpawnerNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerContentNodeServices());
        // Gives each case the same random sequence, whatever ran before it.
        test::seededRandom(7);
        Templates = refptr<TemplateCollectionNode>(new TemplateCollectionNode());
        Leaf = addTemplate<LeafNode>("Leaf2");
        // Copies get a drawn x and y but keep z, so the 3 is what shows that depth comes from the
        // template.
        Leaf->setPosition(core::vector3df(1.f, 2.f, 3.f));
        addTemplate<BaseNode>("Stone");
        // Called once both templates are in and before the scene is opened with the collection.
        Templates->onLoaded();
        Open = std::make_unique<test::SOpenScene>(Templates.get());
        Manager = Open->manager.get();
        Scene = Open->scene.get();
    }
    void TearDown() override { Open = nullptr; }

    template <class T>
    T* addTemplate(const char* name) {
        // T needs a constructor taking a key and a parent. After releaseRef() the collection alone
        // holds the node, so the returned pointer is valid as long as Templates is.
        T* node = new T(SContentKey(), Templates.get());
        node->setName(SNameId(name));
        node->releaseRef();
        return node;
    }

    SpawnerNode* addSpawner(const char* templates = "Leaf2") {
        auto* spawner = new SpawnerNode(SContentKey(), Scene);
        spawner->releaseRef();
        // Set once the spawner is in the scene, where the manager's collection is at hand to
        // resolve the names.
        spawner->setObjTemplate(templates);
        return spawner;
    }

    refptr<TemplateCollectionNode> Templates;
    // Borrowed from Templates, for checking that spawning leaves the template alone.
    LeafNode* Leaf = nullptr;
    std::unique_ptr<test::SOpenScene> Open;
    SceneManager* Manager = nullptr;
    SceneNode* Scene = nullptr;
};

TEST_F(SpawnerNodeTest, SpawnsOnTheRateWithWhatIsLeftCarried) {
    SpawnerNode* spawner = addSpawner();
    // Equal ends make the drawn rate fixed: 4 a second is one copy per 250 ms. The first 600 ms
    // give two copies and leave 100; the next 600 make 700, which give two more and leave 200.
    spawner->RateRange = vector2df(4.f, 4.f);
    EXPECT_TRUE(spawner->spawnTick(600));
    EXPECT_EQ(spawner->getChildren().size(), 2u);
    EXPECT_FLOAT_EQ(spawner->getTimeAccount(), 100.f);
    EXPECT_TRUE(spawner->spawnTick(600));
    EXPECT_EQ(spawner->getChildren().size(), 4u) << "700 ms: two more";
    EXPECT_FLOAT_EQ(spawner->getTimeAccount(), 200.f);

    // With the defaults, one a second: the first once a whole second is in.
    SpawnerNode* slow = addSpawner();
    // Three ticks make 900 ms, short of the 1000 ms period; the fourth brings 1200.
    for (int tick = 0; tick < 3; ++tick)
        slow->spawnTick(300);
    EXPECT_TRUE(slow->getChildren().empty());
    slow->spawnTick(300);
    EXPECT_EQ(slow->getChildren().size(), 1u);
}

TEST_F(SpawnerNodeTest, AStartDelayPostponesTheFirstCopy) {
    refptr<CProperties> stored(new CProperties());
    stored->setVector2d("ObjectsSpawnStartDelayRange", vector2df(2000.f, 2000.f));
    SpawnerNode* spawner = addSpawner();
    spawner->readProperties(*stored);
    // The delay is a debt on the same account: 2000 ms bring it to zero and another 1000 pay for
    // the first copy.
    EXPECT_EQ(spawner->getTimeAccount(), -2000.f);
    u32 elapsed = 0;
    // The bound ends the loop if no copy ever comes.
    while (spawner->getChildren().empty() && elapsed < 10000) {
        spawner->spawnTick(100);
        elapsed += 100;
    }
    EXPECT_EQ(elapsed, 3000u) << "the delay plus one period";

    // Disabling stops and clears the time; enabling draws a new delay.
    spawner->setEnabled(false);
    // Any debt or credit is dropped, so a spawner that is switched off and on starts over with the
    // full delay.
    EXPECT_EQ(spawner->getTimeAccount(), 0.f);
    EXPECT_EQ(spawner->getScheduler(), nullptr);
    spawner->setEnabled(true);
    EXPECT_EQ(spawner->getTimeAccount(), -2000.f);
    EXPECT_EQ(spawner->getScheduler(), Scene->getScheduler());
}

TEST_F(SpawnerNodeTest, CopiesTakeTheValuesAndTheTemplateStaysAsItWas) {
    SpawnerNode* spawner = addSpawner("Leaf1; Leaf2;");
    // The list is stored in a tidy form: the blank after the separator and the empty last entry
    // are gone. A name that is not found stays in the text but does not count as a template.
    EXPECT_EQ(spawner->getObjTemplate(), core::stringc("Leaf1;Leaf2"));
    EXPECT_EQ(spawner->getTemplateCount(), 1u) << "Leaf1 is not in the collection";
    // One copy per 100 ms, so the tick of 500 below makes five.
    spawner->RateRange = vector2df(10.f, 10.f);
    spawner->LifeTimeRange = vector2df(500.f, 900.f);
    spawner->XDeltaRange = vector2df(-10.f, 10.f);
    spawner->YDeltaRange = vector2df(20.f, 30.f);
    spawner->RotationDeltaRange = vector2df(0.f, 90.f);
    refptr<CProperties> extra(new CProperties());
    extra->setColor("TintColor", core::color(0x80FF0000u));
    // A name the copies do not have must not keep the other entries from being applied.
    extra->setInt("NoSuchProperty", 1);
    spawner->setObjectsProperties(extra.get());

    spawner->spawnTick(500);
    ASSERT_EQ(spawner->getChildren().size(), 5u);
    // Values are drawn per copy, so the checks test the ends of each range and not a fixed number.
    for (BaseNode* child : spawner->getChildren()) {
        LeafNode* copy = nodeCast<LeafNode>(child);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getName(), SNameId("Leaf2"));
        EXPECT_GE(copy->LifeTime, 500);
        EXPECT_LE(copy->LifeTime, 900);
        EXPECT_GE(copy->getPosition().x, -10.f);
        EXPECT_LE(copy->getPosition().x, 10.f);
        EXPECT_GE(copy->getPosition().y, 20.f);
        EXPECT_EQ(copy->getPosition().z, 3.f) << "the template's depth";
        EXPECT_GE(copy->getRotation().z, 0.f);
        EXPECT_LE(copy->getRotation().z, 90.f);
        EXPECT_EQ(copy->getTintColor().value, 0x80FF0000u);
        EXPECT_TRUE(copy->isPartNode()) << "ghost copies by default";
        EXPECT_TRUE(copy->isVisible());
    }
    // The collection's template, which every other user sees, is untouched.
    EXPECT_EQ(Leaf->LifeTime, 0);
    EXPECT_EQ(Leaf->getPosition(), core::vector3df(1.f, 2.f, 3.f));
    EXPECT_EQ(Leaf->getRotation(), core::vector3df());
    EXPECT_EQ(Leaf->getTintColor().value, 0xFFFFFFFFu);

    // Without ghosting the copies are ordinary children, saved and cloned.
    SpawnerNode* solid = addSpawner("Stone");
    solid->GhostCopies = false;
    // One copy at the default rate. Stone has no LifeTime property, and is still copied.
    solid->spawnTick(1000);
    ASSERT_EQ(solid->getChildren().size(), 1u);
    EXPECT_FALSE(solid->getChildren()[0]->isPartNode());
}

// Pins the order in which random numbers are used: template, life time, y, x, rotation. A
// different order would change what a given seed produces, even with the ranges unchanged.
TEST_F(SpawnerNodeTest, TheDrawsOfOneCopyComeInTheirOrder) {
    SpawnerNode* spawner = addSpawner("Leaf2;Stone");
    spawner->LifeTimeRange = vector2df(100.f, 200.f);
    spawner->XDeltaRange = vector2df(0.f, 1.f);
    spawner->YDeltaRange = vector2df(5.f, 6.f);
    spawner->RotationDeltaRange = vector2df(10.f, 20.f);
    // A copy of the generator taken before spawn(), so that it yields the same numbers the spawner
    // is about to draw. Taken afterwards it would be ahead of them.
    CRandomGenerator replay(*CEngineServices::instance()->getRandomGenerator());
    spawner->spawn(1);
    ASSERT_EQ(spawner->getChildren().size(), 1u);
    const BaseNode* copy = spawner->getChildren()[0];
    // The modulus is the number of resolved templates, and index 0 is the first name in the list.
    const u32 index = replay.nextMWC() % 2;
    // The value is thrown away, but the draw has to be made to keep the later ones in step. It is
    // made whichever template came up.
    replay.randomFloat(100.f, 200.f);
    const f32 y = replay.randomFloat(5.f, 6.f);
    const f32 x = replay.randomFloat(0.f, 1.f);
    const f32 rotation = replay.randomFloat(10.f, 20.f);
    EXPECT_EQ(copy->getName(), SNameId(index == 0 ? "Leaf2" : "Stone"));
    // Exact comparison is right here, because both sides come from the same draw.
    EXPECT_EQ(copy->getPosition().x, x);
    EXPECT_EQ(copy->getPosition().y, y);
    EXPECT_EQ(copy->getRotation().z, rotation);
}

TEST_F(SpawnerNodeTest, OneTickMakesAtMostItsCapAndRatesBelowOneMakeNothing) {
    SpawnerNode* flood = addSpawner("Stone");
    // Ten million copies fall due in each second, far over the cap. The rest is dropped from the
    // account, so the second tick again adds just one cap's worth and no backlog builds up.
    flood->RateRange = vector2df(1e7f, 1e7f);
    test::LogRecorder log;
    flood->spawnTick(1000);
    EXPECT_EQ(flood->getChildren().size(), SpawnerNode::kMaxSpawnsPerTick);
    flood->spawnTick(1000);
    EXPECT_EQ(flood->getChildren().size(), 2 * SpawnerNode::kMaxSpawnsPerTick);
    EXPECT_EQ(log.count("objects due in one tick"), 1u) << "logged once";
    EXPECT_LT(flood->getTimeAccount(), 1.f) << "what was dropped is not owed later";

    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // NaN fails every ordered comparison, so it can slip past a plain check for rates that are too
    // low. Five seconds would give five copies at the default rate.
    for (const vector2df& rate : {vector2df(0.f, 0.f), vector2df(-3.f, -3.f), vector2df(nan, nan)}) {
        SpawnerNode* idle = addSpawner("Stone");
        idle->RateRange = rate;
        EXPECT_TRUE(idle->spawnTick(5000));
        EXPECT_TRUE(idle->getChildren().empty()) << rate.x;
    }
}

TEST_F(SpawnerNodeTest, RunsOnTheScenesSchedulerOnceCollected) {
    auto* spawner = new SpawnerNode(SContentKey());
    spawner->setObjTemplate("Leaf2");
    EXPECT_EQ(spawner->getTemplateCount(), 0u) << "no manager: nothing resolved yet";
    refptr<BaseNode> holder(new BaseNode(SContentKey(), Scene));
    // Joining a parent in the scene does not start the spawner; it gets its scheduler when a
    // collection reaches it.
    holder->addChild(spawner);
    spawner->releaseRef();
    EXPECT_EQ(spawner->getScheduler(), nullptr);
    holder->setVisible(false);
    RenderList list;
    Scene->collectRenderItems(list);
    EXPECT_EQ(spawner->getScheduler(), nullptr) << "a hidden parent's collection never reaches it";
    holder->setVisible(true);
    // Now the spawner is the hidden one and its parent is visible. Being reached is enough to
    // start it, unlike a sound node, which has to be visible.
    spawner->setVisible(false);
    Scene->collectRenderItems(list);
    EXPECT_EQ(spawner->getScheduler(), Scene->getScheduler()) << "a hidden spawner reached by it starts";
    EXPECT_EQ(spawner->getScheduler(), Scene->getScheduler());
    EXPECT_TRUE(list.empty());

    // Templates resolve when the manager's collection changes.
    refptr<TemplateCollectionNode> other(new TemplateCollectionNode());
    // A plain node under the same name as the LeafNode, so a failed cast to LeafNode tells which
    // collection a copy came from.
    BaseNode* leaf = new BaseNode(SContentKey(), other.get());
    leaf->setName(SNameId("Leaf2"));
    leaf->releaseRef();
    other->onLoaded();
    // Handed straight to the spawner; the manager keeps its own collection, which the attach event
    // below goes back to.
    CEventNodeTemplatesChanged changed(other.get());
    EXPECT_FALSE(spawner->handleEvent(&changed)) << "the event travels on";
    spawner->spawn(1);
    ASSERT_EQ(spawner->getChildren().size(), 1u);
    EXPECT_EQ(nodeCast<LeafNode>(spawner->getChildren()[0]), nullptr) << "a copy of the new collection's leaf";

    CEventNodeAttachedToScene attached(Manager);
    EXPECT_FALSE(spawner->handleEvent(&attached));
    spawner->spawn(1);
    // Index 1, as the copy from the other collection is still the first child.
    EXPECT_NE(nodeCast<LeafNode>(spawner->getChildren()[1]), nullptr);

    // Leaving the scene stops it.
    spawner->grab();
    holder->removeChild(spawner);
    EXPECT_EQ(spawner->getScheduler(), nullptr);
    spawner->releaseRef();
}

TEST_F(SpawnerNodeTest, PropertiesAndClones) {
    refptr<SpawnerNode> fresh(new SpawnerNode());
    refptr<CProperties> none(new CProperties());
    fresh->writeProperties(*none);
    // Defaults are left out when writing, so an untouched spawner writes nothing at all.
    EXPECT_EQ(none->getCount(), 0u);

    SpawnerNode* spawner = addSpawner("Leaf2;Stone");
    spawner->GhostCopies = false;
    spawner->StartDelayRange = vector2df(10.f, 20.f);
    spawner->RateRange = vector2df(2.f, 3.f);
    spawner->RotationDeltaRange = vector2df(0.f, 1.f);
    refptr<CProperties> extra(new CProperties());
    extra->setInt("LifeTime", 5);
    spawner->setObjectsProperties(extra.get());
    spawner->setEnabled(false);
    refptr<CProperties> saved(new CProperties());
    spawner->writeProperties(*saved);
    // Entries come in this fixed order. The ranges left at their defaults, such as LifeTimeRange
    // and XDeltaRange, are missing from it.
    EXPECT_EQ(test::entryNames(*saved),
              (std::vector<std::string>{"ObjTemplate",
                                        "IsSpawnedObjectGhost",
                                        "Enabled",
                                        "ObjectsSpawnStartDelayRange",
                                        "ObjectsPerSecRange",
                                        "ObjectsRotationDeltaRange",
                                        "ObjectsProperties"}));

    SpawnerNode* loaded = addSpawner("");
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getObjTemplate(), core::stringc("Leaf2;Stone"));
    EXPECT_EQ(loaded->getTemplateCount(), 2u);
    EXPECT_FALSE(loaded->GhostCopies);
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_EQ(loaded->RateRange, vector2df(2.f, 3.f));
    ASSERT_NE(loaded->getObjectsProperties(), nullptr);
    EXPECT_EQ(loaded->getObjectsProperties()->get("LifeTime")->toString(), core::stringc("5"));

    // A clone shares the set and resolves its own templates.
    spawner->setEnabled(true);
    auto* copy = nodeCast<SpawnerNode>(spawner->cloneNode(Scene));
    ASSERT_NE(copy, nullptr);
    // Both hold the same object, so a later change to the set would show in the copies of either
    // spawner.
    EXPECT_EQ(copy->getObjectsProperties(), extra.get());
    EXPECT_EQ(copy->getTemplateCount(), 2u);
    EXPECT_TRUE(copy->isEnabled());
    // The clone draws its own delay from 10 to 20 ms, which puts its account between -20 and -10.
    // It is on the scheduler without waiting for a collection.
    EXPECT_LE(copy->getTimeAccount(), -10.f);
    EXPECT_GE(copy->getTimeAccount(), -20.f);
    EXPECT_EQ(copy->getScheduler(), Scene->getScheduler());

    // A reversed random range is swapped, with a log line.
    refptr<CProperties> reversed(new CProperties());
    reversed->setVector2d("ObjectsPerSecRange", vector2df(5.f, 1.f));
    // The spawner still holds the set read before, so the null below shows that a value of the
    // wrong class clears it.
    reversed->setString("ObjectsProperties", "not a set");
    test::LogRecorder log;
    loaded->readProperties(*reversed);
    EXPECT_EQ(loaded->RateRange, vector2df(1.f, 5.f));
    EXPECT_TRUE(log.has("ObjectsPerSecRange"));
    EXPECT_EQ(loaded->getObjectsProperties(), nullptr) << "a value of another class leaves no set";
}

} // namespace
} // namespace qen
