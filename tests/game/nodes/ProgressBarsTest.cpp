/*
 * Checks four progress bars that turn one value into shapes: a pie built as a triangle fan, two
 * sprites meeting at a moving border, a sign that shrinks near the ends of its path, and a row of
 * checkpoints placed by weights. A test sets bounds and children, calls onLoaded where a bar looks
 * up named children, sets the value and reads the resulting geometry; the pie also gets
 * updateDirty before it is built. Checkpoint sounds go through the device's sound manager into one
 * journal shared by the whole process, so a test that counts entries clears it first.
 */
#include "game/nodes/GEllipseProgressBarNode.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/nodes/GProgressBarWithSignNode.h"
#include "game/nodes/GTwoSpritesProgressBarNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/properties/CProperties.h"
#include "device/CQENDevice.h"
#include "game/app/GameNameConstants.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include "engine/audio/AudioFixtures.h"
#include "game/nodes/GameNodesTestSupport.h"
#include "support/AtlasFrames.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qen;

namespace {

using core::refptr;
using core::vector2df;

constexpr f32 kNear = 1e-3f;
constexpr f64 kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// --- The pie ---------------------------------------------------------------------

refptr<GEllipseProgressBarNode> pieAt(f32 value, const core::vector3df& bounds = core::vector3df(100.f, 100.f, 0.f)) {
    // The vertices are not built here: a caller runs buildPie, or render does it. updateDirty
    // brings the transform and colour they start from up to date.
    refptr<GEllipseProgressBarNode> pie(new GEllipseProgressBarNode());
    pie->setBounds(bounds);
    pie->setValue(value);
    pie->updateDirty();
    return pie;
}

// The rim angles of the fan in whole degrees, read back from its vertices.
std::vector<int> rimAngles(const GEllipseProgressBarNode& pie) {
    // Reading the angles back is exact only for bounds of equal width and height; on a flatter
    // ellipse the direction to a vertex differs from its angle.
    const core::array<SVertex2D>& vertices = pie.getVertices();
    std::vector<int> angles;
    for (u32 i = 1; i < vertices.size(); ++i) {
        const f64 dx = vertices[i].x - vertices[0].x;
        // Screen y grows downwards, so this difference is positive for a vertex above the centre.
        // With dx first in atan2, 0 is twelve o'clock and angles grow clockwise: a vertex straight
        // to the right gives atan2(50, 0), which is 90.
        const f64 dy = vertices[0].y - vertices[i].y;
        int degrees = static_cast<int>(std::lround(std::atan2(dx, dy) / kRadiansPerDegree));
        // atan2 gives -180 to 180; -90, nine o'clock, becomes 270, and a closing vertex at 360
        // reads as 0.
        angles.push_back((degrees + 360) % 360);
    }
    return angles;
}

// --- Checkpoints -----------------------------------------------------------------

// A checkpoint template that notes the states it is asked to play.
class RecordingCheckpoint : public BaseNode {
public:
    using BaseNode::BaseNode;
    // The bar clones its template for every checkpoint, so the clones must be of this class too;
    // nodeOf casts to it unchecked.
    QEN_NODE_CLONE(RecordingCheckpoint)
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        played.push_back(stateId.getName().c_str());
        BaseNode::setState(stateId, fallback, depth);
    }
    std::vector<std::string> played;
};

std::vector<std::string>& cueJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// The "AlmostEnd" cue of a scripted sound in the device's sound manager.
void registerAlmostEnd() {
    CSoundManager* sounds = getDevice()->SoundManager.get();
    ASSERT_NE(sounds, nullptr);
    const u32 id = GameNameConstants::AlmostEnd.getId();
    // An earlier test may have registered the cue already; that one then goes on serving, since it
    // writes to the same journal.
    if (sounds->findTemplate(id))
        return;
    refptr<CSoundCue> cue(new CSoundCue(id));
    cue->addSound(refptr<test::CScriptedSound>(new test::CScriptedSound("AlmostEnd", &cueJournal())).get());
    ASSERT_TRUE(sounds->registerCue(cue.get()));
}

size_t journalCount(const std::string& entry) {
    return static_cast<size_t>(std::count(cueJournal().begin(), cueJournal().end(), entry));
}

// A 400 wide bar whose "Checkpoint" template at y 7 has a "Text", a
// "Time" and a 10 wide "WithoutTime" child.
refptr<GProgressBarWithCheckpointsNode> checkpointBar() {
    refptr<GProgressBarWithCheckpointsNode> bar(new GProgressBarWithCheckpointsNode());
    bar->setBounds(core::vector3df(400.f, 20.f, 0.f));
    auto* templ = test::addNamed<RecordingCheckpoint>(bar.get(), "Checkpoint");
    templ->setPosition(core::vector3df(0.f, 7.f, 0.f));
    templ->setPivotPoint(vector2df(4.f, 0.f));
    test::addNamed<TextNode>(templ, "Text");
    test::addNamed<TextNode>(templ, "Time")->setVisible(false);
    test::addNamed(templ, "WithoutTime")->setBounds(core::vector3df(10.f, 3.f, 0.f));
    // Has to follow the children: the bar finds its template here and hides it, and
    // rebuildCheckpoints clones it later.
    bar->onLoaded();
    return bar;
}

// The index must be below the checkpoint count, because getCheckpoint gives null past the last
// one.
RecordingCheckpoint* nodeOf(const GProgressBarWithCheckpointsNode& bar, u32 index) {
    return static_cast<RecordingCheckpoint*>(bar.getCheckpoint(index)->node);
}

std::string textOf(BaseNode* node, const char* child) {
    const TextNode* text = nodeCast<TextNode>(node->findChildByName(SNameId(child), 1));
    return text ? std::string(core::stringc(text->getText()).c_str()) : "<none>";
}

} // namespace

TEST(EllipseProgressBar, AQuarterIsTheCentreEightRimStepsAndTheEnd) {
    refptr<GEllipseProgressBarNode> pie = pieAt(25.f);
    pie->buildPie();
    // The default is 32 steps of 11.25 degrees, each angle cut down to a whole degree: step 2 is
    // 22.5 and gives 22, step 7 is 78.75 and gives 78. The quarter ends at 90, the angle of step
    // 8.
    EXPECT_EQ(rimAngles(*pie), (std::vector<int>{0, 11, 22, 33, 45, 56, 67, 78, 90}));
    refptr<test::CRecordingDriver> driver(new test::CRecordingDriver());
    pie->render(driver.get());
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    const SRecordedDraw& fan = driver->getRecordedDraws()[0];
    EXPECT_EQ(fan.primitiveType, PrimitiveType::TriangleFan);
    EXPECT_EQ(fan.vertexCount, 10u);
    EXPECT_EQ(fan.primitiveCount, 8u);
    EXPECT_EQ(fan.material.materialType, EMT_TRANS_VERTEX_ALPHA);
    EXPECT_TRUE(driver->worlds.back().isIdentity());

    // Empty, nothing is drawn; full, the fan closes on its first rim vertex.
    driver->clearRecordedDraws();
    pie = pieAt(0.f);
    pie->render(driver.get());
    // The centre and the rim vertex at 0 degrees, too few for a triangle.
    EXPECT_EQ(pie->getVertices().size(), 2u);
    EXPECT_EQ(driver->getRecordedDraws().size(), 0u);
    pie = pieAt(100.f);
    pie->buildPie();
    const core::array<SVertex2D>& full = pie->getVertices();
    // The centre plus 33 rim vertices, steps 0 to 32; the one at 360 repeats the one at 0.
    ASSERT_EQ(full.size(), 34u);
    EXPECT_FLOAT_EQ(full[full.size() - 1].x, full[1].x);
    EXPECT_FLOAT_EQ(full[full.size() - 1].y, full[1].y);
}

TEST(EllipseProgressBar, ThePieIsTheEllipseInscribedInTheBoundsInScreenUnits) {
    refptr<GEllipseProgressBarNode> pie = pieAt(100.f, core::vector3df(100.f, 50.f, 0.f));
    pie->buildPie();
    const core::array<SVertex2D>& vertices = pie->getVertices();
    EXPECT_NEAR(vertices[0].x, 50.f, kNear);
    EXPECT_NEAR(vertices[0].y, 25.f, kNear);
    EXPECT_NEAR(vertices[1].x, 50.f, kNear) << "twelve o'clock";
    EXPECT_NEAR(vertices[1].y, 0.f, kNear);
    // With 32 steps, the ninth rim vertex is the one at 90 degrees.
    EXPECT_NEAR(vertices[9].x, 100.f, kNear);
    EXPECT_NEAR(vertices[9].y, 25.f, kNear);

    // Moved and scaled, the centre follows; the colour is tinted.
    refptr<BaseNode> parent(new BaseNode());
    parent->setTintColor(core::color(0x80FFFFFFu));
    auto* moved = new GEllipseProgressBarNode(SContentKey(), parent.get());
    moved->releaseRef();
    moved->setBounds(core::vector3df(100.f, 50.f, 0.f));
    moved->setPosition(core::vector3df(10.f, 20.f, 0.f));
    moved->setScale(core::vector3df(2.f, 1.f, 1.f));
    moved->setFillColor(core::color(0x80FF0000u));
    moved->setValue(50.f);
    // Updating the parent carries its tint and transform down to the pie, where buildPie then
    // finds them.
    parent->updateDirty();
    moved->buildPie();
    // x is 10 + 50 * 2, the half width scaled; y is 20 + 25 * 1.
    EXPECT_NEAR(moved->getVertices()[0].x, 110.f, kNear);
    EXPECT_NEAR(moved->getVertices()[0].y, 45.f, kNear);
    // Both alphas are 0x80: 128 * 128 / 255 is about 64, or 0x40. Red stays full because the
    // parent's tint is white.
    EXPECT_EQ(moved->getVertices()[0].color.value, 0x40FF0000u);
}

// Vertex counts of 0 or less divided the turn by zero or stepped backwards
// for ever; an empty range gave no angle at all.
TEST(EllipseProgressBar, RimStepsAreKeptInRangeAndAnEmptyRangeDrawsNoPie) {
    struct SCase {
        s32 count;
        size_t vertices; // at a full bar
    };
    // Counts are limited to 3 to 360 steps, and a full bar has the centre, one vertex a step and
    // the closing vertex: 3 + 2 = 5 and 360 + 2 = 362.
    const SCase cases[] = {{0, 5}, {-4, 5}, {3, 5}, {400, 362}, {360, 362}};
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.count);
        CProperties file;
        file.setInt("MaxVerticesCount", row.count);
        refptr<GEllipseProgressBarNode> pie = pieAt(100.f);
        test::LogRecorder log;
        pie->readProperties(file);
        EXPECT_EQ(log.count(core::ELL_WARNING, "MaxVerticesCount") > 0, row.count < 3 || row.count > 360);
        EXPECT_EQ(pie->getMaxVerticesCount(), row.count) << "kept as read";
        // The limit is applied while building; the stored count stays outside the range.
        pie->buildPie();
        EXPECT_EQ(pie->getVertices().size(), row.vertices);
    }

    CProperties empty;
    empty.setFloat("MinValue", 50.f);
    empty.setFloat("MaxValue", 50.f);
    empty.setFloat("Value", 50.f);
    refptr<GEllipseProgressBarNode> pie(new GEllipseProgressBarNode());
    pie->readProperties(empty);
    pie->updateDirty();
    refptr<test::CRecordingDriver> driver(new test::CRecordingDriver());
    pie->render(driver.get());
    // Only the centre: with no range there is no angle, so even the first rim vertex that an empty
    // bar has is absent.
    EXPECT_EQ(pie->getVertices().size(), 1u);
    EXPECT_EQ(driver->getRecordedDraws().size(), 0u);
    for (const SVertex2D& vertex : pie->getVertices())
        EXPECT_FALSE(std::isnan(vertex.x) || std::isnan(vertex.y));
}

TEST(EllipseProgressBar, WritesColourAndStepsOnlyWhenChanged) {
    refptr<GEllipseProgressBarNode> pie(new GEllipseProgressBarNode());
    CProperties plain;
    // Untouched values are left out, so a file without these keys stands for the defaults.
    pie->writeProperties(plain);
    EXPECT_LT(plain.indexOf("FillColor"), 0);
    EXPECT_LT(plain.indexOf("MaxVerticesCount"), 0);
    pie->setFillColor(core::color(0xFF00FF00u));
    pie->setMaxVerticesCount(12);
    CProperties out;
    pie->writeProperties(out);
    refptr<GEllipseProgressBarNode> back(new GEllipseProgressBarNode());
    back->readProperties(out);
    EXPECT_EQ(back->getFillColor().value, 0xFF00FF00u);
    EXPECT_EQ(back->getMaxVerticesCount(), 12);
    refptr<BaseNode> clone(pie->cloneNode());
    EXPECT_EQ(nodeCast<GEllipseProgressBarNode>(clone.get())->getMaxVerticesCount(), 12);
    EXPECT_EQ(test::rowNames(*pie).back(), "FillColor");
}

TEST(TwoSpritesProgressBar, TheBorderMovesWithTheValueAcrossTheSlidingArea) {
    struct SCase {
        const char* what;
        bool withArea;
        f32 value;
        f32 border;
    };
    // The border is the area's start plus the value's share of its width: 10 + 0.5 * 180 = 100.
    // Without an area the whole 200 counts. With one, a full bar stops at 190 and an empty one
    // already shows 10.
    const SCase cases[] = {
        {"half, no area", false, 50.f, 100.f},
        {"empty, area", true, 0.f, 10.f},
        {"full, area", true, 100.f, 190.f},
        {"half, area", true, 50.f, 100.f},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        refptr<GTwoSpritesProgressBarNode> bar(new GTwoSpritesProgressBarNode());
        bar->setBounds(core::vector3df(200.f, 20.f, 0.f));
        if (row.withArea) {
            BaseNode* area = test::addNamed(bar.get(), "SlidingArea");
            area->setPosition(core::vector3df(10.f, 0.f, 0.f));
            area->setBounds(core::vector3df(180.f, 20.f, 0.f));
        }
        // Comes after the area is added, as the bar looks up its named children here.
        bar->onLoaded();
        bar->setValue(row.value);
        const SpriteNode* full = bar->getFullSprite();
        const SpriteNode* rest = bar->getEmptySprite();
        EXPECT_FLOAT_EQ(full->getPosition().x, 0.f);
        EXPECT_FLOAT_EQ(full->getBounds().x, row.border);
        EXPECT_FLOAT_EQ(rest->getPosition().x, row.border);
        // The image pivot equals the sprite's position, so the two cancel: the picture stays in
        // place while the cropped sprite moves its left edge over it.
        EXPECT_FLOAT_EQ(rest->getImagePivotPoint().x, row.border);
        EXPECT_FLOAT_EQ(rest->getPosition().x + rest->getBounds().x, 200.f) << "the rest runs to the bar's end";
        EXPECT_EQ(full->getImageStretchX(), SpriteNode::EIS_CROPPED);
        EXPECT_EQ(full->getImageStretchY(), SpriteNode::EIS_FIT_BOUNDS);
    }
}

TEST(TwoSpritesProgressBar, AVerticalBarFillsFromTheBottom) {
    refptr<GTwoSpritesProgressBarNode> bar(new GTwoSpritesProgressBarNode());
    // Taller than wide, and nothing else tells the bar to run vertically.
    bar->setBounds(core::vector3df(20.f, 200.f, 0.f));
    bar->onLoaded();
    bar->setValue(25.f);
    const SpriteNode* full = bar->getFullSprite();
    const SpriteNode* rest = bar->getEmptySprite();
    // A quarter of 200 is 50, and y grows downwards, so the filled sprite begins at 200 - 50 =
    // 150. Its image pivot follows, which keeps the picture still.
    EXPECT_EQ(full->getPosition(), core::vector3df(0.f, 150.f, 0.f));
    EXPECT_EQ(full->getImagePivotPoint(), vector2df(0.f, 150.f));
    EXPECT_FLOAT_EQ(full->getBounds().y, 50.f);
    EXPECT_EQ(rest->getPosition(), core::vector3df(0.f, 0.f, 0.f));
    EXPECT_FLOAT_EQ(rest->getBounds().y, 150.f);
    EXPECT_EQ(full->getImageStretchX(), SpriteNode::EIS_FIT_BOUNDS);
    EXPECT_EQ(full->getImageStretchY(), SpriteNode::EIS_CROPPED);
}

TEST(TwoSpritesProgressBar, TheSpritesArePartsThatDrawButAreNeverSavedAsChildren) {
    refptr<AtlasTextureResource> empty = test::makeAtlasFrame(nullptr, L"empty.png", 200, 20);
    refptr<AtlasTextureResource> full = test::makeAtlasFrame(nullptr, L"full.png", 200, 20);
    refptr<GTwoSpritesProgressBarNode> bar(new GTwoSpritesProgressBarNode());
    bar->setBounds(core::vector3df(200.f, 20.f, 0.f));
    bar->setPropertyByName("AtlasTexture1", refptr<IPropertyData>(new CPropertyDataAtlasTexture(empty.get())));
    bar->setAtlasTexture2(full.get());
    bar->onLoaded();
    bar->setValue(30.f);
    // Parts have the bar as parent but are not on its child list, so whatever goes through the
    // children passes them by.
    EXPECT_TRUE(bar->getChildren().empty());
    EXPECT_EQ(bar->getFullSprite()->getParent(), bar.get());
    RenderList list;
    bar->collectRenderItems(list);
    EXPECT_EQ(list.size(), 2u);

    CProperties out;
    bar->writeProperties(out);
    refptr<GTwoSpritesProgressBarNode> back(new GTwoSpritesProgressBarNode());
    back->readProperties(out);
    EXPECT_EQ(back->getAtlasTexture1(), empty.get());
    EXPECT_EQ(back->getAtlasTexture2(), full.get());
    refptr<BaseNode> clone(bar->cloneNode());
    auto* copy = nodeCast<GTwoSpritesProgressBarNode>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAtlasTexture2(), full.get());
    EXPECT_TRUE(copy->getChildren().empty());

    refptr<GTwoSpritesProgressBarNode> bare(new GTwoSpritesProgressBarNode());
    CProperties nothing;
    bare->writeProperties(nothing);
    EXPECT_LT(nothing.indexOf("AtlasTexture1"), 0);
}

// A sign bar whose knob fills a 300 wide area; the sign's areas come from
// its template: sliding over 0..300, scaling over 50..250 (or to `scalingEnd`).
class SignBarTest : public ::testing::Test {
protected:
    void build(f32 scalingEnd = 250.f) {
        templates = refptr<TemplateCollectionNode>(new TemplateCollectionNode());
        BaseNode* look = test::addNamed(templates.get(), "SignBar");
        BaseNode* sliding = test::addNamed(look, "SlidingSignArea");
        sliding->setBounds(core::vector3df(300.f, 10.f, 0.f));
        BaseNode* scaling = test::addNamed(look, "ScalingSignArea");
        scaling->setPosition(core::vector3df(50.f, 0.f, 0.f));
        scaling->setBounds(core::vector3df(scalingEnd - 50.f, 10.f, 0.f));
        templates->onLoaded();
        manager = refptr<SceneManager>(new SceneManager());
        manager->setTemplateCollection(templates.get());

        bar = refptr<GProgressBarWithSignNode>(new GProgressBarWithSignNode(SContentKey(), nullptr, manager.get()));
        test::addNamed(bar.get(), "SlidingArea")->setBounds(core::vector3df(300.f, 20.f, 0.f));
        test::addNamed(bar.get(), "Knob")->setBounds(core::vector3df(0.f, 20.f, 0.f));
        sign = test::addNamed(bar.get(), "Sign");
        sign->setPosition(core::vector3df(0.f, 5.f, 2.f));
        sign->setBounds(core::vector3df(20.f, 10.f, 0.f));
        bar->setKnobType(ProgressBarNode::kFillingKnob);
        bar->onLoaded();
        // The sign's areas are looked up in the template, so the name is set after the manager has
        // its collection and the bar is loaded.
        bar->setTemplateName(SNameId("SignBar"));
    }

    refptr<TemplateCollectionNode> templates;
    refptr<SceneManager> manager;
    refptr<GProgressBarWithSignNode> bar;
    // Held by the bar, which has the only reference. It is null until build has run, so each test
    // calls that first.
    BaseNode* sign = nullptr;
};

TEST_F(SignBarTest, TheSignShrinksBetweenTheAreasEndsAndRidesOnTheKnob) {
    build();
    EXPECT_EQ(bar->getScalingStart(), 50.f);
    EXPECT_EQ(bar->getSlidingEnd(), 300.f);
    struct SCase {
        f32 knobEnd;
        f32 factor;
    };
    // The start span is 0 to 50, where 20 gives 20 / 50 = 0.4; the end span is 250 to 300, where
    // 275 gives (300 - 275) / 50 = 0.5. Between them the factor is 1, and outside the sliding area
    // it is 0.
    const SCase cases[] = {{25.f, 0.5f}, {20.f, 0.4f}, {150.f, 1.f}, {275.f, 0.5f}, {-10.f, 0.f}, {400.f, 0.f}};
    for (const SCase& row : cases)
        EXPECT_FLOAT_EQ(bar->signFactorAt(row.knobEnd), row.factor) << row.knobEnd;

    // A knob filling to 60 (a fifth): full size on the knob's end.
    bar->setValue(20.f);
    EXPECT_EQ(sign->getScale(), core::vector3df(1.f, 1.f, 1.f));
    EXPECT_EQ(sign->getPosition(), core::vector3df(60.f, 5.f, 2.f));
    // Filling to 30: 0.6 of the way into the start's span, the width full.
    bar->setValue(10.f);
    EXPECT_FLOAT_EQ(sign->getScale().x, 1.f);
    EXPECT_FLOAT_EQ(sign->getScale().y, 0.6f);
    // The sign shrinks about its middle: 0.4 of its height of 10 is free and half of that goes
    // above it, so y is 2 + 5 = 7.
    EXPECT_FLOAT_EQ(sign->getPosition().y, 0.4f * 10.f * 0.5f + 5.f);
    // Filling to 12: below half, the width shrinks as well.
    bar->setValue(4.f);
    EXPECT_FLOAT_EQ(sign->getScale().x, 0.24f);
    EXPECT_FLOAT_EQ(sign->getScale().y, 0.24f);
}

// Areas that end together left the end span without a length, and the sign
// vanished for every knob past its start.
TEST_F(SignBarTest, AreasEndingTogetherKeepTheSignWhole) {
    build(300.f);
    // There is no end span to shrink in, so 290 still lies in the full-size part.
    EXPECT_FLOAT_EQ(bar->signFactorAt(290.f), 1.f);
    EXPECT_FLOAT_EQ(bar->signFactorAt(25.f), 0.5f) << "the start still shrinks";
    bar->setValue(95.f);
    EXPECT_EQ(sign->getScale(), core::vector3df(1.f, 1.f, 1.f));
}

TEST(CheckpointsProgressBar, CheckpointsArePlacedByTheirWeightsAndNumbered) {
    refptr<GProgressBarWithCheckpointsNode> bar = checkpointBar();
    ASSERT_NE(bar->getCheckpointTemplate(), nullptr);
    EXPECT_FALSE(bar->getCheckpointTemplate()->isVisible());
    bar->rebuildCheckpoints();
    EXPECT_EQ(bar->getCheckpointCount(), 0u) << "no weights, no checkpoints";
    bar->getWeights().push_back(0.25f);
    bar->getWeights().push_back(0.25f);
    bar->getWeights().push_back(0.5f);
    bar->rebuildCheckpoints();
    ASSERT_EQ(bar->getCheckpointCount(), 3u);
    // Positions are running sums of the weights times 400: 0.25, 0.5 and 1. Each span is the
    // checkpoint's own weight times 400.
    const f32 xs[] = {100.f, 200.f, 400.f};
    const f32 spans[] = {100.f, 100.f, 200.f};
    for (u32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        RecordingCheckpoint* node = nodeOf(*bar, i);
        EXPECT_TRUE(node->isVisible());
        EXPECT_EQ(node->getPosition(), core::vector3df(xs[i], 7.f, 0.01f));
        EXPECT_EQ(textOf(node, "Text"), std::to_string(i + 1));
        const BaseNode* span = node->findChildByName(SNameId("WithoutTime"), 1);
        EXPECT_FLOAT_EQ(span->getBounds().x, spans[i]);
        // The span reaches back to the previous checkpoint. For the second one that is 100 - 200 +
        // 4 = -96, the 4 making up for the template's pivot.
        EXPECT_FLOAT_EQ(span->getPosition().x, (i == 0 ? 0.f : xs[i - 1]) - xs[i] + 4.f);
        EXPECT_EQ(node->played, (std::vector<std::string>{"WithTime"}));
        EXPECT_TRUE(node->isPartNode());
        EXPECT_EQ(node->getParent(), bar.get());
    }
    EXPECT_EQ(bar->getChildren().size(), 1u) << "only the template is a child";
    RenderList list;
    bar->collectRenderItems(list);

    bar->setCheckpointTime(1, 42);
    EXPECT_EQ(textOf(nodeOf(*bar, 1), "Time"), "42");
    EXPECT_TRUE(nodeOf(*bar, 1)->findChildByName(SNameId("Time"), 1)->isVisible());
    bar->setCheckpointWithoutTime(2, true);
    EXPECT_EQ(nodeOf(*bar, 2)->played.back(), "WithoutTime");
}

TEST(CheckpointsProgressBar, RebuildingToFewerDropsFromTheFrontAndKeepsTheRest) {
    refptr<GProgressBarWithCheckpointsNode> bar = checkpointBar();
    for (int i = 0; i < 5; ++i)
        bar->getWeights().push_back(0.2f);
    bar->rebuildCheckpoints();
    ASSERT_EQ(bar->getCheckpointCount(), 5u);
    // Watches do not hold the nodes: they turn null when a node goes, which a counted reference
    // would prevent.
    std::vector<NodeWatchPtr<BaseNode>> watched(5);
    for (u32 i = 0; i < 5; ++i)
        watched[i] = nodeOf(*bar, i);
    bar->flashCheckpoint(3);
    bar->getWeights().clear();
    for (f32 weight : {0.25f, 0.25f, 0.5f})
        bar->getWeights().push_back(weight);
    bar->rebuildCheckpoints();
    ASSERT_EQ(bar->getCheckpointCount(), 3u);
    EXPECT_EQ(watched[0].get(), nullptr) << "the first is gone";
    EXPECT_EQ(watched[4].get(), nullptr) << "the fifth is gone";
    // The survivors come as 3, 1, 2. That is what two removals give when each puts the last entry
    // in the first place: 0 1 2 3 4 becomes 4 1 2 3 and then 3 1 2.
    EXPECT_EQ(bar->getCheckpoint(0)->node, watched[3].get());
    EXPECT_EQ(bar->getCheckpoint(0)->state, GProgressBarWithCheckpointsNode::ECS_FLASHED) << "kept with its state";
    EXPECT_EQ(bar->getCheckpoint(1)->node, watched[1].get());
    EXPECT_EQ(bar->getCheckpoint(2)->node, watched[2].get());
    EXPECT_EQ(textOf(nodeOf(*bar, 0), "Text"), "1");
    EXPECT_EQ(bar->getCheckpoint(0)->node->getPosition().x, 100.f);
}

TEST(CheckpointsProgressBar, EachCheckpointFlashesOncePassesOnceAndIgnoresPausesWhenPassed) {
    registerAlmostEnd();
    refptr<GProgressBarWithCheckpointsNode> bar = checkpointBar();
    bar->getWeights().push_back(0.5f);
    bar->getWeights().push_back(0.5f);
    bar->rebuildCheckpoints();
    // Earlier tests may have left entries in the shared journal; the counts below are for this
    // test alone.
    cueJournal().clear();

    bar->flashCheckpoint(0);
    // The second call finds the checkpoint flashed already: neither the sound nor the state is
    // played again.
    bar->flashCheckpoint(0);
    EXPECT_EQ(journalCount("play AlmostEnd"), 1u);
    EXPECT_EQ(nodeOf(*bar, 0)->played, (std::vector<std::string>{"WithTime", "Flashed"}));

    bar->setCheckpointPaused(0, true);
    bar->setCheckpointPaused(0, true);
    EXPECT_TRUE(bar->isCheckpointPaused(0));
    // Passing plays "PauseOff" before "PassedOk" and stops the cue, while the pause flag itself
    // stays set.
    bar->passCheckpointOk(0);
    bar->passCheckpointOk(0);
    EXPECT_TRUE(bar->isCheckpointPassed(0));
    EXPECT_EQ(journalCount("stop AlmostEnd"), 1u);
    EXPECT_EQ(nodeOf(*bar, 0)->played,
              (std::vector<std::string>{"WithTime", "Flashed", "PauseOn", "PauseOff", "PassedOk"}));
    bar->setCheckpointPaused(0, false);
    EXPECT_TRUE(bar->isCheckpointPaused(0)) << "a passed checkpoint keeps its pause";

    bar->passCheckpointFail(1);
    EXPECT_EQ(bar->getCheckpoint(1)->state, GProgressBarWithCheckpointsNode::ECS_PASSED_FAIL);
    EXPECT_EQ(nodeOf(*bar, 1)->played.back(), "PassedFail");

    // Indices past the last do nothing.
    bar->flashCheckpoint(9);
    bar->passCheckpointOk(9);
    bar->setCheckpointPaused(9, true);
    EXPECT_FALSE(bar->isCheckpointPassed(9));
    EXPECT_FALSE(bar->isCheckpointPaused(9));
    EXPECT_EQ(bar->getCheckpoint(9), nullptr);
}

TEST(CheckpointsProgressBar, AFillingKnobShowsTheValueOnceThereAreWeights) {
    refptr<GProgressBarWithCheckpointsNode> bar = checkpointBar();
    test::addNamed(bar.get(), "SlidingArea")->setBounds(core::vector3df(400.f, 20.f, 0.f));
    BaseNode* knob = test::addNamed(bar.get(), "Knob");
    // Loaded a second time, as the area and the knob were added after checkpointBar had loaded the
    // bar.
    bar->onLoaded();
    bar->setKnobType(ProgressBarNode::kFillingKnob);
    bar->setValue(30.f);
    EXPECT_FLOAT_EQ(knob->getBounds().x, 100.f) << "no weights yet: untouched";
    // A weight in the list is enough; the checkpoints need not be rebuilt first.
    bar->getWeights().push_back(1.f);
    // The value is the same as before, so setValue has to lay out the knob even for an unchanged
    // one: 0.3 * 400 = 120.
    bar->setValue(30.f);
    EXPECT_FLOAT_EQ(knob->getBounds().x, 120.f);
}
