/*
 * Runs particle system nodes in a small scene and checks how a node, its emitter, the scheduler
 * and the drawn mesh work together. Emitters come from XML held in memory; a node finds one by
 * name and takes a clone bound to the node's own particle array. The first collection while the
 * node is visible puts node and emitter on the scene's scheduler, whose updates then bring new
 * particles and age the old ones. Many cases leave the scheduler out and call emit and then
 * updateParticles by hand, which fixes the length of each tick.
 */
#include "nodes/ParticleSystemNode.h"
#include "content/CContentProcessorsManager.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/threads/CScheduler.h"
#include "engine/nodes/ContentNodesTestSupport.h"
#include "engine/scene/SceneFileTestSupport.h"
#include "nodes/ContentNodeServices.h"
#include "nodes/ParticleCollection.h"
#include "nodes/PointEmitter.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/SceneServices.h"
#include "video/CMeshBuffer2D.h"
#include "video/CQuadBatch2D.h"
#include "video/VideoServices.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using core::stringw;
using core::vector2df;

// A point emitter of the tests, named `name`, with a rate, lifetime and
// otherwise the defaults; `extra` holds further stored properties.
std::string emitterXml(const char* name, const char* rate, const char* lifetime, const std::string& extra = "") {
    // The pieces are joined without escaping, so the arguments must already be legal inside an XML
    // attribute. `extra` goes in as whole elements.
    return std::string("<ParticleEmitter Type=\"PointEmitter\"><Properties>") + "<string Name=\"Name\" Value=\"" +
           name + "\"/><vector2d Name=\"PPSRange\" Value=\"" + rate + "\"/>" +
           "<vector2d Name=\"LifeTimeRange\" Value=\"" + lifetime + "\"/>" + extra + "</Properties></ParticleEmitter>";
}

// A scene in a scene manager, a content manager over files in memory with
// the engine's processors, and one particle frame of 16 x 8 texels.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerContentNodeServices());
        registerVideoContentProcessors();
        registerSceneContentProcessors();
        registerContentNodeProcessors();
        // A fixed seed makes each draw, and so each test, repeatable.
        test::seededRandom(99);
        // Built from the inside out: the processors take the file system, and the content manager
        // takes both.
        Files = refptr<test::CSceneMemoryFileSystem>(new test::CSceneMemoryFileSystem());
        Processors =
            refptr<CContentProcessorsManager>(new CContentProcessorsManager(nullptr, nullptr, Files.get(), nullptr));
        Contents = refptr<CContentManager>(new CContentManager(nullptr, Files.get(), Processors.get()));
        Frame = test::makeAtlasFrame(Contents.get(), L"spark.png", 16, 8);
        Open = std::make_unique<test::SOpenScene>();
        Scene = Open->scene.get();
        // The tests call through this pointer without checking it, so a scene with no scheduler
        // has to stop them here.
        ASSERT_NE(Scene->getScheduler(), nullptr);
    }
    // Lets go of the collection and the scene while the content manager and the frame are still
    // held. Scene came from Open and must not be used after this.
    void TearDown() override {
        Collection = nullptr;
        Open = nullptr;
    }

    CScheduler* scheduler() const { return Scene->getScheduler(); }

    // Reads a particle collection of these emitters into the cache.
    void loadCollection(const std::string& emitters) {
        // The path is the same on each call, so the file is replaced. Emitters of a later
        // collection are found by their own names all the same.
        Files->files[L"fx/all.xml"] =
            "<?xml version=\"1.0\"?><ParticleCollection>" + emitters + "</ParticleCollection>";
        Collection = refptr<IContent>(Contents->getContent(ECT_PARTICLE_COLLECTION, L"fx/all.xml", false));
        // A fatal check in a helper leaves the helper, not the test that called it, so callers go
        // on even when loading failed.
        ASSERT_NE(Collection, nullptr);
    }

    // A particle system in the scene (or under `parent`), held by its parent.
    ParticleSystemNode* addSystem(const wchar_t* emitter, BaseNode* parent = nullptr, bool ownTexture = true) {
        auto* node = new ParticleSystemNode(SContentKey(Contents.get(), L""), parent ? parent : Scene);
        // Drops the reference from `new`, which leaves the parent as the owner. The returned
        // pointer is good as long as the node stays in the tree; a test that takes it out must
        // grab it first.
        node->releaseRef();
        if (ownTexture)
            node->setAtlasTexture(Frame.get());
        if (emitter)
            node->setEmitterName(emitter);
        return node;
    }

    PointEmitter* emitterOf(ParticleSystemNode* node) const {
        return core::reflectCast<PointEmitter>(node->getEmitter());
    }

    RenderList collect() { return Open->collect(); }

    refptr<test::CSceneMemoryFileSystem> Files;
    refptr<CContentProcessorsManager> Processors;
    refptr<CContentManager> Contents;
    refptr<AtlasTextureResource> Frame;
    // Holds the collection loaded last; the next loadCollection replaces it.
    refptr<IContent> Collection;
    std::unique_ptr<test::SOpenScene> Open;
    // Borrowed from Open.
    SceneNode* Scene = nullptr;
};

TEST_F(ParticleSystemTest, ANodeHoldsItsOwnCloneOfACollectionsEmitter) {
    loadCollection(emitterXml("Smoke", "10;10", "2000;2000"));
    // An emitter from a collection is cached under its own name rather than the file's path. This
    // is the template the nodes clone.
    auto* cached =
        dynamic_cast<PointEmitter*>(Contents->findCached(ECT_PARTICLE_EMITTER, SContentKey(Contents.get(), L"Smoke")));
    ASSERT_NE(cached, nullptr);
    ParticleSystemNode* a = addSystem(L"Smoke");
    ParticleSystemNode* b = addSystem(L"Smoke");
    ASSERT_NE(emitterOf(a), nullptr);
    EXPECT_NE(emitterOf(a), cached);
    EXPECT_NE(emitterOf(a), emitterOf(b));
    // The clone writes into the array inside its node, so the two are tied together for as long as
    // the node uses this emitter.
    EXPECT_EQ(emitterOf(a)->Particles, &a->getParticles());
    EXPECT_EQ(a->getEmitterName(), stringw(L"Smoke"));

    // Changing the rate of one clone must reach neither the template nor the other node; the
    // counts below, 10 against 2, show the second part.
    emitterOf(a)->setPPSRange(vector2df(50.f, 50.f));
    EXPECT_EQ(cached->getPPSRange(), vector2df(10.f, 10.f));

    // Nodes join the scheduler during a collection, so without this call the updates below would
    // reach nobody.
    collect();
    EXPECT_EQ(a->getScheduler(), scheduler());
    EXPECT_EQ(emitterOf(b)->getScheduler(), scheduler());
    EXPECT_EQ(cached->getScheduler(), nullptr) << "the template is never ticked";
    scheduler()->update(100); // the clock starts
    scheduler()->update(100);
    EXPECT_EQ(a->getParticles().size(), 10u) << "50 per second over 200 ms";
    // This node keeps the rate of 10 per second: 200 ms give two.
    EXPECT_EQ(b->getParticles().size(), 2u);
    EXPECT_EQ(cached->Particles, nullptr);

    // A name nothing answers leaves the node without an emitter, and so
    // does no name.
    a->setEmitterName(L"NoSuchEmitter");
    EXPECT_EQ(a->getEmitter(), nullptr);
    EXPECT_TRUE(a->getEmitterName().empty());
    b->setEmitterName(L"");
    EXPECT_EQ(b->getEmitter(), nullptr);

    // A node that goes takes its emitter off the scheduler it ticks on.
    refptr<ParticleSystemNode> loose(new ParticleSystemNode(SContentKey(Contents.get(), L"")));
    loose->setEmitterName(L"Smoke");
    refptr<BaseEmitter> orphan;
    // Takes a second reference, so the emitter outlives its node and can still be examined after
    // the node is gone.
    orphan.share(loose->getEmitter());
    ASSERT_NE(orphan, nullptr);
    // Attached by hand, because this node has no parent and no collection will reach it.
    orphan->setScheduler(scheduler());
    loose = nullptr;
    EXPECT_EQ(orphan->getScheduler(), nullptr);
    // The array was part of the node, so a pointer left here would lead into freed memory at the
    // next tick.
    EXPECT_EQ(orphan->Particles, nullptr);
}

TEST_F(ParticleSystemTest, WithoutATextureOfItsOwnANodeDrawsWithItsEmittersTexture) {
    loadCollection(emitterXml("Tinted", "1000;1000", "5000;5000"));
    auto* cached =
        dynamic_cast<BaseEmitter*>(Contents->findCached(ECT_PARTICLE_EMITTER, SContentKey(Contents.get(), L"Tinted")));
    ASSERT_NE(cached, nullptr);
    cached->setAtlasTexture(Frame.get());
    // False leaves out the node's own frame, which would otherwise be used before the emitter's.
    ParticleSystemNode* node = addSystem(L"Tinted", nullptr, false);
    EXPECT_EQ(node->getAtlasTexture(), nullptr);
    EXPECT_EQ(node->getEmitterTexture(), Frame.get());
    EXPECT_EQ(node->getTextureInEffect(), Frame.get());

    // Another emitter's frame gives the quads already made its coordinates.
    collect();
    // One millisecond at 1000 per second gives one particle, and the update turns it into a quad
    // of four vertices.
    emitterOf(node)->emit(1);
    node->updateParticles(1);
    ASSERT_GE(node->getMeshBuffer()->getVertexCount(), 4u);
    loadCollection(emitterXml("Other", "1000;1000", "5000;5000"));
    // Covers the right half and the upper half of the image: u from 0.5 to 1, v from 0 to 0.5.
    refptr<AtlasTextureResource> quarter =
        test::makeAtlasFrame(Contents.get(), L"quarter.png", 16, 8, core::rectf(0.5f, 0.f, 1.f, 0.5f));
    dynamic_cast<BaseEmitter*>(Contents->findCached(ECT_PARTICLE_EMITTER, SContentKey(Contents.get(), L"Other")))
        ->setAtlasTexture(quarter.get());
    node->setEmitterName(L"Other");
    ASSERT_EQ(node->getTextureInEffect(), quarter.get());
    const auto* corners = static_cast<const SVertex2D*>(node->getMeshBuffer()->getVertices());
    // There was no update since the emitter changed, so the change of name itself must have
    // rewritten the coordinates.
    EXPECT_FLOAT_EQ(corners[0].u, 0.5f);
    EXPECT_FLOAT_EQ(corners[2].v, 0.5f);
}

TEST_F(ParticleSystemTest, TwoSystemsOverOneEmitterFileTickApart) {
    Files->files[L"fx/sparks.xml"] = "<?xml version=\"1.0\"?>" + emitterXml("sparks", "10;10", "5000;5000");
    ParticleSystemNode* a = addSystem(L"fx/sparks.xml");
    ParticleSystemNode* b = addSystem(L"fx/sparks.xml");
    ASSERT_NE(a->getEmitter(), nullptr);
    ASSERT_NE(b->getEmitter(), nullptr);
    // An emitter with a file of its own is cached under the path, not under the name stored inside
    // it.
    IContent* cached = Contents->findCached(ECT_PARTICLE_EMITTER, SContentKey(Contents.get(), L"fx/sparks.xml"));
    EXPECT_NE(a->getEmitter(), cached);
    EXPECT_NE(a->getEmitter(), b->getEmitter());
    EXPECT_EQ(a->getEmitterName(), stringw(L"fx/sparks.xml"));

    collect();
    // An update of zero length starts the clock, so the next one counts its full 300 ms: three
    // births at 10 per second.
    scheduler()->update(0);
    scheduler()->update(300);
    EXPECT_EQ(a->getParticles().size(), 3u);
    EXPECT_EQ(b->getParticles().size(), 3u);
    // One node going stops nothing of the other's.
    Scene->removeChild(a);
    scheduler()->update(300);
    // Another 300 ms bring three more. At a lifetime of 5000 ms none of the first three has
    // expired.
    EXPECT_EQ(b->getParticles().size(), 6u);
    EXPECT_EQ(b->getEmitter()->getScheduler(), scheduler());

    // Even where the cache would hand out its own instance, a node gets a
    // copy of it.
    ASSERT_NE(cached, nullptr);
    // Marks the cached emitter as shared, so a node that used the cache's answer directly would
    // tick the template.
    cached->setContentFlags(ECF_SHARED);
    // With the folder pushed, the short name leads to the same cached file. It is popped right
    // after, since lookups by full path follow.
    Contents->pushFolder(L"fx/");
    ParticleSystemNode* c = addSystem(L"sparks.xml");
    Contents->popFolder();
    ASSERT_NE(c->getEmitter(), nullptr);
    EXPECT_NE(c->getEmitter(), cached);
    EXPECT_EQ(static_cast<BaseEmitter*>(c->getEmitter())->getName(), core::stringc("sparks"));
    EXPECT_EQ(static_cast<BaseEmitter*>(dynamic_cast<BaseEmitter*>(cached))->Particles, nullptr);
}

TEST_F(ParticleSystemTest, NothingRunsUntilTheFirstCollectionWhileVisible) {
    loadCollection(emitterXml("Smoke", "10;10", "2000;2000"));
    ParticleSystemNode* node = addSystem(L"Smoke");
    // Asks for 200 ms of particles in advance; they are owed until the first collection that sees
    // the node visible.
    node->setPregenTime(200);
    EXPECT_EQ(node->getScheduler(), nullptr);
    EXPECT_EQ(node->getEmitter()->getScheduler(), nullptr);

    node->setVisible(false);
    collect();
    EXPECT_EQ(node->getScheduler(), nullptr);
    EXPECT_EQ(node->getPendingPregenTime(), 200) << "a hidden node never pre-generates";

    node->setVisible(true);
    RenderList list = collect();
    EXPECT_EQ(node->getScheduler(), scheduler());
    EXPECT_EQ(node->getEmitter()->getScheduler(), scheduler());
    EXPECT_EQ(node->getParticles().size(), 2u) << "one pre-generation step of 200 ms";
    // The debt is cleared once it is run, so later collections add nothing.
    EXPECT_EQ(node->getPendingPregenTime(), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].node, node);
    EXPECT_EQ(list[0].texture, nullptr);

    // Leaving the scene stops both.
    refptr<ParticleSystemNode> keep(node);
    // The refptr above takes over a reference without adding one, so this grab supplies it.
    // Without it, removing the child would destroy the node before the checks.
    node->grab();
    Scene->removeChild(node);
    EXPECT_EQ(node->getScheduler(), nullptr);
    EXPECT_EQ(node->getEmitter()->getScheduler(), nullptr);
}

TEST_F(ParticleSystemTest, PreGenerationRunsWholeStepsOnce) {
    loadCollection(emitterXml("Smoke", "10;10", "2000;2000"));
    ParticleSystemNode* node = addSystem(L"Smoke");
    // Not a multiple of the 200 ms step: 450 is rounded up to three steps, 600 ms in all.
    node->setPregenTime(450);
    collect();
    const ParticleArray& particles = node->getParticles();
    ASSERT_EQ(particles.size(), 6u) << "three steps of 200 ms, two particles each";
    std::vector<u32> ages;
    for (const SParticle& p : particles)
        ages.push_back(p.age);
    std::sort(ages.begin(), ages.end());
    // Each step gives birth first and ages afterwards, so even the last pair is 200 ms old and the
    // first pair 600.
    EXPECT_EQ(ages, (std::vector<u32>{200, 200, 400, 400, 600, 600}));
    collect();
    EXPECT_EQ(particles.size(), 6u) << "spent";

    refptr<CProperties> saved(new CProperties());
    node->writeProperties(*saved);
    // The configured time is what gets saved, although the pending time has been used up by now.
    EXPECT_EQ(saved->get("PregenTime")->toString(), core::stringc("450"));
}

// Removal does not keep the order: the last particle moves into the free slot, and that slot has
// to be handled again in the same pass.
TEST_F(ParticleSystemTest, AnExpiredParticleGivesItsSlotToTheLast) {
    loadCollection(emitterXml("Smoke", "1000;1000", "100;100", "<vector2d Name=\"VelocityXRange\" Value=\"10;10\"/>"));
    ParticleSystemNode* node = addSystem(L"Smoke");
    PointEmitter* emitter = emitterOf(node);
    emitter->emit(1);
    // The new range counts from the next birth on, so the first particle lives 100 ms and the
    // second 1000.
    emitter->setLifeTimeRange(vector2df(1000.f, 1000.f));
    emitter->emit(1);
    const ParticleArray& particles = node->getParticles();
    ASSERT_EQ(particles.size(), 2u);

    EXPECT_TRUE(node->updateParticles(60));
    ASSERT_EQ(particles.size(), 2u);
    // 60 + 40 brings the age to exactly 100: a particle expires when it reaches its lifetime, not
    // when it has passed it.
    EXPECT_TRUE(node->updateParticles(40));
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0].lifetime, 1000u);
    EXPECT_EQ(particles[0].age, 100u) << "moved into the slot and updated in the same tick";
    // 10 units per second over 100 ms. Had the moved particle missed this tick, x would be 0.6.
    EXPECT_FLOAT_EQ(particles[0].x, 1.f);
    // The two triangles of the one particle left are drawn, while vertices for two remain in the
    // buffer. The primitive count is what limits the drawing.
    EXPECT_EQ(node->getMeshBuffer()->getPrimitiveCount(), 2u);
    EXPECT_EQ(node->getMeshBuffer()->getVertexCount(), 8u) << "the arrays never shrink";

    // The survivor was 100 ms old, so 900 more end its life on the exact limit again.
    EXPECT_TRUE(node->updateParticles(900));
    EXPECT_TRUE(particles.empty());
    EXPECT_FALSE(node->updateParticles(10)) << "nothing left: the scheduler may let go";
}

TEST_F(ParticleSystemTest, AListOfColoursIsBlendedOverTheLife) {
    loadCollection(emitterXml(
        "Fade", "1000;1000", "1000;1000", "<string Name=\"ColorsRange\" Value=\"ffff0000;ff0000ff;000000ff\"/>"));
    ParticleSystemNode* node = addSystem(L"Fade");
    emitterOf(node)->emit(1);
    struct Case {
        // Added to the age, not set: the three rows look at 250, 500 and 750 ms of a life of 1000.
        u32 tick;
        u32 vertexColor;
    };
    // A quarter of the life in: halfway between the first two colours; three
    // quarters: halfway between the last two.
    for (const Case& c : {Case{250, 0xFF7F007Fu}, Case{250, 0xFF0000FFu}, Case{250, 0x7F0000FFu}}) {
        // Three colours make two stretches of 500 ms. Halfway, 255 * 0.5 = 127.5 is cut to 7F, and
        // at 500 ms the second colour stands alone.
        ASSERT_TRUE(node->updateParticles(c.tick));
        const SVertex2D* vertices = static_cast<const SVertex2D*>(node->getMeshBuffer()->getVertices());
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(vertices[i].color.value, c.vertexColor) << "after " << c.tick;
    }
}

// A list needs two colours before it is blended. With one, the white in it is ignored and the
// colour runs from ColorStart to ColorEnd.
TEST_F(ParticleSystemTest, OneColourOrNoneGoesFromStartToEndAndTheTintScalesIt) {
    loadCollection(
        emitterXml("Fade",
                   "1000;1000",
                   "1000;1000",
                   "<string Name=\"ColorsRange\" Value=\"ffffffff\"/>"
                   "<color Name=\"ColorStart\" Value=\"ff000000\"/><color Name=\"ColorEnd\" Value=\"00fe0000\"/>"));
    ParticleSystemNode* node = addSystem(L"Fade");
    // White at half alpha, so just the alpha of the vertices is changed by the tint.
    node->setTintColor(core::color(0x80FFFFFFu));
    collect(); // the absolute colour
    emitterOf(node)->emit(1);
    ASSERT_TRUE(node->updateParticles(500));
    const SParticle& p = node->getParticles()[0];
    EXPECT_NEAR(p.red, 0.5f * 254.f / 255.f, 1e-5f);
    EXPECT_NEAR(p.alpha, 0.5f, 1e-5f);
    const auto* vertices = static_cast<const SVertex2D*>(node->getMeshBuffer()->getVertices());
    // Halfway from 0 to 254 is 127. The particle's alpha is 127 too, and the tint scales it to 128
    // * 127 / 255 = 63 in whole numbers.
    EXPECT_EQ(vertices[0].color.getRed(), 127u);
    EXPECT_EQ(vertices[0].color.getAlpha(), (0x80u * 127u) / 255u);
}

// The angle of a quad is truncated, not rounded: 45.9 turns by 45 degrees, and -30.5 becomes -30,
// which wraps to 330. The velocity's angle, by contrast, goes to the nearest degree.
TEST_F(ParticleSystemTest, QuadsTurnByWholeDegrees) {
    struct Case {
        const char* angle;
        u32 degreesUsed;
    };
    for (const Case& c : {Case{"45.9;45.9", 45}, Case{"-30.5;-30.5", 330}, Case{"0;0", 0}}) {
        // The angle is part of the name, so each row looks up its own emitter and not the one
        // cached for the row before.
        const std::string name = std::string("Turned") + c.angle;
        loadCollection(emitterXml(name.c_str(),
                                  "1000;1000",
                                  "1000;1000",
                                  std::string("<vector2d Name=\"AngleRange\" Value=\"") + c.angle + "\"/>"));
        ParticleSystemNode* node = addSystem(stringw(name.c_str()).c_str());
        ASSERT_NE(node->getEmitter(), nullptr) << name;
        emitterOf(node)->emit(1);
        ASSERT_TRUE(node->updateParticles(1));
        const auto* v = static_cast<const SVertex2D*>(node->getMeshBuffer()->getVertices());
        // The upper-left corner of a 16 x 8 quad around the origin.
        const f32 cosK = degrees::cosine(c.degreesUsed), sinK = degrees::sine(c.degreesUsed);
        // The unturned corner is (-8, -4), half of 16 x 8. Turned, x is -8 cos + 4 sin and y is -8
        // sin - 4 cos.
        EXPECT_NEAR(v[0].x, -8.f * cosK + 4.f * sinK, 1e-4f) << c.angle;
        EXPECT_NEAR(v[0].y, -8.f * sinK - 4.f * cosK, 1e-4f) << c.angle;
        // The opposite corner, (8, 4), so the signs are reversed.
        EXPECT_NEAR(v[2].x, 8.f * cosK - 4.f * sinK, 1e-4f) << c.angle;
        EXPECT_EQ(v[0].u, 0.f);
        EXPECT_EQ(v[2].u, 1.f);
        EXPECT_EQ(v[2].v, 1.f);
        Scene->removeChild(node);
    }
}

TEST_F(ParticleSystemTest, AGrowingParticleReachesItsBirthScaleThenFollowsItsRate) {
    loadCollection(emitterXml("Grow",
                              "1000;1000",
                              "1000;1000",
                              "<vector2d Name=\"StartScaleTimeRange\" Value=\"400;400\"/>"
                              "<vector2d Name=\"ScaleRange\" Value=\"2;0.8\"/>"));
    ParticleSystemNode* node = addSystem(L"Grow");
    emitterOf(node)->emit(1);
    // Refers into the node's array. It stays usable because nothing is born and nothing expires
    // during the six ticks.
    const SParticle& p = node->getParticles()[0];
    // Each tick shows the growth up to its start; once grown, the scale
    // moves from 2 towards 0.8 over the remaining 600 ms.
    for (f32 expected : {0.f, 0.5f, 1.f, 2.f, 1.8f, 1.6f}) {
        ASSERT_TRUE(node->updateParticles(100));
        // Growth is 2 * 0/400, 2 * 100/400 and 2 * 200/400. The fourth tick uses up the 400 ms and
        // shows the full 2, not 1.5. After that the rate is (0.8 - 2) / 0.6 s = -2 per second, or
        // -0.2 a tick.
        EXPECT_NEAR(p.scale, expected, 1e-5f);
    }
}

TEST_F(ParticleSystemTest, ADisabledSystemFreezesButIsStillDrawn) {
    loadCollection(emitterXml("Smoke", "10;10", "2000;2000", "<vector2d Name=\"VelocityXRange\" Value=\"10;10\"/>"));
    ParticleSystemNode* node = addSystem(L"Smoke");
    collect();
    // 100 ms at 10 per second: one particle, which has not been updated yet when the system is
    // disabled.
    emitterOf(node)->emit(100);
    node->setEnabled(false);
    EXPECT_EQ(node->getScheduler(), nullptr);
    EXPECT_EQ(collect().size(), 1u);
    EXPECT_EQ(node->getScheduler(), nullptr) << "collections do not restart a disabled node";
    scheduler()->update(0);
    scheduler()->update(500);
    // At 10 units per second the 500 ms would have moved it to 5, had the node still been ticking.
    EXPECT_EQ(node->getParticles()[0].x, 0.f);
    EXPECT_EQ(node->getParticles()[0].age, 0u);
    node->setEnabled(true);
    // Enabling attaches the node at once, without waiting for a collection.
    EXPECT_EQ(node->getScheduler(), scheduler());

    // Switches off the births alone, apart from the node's own switch, and like that one it is not
    // undone by a collection.
    node->setEmitterEnabled(false);
    EXPECT_EQ(node->getEmitter()->getScheduler(), nullptr);
    collect();
    EXPECT_EQ(node->getEmitter()->getScheduler(), nullptr);
    node->setEmitterEnabled(true);
    EXPECT_EQ(node->getEmitter()->getScheduler(), scheduler());
}

TEST_F(ParticleSystemTest, GlobalParticlesStayWhereTheyWereBorn) {
    loadCollection(emitterXml("Smoke", "1000;1000", "5000;5000"));
    ParticleSystemNode* local = addSystem(L"Smoke");
    ParticleSystemNode* global = addSystem(L"Smoke");
    global->setGlobal(true);
    for (ParticleSystemNode* node : {local, global}) {
        for (f32 x : {100.f, 200.f}) {
            // The order in this loop counts: set the position, collect so that the transform
            // follows, pass on the emission point, then emit.
            node->setPosition(core::vector3df(x, 50.f, 0.f));
            collect();
            node->setEmitterEnabled(true); // hands the emitter the emission point
            emitterOf(node)->emit(1);
        }
    }
    // In node space both are born at the origin; in scene space where the
    // node was at the time.
    EXPECT_EQ(local->getParticles()[0].x, 0.f);
    EXPECT_EQ(local->getParticles()[1].x, 0.f);
    EXPECT_EQ(global->getParticles()[0].x, 100.f);
    // The second birth happens at the new place and the first particle stays at 100, so moving the
    // node does not drag old particles along.
    EXPECT_EQ(global->getParticles()[1].x, 200.f);
    EXPECT_EQ(global->getParticles()[1].y, 50.f);
}

TEST_F(ParticleSystemTest, TheGlobalAncestorIsForgottenWhenItGoesOrTheNodeMoves) {
    loadCollection(emitterXml("Smoke", "1000;1000", "5000;5000"));
    // The test keeps its own reference to the layer next to the scene's, so it can decide below
    // when the layer dies.
    refptr<BaseNode> layer(new BaseNode(SContentKey(), Scene));
    layer->setName(SNameId("Layer"));
    layer->setPosition(core::vector3df(30.f, 0.f, 0.f));
    BaseNode* holder = new BaseNode(SContentKey(), layer.get());
    holder->releaseRef();
    ParticleSystemNode* node = addSystem(L"Smoke", holder);
    node->setGlobal(true);
    node->setGlobalParentName(SNameId("Layer"));
    // Under the layer at 30 the node stands at an absolute x of 35, and taking the layer's
    // transform off again leaves 5.
    node->setPosition(core::vector3df(5.f, 0.f, 0.f));
    collect();
    EXPECT_EQ(node->getGlobalParent(), layer.get());
    EXPECT_EQ(node->getEmissionPoint().x, 5.f) << "the absolute 35 in the layer's space";
    // Of two ancestors of the name, the nearer one.
    ParticleSystemNode* nested = addSystem(L"Smoke", holder);
    nested->setGlobalParentName(SNameId("Layer"));
    BaseNode* inner = new BaseNode(SContentKey(), holder);
    inner->releaseRef();
    inner->setName(SNameId("Layer"));
    // Held across the move, because the old parent has the sole reference and gives it up when the
    // node leaves.
    nested->grab();
    nested->setParent(inner);
    nested->releaseRef();
    // The search goes upwards from the node and stops at the first match, so the inner node hides
    // the layer above it.
    EXPECT_EQ(nested->getGlobalParent(), inner);

    // Moved under a parent outside the layer: the layer is no ancestor now.
    node->grab();
    node->setParent(Scene);
    node->releaseRef();
    node->setPosition(core::vector3df(5.f, 0.f, 0.f)); // a new parent does not mark the transform
    collect();
    EXPECT_EQ(node->getGlobalParent(), nullptr);
    // With no ancestor of that name, the point is in scene space; directly under the scene at x =
    // 5 that is 5.
    EXPECT_EQ(node->getEmissionPoint().x, 5.f);

    // Back inside, then the layer dies with the node moved out first.
    node->grab();
    node->setParent(holder);
    node->releaseRef();
    // The new parent alone brings the ancestor back, with no collection in between.
    EXPECT_EQ(node->getGlobalParent(), layer.get());
    node->grab();
    node->setParent(Scene);
    // The node is already outside, so it must have forgotten the layer when it moved; the layer's
    // end can no longer reach it through the tree.
    Scene->removeChild(layer.get());
    layer = nullptr; // the holder goes with it
    node->releaseRef();
    EXPECT_EQ(node->getGlobalParent(), nullptr);
    test::CMemoryVideoDriver driver;
    // Drawing uses the global ancestor's transform when there is one, so a pointer left over from
    // the dead layer would be read here.
    node->render(&driver); // the identity, nothing dangling
}

// Notes the world transform each mesh buffer is drawn with.
class WorldRecordingDriver : public test::CMemoryVideoDriver {
public:
    // Remembers the latest world matrix and passes every call on, so the driver underneath behaves
    // as usual.
    void setTransform(TransformState state, const core::matrix4& matrix) override {
        if (state == TransformState::World)
            world = matrix;
        test::CMemoryVideoDriver::setTransform(state, matrix);
    }
    void drawMeshBuffer(const IMeshBuffer* buffer) override {
        // Has to be noted at the time of the draw: the node sets the world transform back
        // afterwards, and reading it after render would give the identity.
        worlds.push_back(world);
        test::CMemoryVideoDriver::drawMeshBuffer(buffer);
    }
    core::matrix4 world;
    std::vector<core::matrix4> worlds;
};

TEST_F(ParticleSystemTest, DrawsAfterTheBatchWithOneCall) {
    loadCollection(emitterXml("Smoke", "1000;1000", "5000;5000"));
    ParticleSystemNode* node = addSystem(L"Smoke");
    node->setPosition(core::vector3df(10.f, 20.f, 7.f));
    node->setAdditiveBlending(true);
    collect();
    // Three particles, and so six triangles in the draw checked below.
    emitterOf(node)->emit(3);
    node->updateParticles(1);

    // One entry at the node's depth; two triangles over four corners per
    // particle, the frame's left edge on the first and the last corner.
    const RenderList items = collect();
    ASSERT_EQ(items.size(), 1u);
    // Element 14 of the matrix is the translation in z; 12 and 13, used further down, are x and y.
    EXPECT_EQ(items[0].z, node->getAbsoluteTransform()[14]);
    EXPECT_EQ(items[0].z, 7.f);
    const CMeshBuffer2D* mesh = node->getMeshBuffer();
    ASSERT_GE(mesh->getIndexArray().size(), 12u);
    const std::vector<u16> firstTwo(mesh->getIndexArray().begin(), mesh->getIndexArray().begin() + 12);
    // Both triangles of a quad start at its first corner, and the second particle repeats the
    // pattern with 4 added.
    EXPECT_EQ(firstTwo, (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const core::rectf& uv = Frame->getUVRect();
    const SVertex2D* corners = static_cast<const SVertex2D*>(mesh->getVertices());
    // The corners run upper left, upper right, lower right, lower left.
    const f32 us[4] = {uv.x1, uv.x2, uv.x2, uv.x1};
    const f32 vs[4] = {uv.y1, uv.y1, uv.y2, uv.y2};
    for (u32 corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(corners[corner].u, us[corner]) << corner;
        EXPECT_FLOAT_EQ(corners[corner].v, vs[corner]) << corner;
    }

    // The node's own transform draws the particles, flat: its depth is the
    // render list's business.
    refptr<WorldRecordingDriver> flat(new WorldRecordingDriver());
    node->render(flat.get());
    ASSERT_EQ(flat->worlds.size(), 1u);
    EXPECT_EQ(flat->worlds[0][12], 10.f);
    EXPECT_EQ(flat->worlds[0][13], 20.f);
    EXPECT_EQ(flat->worlds[0][14], 0.f);

    refptr<test::CMemoryVideoDriver> driver(new test::CMemoryVideoDriver());
    driver->setRecordingDraws(true);
    SVideoMaterial other;
    SQuadBatchEntry queued;
    queued.material = &other;
    // Leaves a quad waiting in the batch. The node draws outside the batch, so it has to flush it
    // first, or the earlier quad would end up on top of the particles.
    driver->getQuadBatch()->addQuadVertices(&queued);
    node->render(driver.get());

    const auto& draws = driver->getRecordedDraws();
    ASSERT_EQ(draws.size(), 2u) << "the queued quad first, then the particles";
    EXPECT_EQ(draws[1].primitiveCount, 6u);
    EXPECT_EQ(draws[1].material.materialType, s32(EMT_SPRITE_COLOR_MODULATE));
    EXPECT_TRUE(draws[1].material.additiveBlending);
    EXPECT_FALSE(draws[1].material.zWriteEnable);
    EXPECT_EQ(draws[1].material.textureLayers[0].texture, Frame->getImageTexture()->getTexture());
    EXPECT_EQ(driver->getTransform(TransformState::World), core::matrix4()) << "set back to the identity";

    // A new driver rebuilds the image texture; the next draw uses the new
    // texture, not the one that went with the old driver.
    refptr<ImageTextureResource> rebuilt = test::makeImageTexture(16, 8);
    // The frame and its image resource stay the same and just the texture inside is exchanged, so
    // a pointer the node kept from the first draw would be out of date.
    Frame->getImageTexture()->setTexture(rebuilt->getTexture());
    // Empties the record, so index 0 below is the new draw.
    driver->clearRecordedDraws();
    node->render(driver.get());
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    EXPECT_EQ(driver->getRecordedDraws()[0].material.textureLayers[0].texture, rebuilt->getTexture());
}

TEST_F(ParticleSystemTest, PropertiesSaveWhatDiffersAndReadBack) {
    loadCollection(emitterXml("Smoke", "10;10", "2000;2000"));
    ParticleSystemNode* fresh = addSystem(nullptr, nullptr, false);
    refptr<CProperties> none(new CProperties(Contents.get()));
    fresh->writeProperties(*none);
    EXPECT_EQ(none->getCount(), 0u) << "no emitter: no EmitterName";

    // Each property of the system is moved off its default here, since values equal to the default
    // are not written.
    ParticleSystemNode* node = addSystem(L"Smoke");
    node->setAdditiveBlending(true);
    node->setEnabled(false);
    node->setEmitterEnabled(false);
    node->setPregenTime(300);
    node->setGlobal(true);
    node->setGlobalParentName(SNameId("Layer"));
    refptr<CProperties> saved(new CProperties(Contents.get()));
    node->writeProperties(*saved);
    // The texture is stored as ParticleTexture, while its row in the property table further down
    // is called AtlasTexture. Both names and the order are checked.
    EXPECT_EQ(test::entryNames(*saved),
              (std::vector<std::string>{"EmitterName",
                                        "ParticleTexture",
                                        "AdditiveBlending",
                                        "Enabled",
                                        "EmitterEnabled",
                                        "PregenTime",
                                        "Global",
                                        "GlobalParentName"}));
    EXPECT_EQ(saved->get("EmitterName")->toStringW(), stringw(L"Smoke"));
    EXPECT_EQ(saved->get("ParticleTexture")->toStringW(), stringw(L"spark.png"));

    ParticleSystemNode* loaded = addSystem(nullptr, nullptr, false);
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getAtlasTexture(), Frame.get());
    EXPECT_TRUE(loaded->isAdditiveBlending());
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_FALSE(loaded->isEmitterEnabled());
    // Reading the time also makes it pending, so a loaded system generates in advance at its first
    // visible collection.
    EXPECT_EQ(loaded->getPendingPregenTime(), 300);
    EXPECT_TRUE(loaded->isGlobal());
    EXPECT_EQ(loaded->getGlobalParentName(), SNameId("Layer"));
    ASSERT_NE(loaded->getEmitter(), nullptr);
    EXPECT_EQ(loaded->getEmitterName(), stringw(L"Smoke"));

    const std::vector<std::string> rows = test::rowNames(*node);
    // Rows of the base classes come first, so the last eight are those the particle system adds.
    const std::vector<std::string> own(rows.end() - 8, rows.end());
    EXPECT_EQ(own,
              (std::vector<std::string>{"EmitterName",
                                        "AtlasTexture",
                                        "AdditiveBlending",
                                        "Enabled",
                                        "EmitterEnabled",
                                        "PregenTime",
                                        "Global",
                                        "GlobalParentName"}));
    // The integer is turned into text and looked up as a name. True says the row exists, even
    // though no emitter was found and the old one is gone.
    EXPECT_TRUE(node->setPropertyByName("EmitterName", refptr<IPropertyData>(new CPropertyDataInt(5))));
    EXPECT_EQ(node->getEmitter(), nullptr) << "the text \"5\" names nothing";
}

TEST_F(ParticleSystemTest, AClonedSystemHasItsOwnEmitterAndNoParticles) {
    loadCollection(
        emitterXml("Smoke", "10;10", "2000;2000", "<string Name=\"ColorsRange\" Value=\"ff00ff00;ff0000ff\"/>"));
    ParticleSystemNode* node = addSystem(L"Smoke");
    node->setPregenTime(200);
    node->setGlobal(true);
    // Uses up the 200 ms of the original: two particles at 10 per second, with nothing pending
    // afterwards.
    collect();
    ASSERT_EQ(node->getParticles().size(), 2u);

    auto* copy = nodeCast<ParticleSystemNode>(node->cloneNode(Scene));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getEmitter(), nullptr);
    EXPECT_NE(copy->getEmitter(), node->getEmitter());
    // Bound to the copy's own array; a pointer taken over from the original would put the births
    // into the wrong node.
    EXPECT_EQ(copy->getEmitter()->Particles, &copy->getParticles());
    EXPECT_TRUE(copy->getParticles().empty());
    // The copy owes the full configured time again, not the original's remainder of zero.
    EXPECT_EQ(copy->getPendingPregenTime(), 200);
    EXPECT_TRUE(copy->isGlobal());
    EXPECT_EQ(copy->getAtlasTexture(), Frame.get());
    EXPECT_EQ(copy->getEmitterName(), stringw(L"Smoke"));
    collect();
    // The copy's first collection pays that time off and gives it two particles of its own.
    EXPECT_EQ(copy->getParticles().size(), 2u);
}

} // namespace
} // namespace qen
