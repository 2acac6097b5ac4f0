/*
 * Checks two spline nodes built on the curve: one stores, saves and draws it, the other also moves
 * its children along it. Vertices come in as text through a property set and go back out rounded.
 * For motion, startMove() sets the delay and the start time; each tick() then uses up delay or
 * places the children for the current time and advances it. At the end the motion loops, or stops
 * with the state "MoveEnd". The helpers record drawing calls and state requests so that tests can
 * count them, and the last test makes the nodes by class name.
 */
#include "game/nodes/GSplineMovableNode.h"
#include "game/nodes/GSplineNode.h"
#include "game/nodes/GameNodeServices.h"

#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/threads/CScheduler.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneNode.h"

#include "engine/scene/NodeTestSupport.h"
#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

using core::vector2df;

// Copies the points into a std::vector, which can be compared as a whole with the expected lists.
std::vector<vector2df> verticesOf(const GSplineNode& node) {
    const core::array<vector2df>& points = node.getCurve().getPoints();
    return std::vector<vector2df>(points.begin(), points.end());
}

// Takes over the caller's reference to `value`: the set holds its own after set(), so a freshly
// made value can be passed straight in and must not be used afterwards.
core::refptr<CProperties> propertiesWith(const c8* name, IPropertyData* value) {
    core::refptr<CProperties> properties(new CProperties());
    properties->set(name, value);
    value->releaseRef();
    return properties;
}

// Goes through readProperties(), so the text takes the path of a loaded one. The temporary
// property set lives until that call has returned.
void readVertices(GSplineNode& node, const c8* text) {
    node.readProperties(*propertiesWith("Vertices", new CPropertyDataString(text)));
}

std::string writtenText(const GSplineNode& node, const c8* name) {
    CProperties out;
    node.writeProperties(out);
    // A property that was left out gives "<absent>", which keeps it apart from one written as an
    // empty text.
    const s32 index = out.indexOf(name);
    return index < 0 ? std::string("<absent>") : std::string(propertyValueToString(out.getValue(index)).c_str());
}

// Records the spline's own drawing calls on top of the recording driver.
class CLineRecordingDriver : public test::CRecordingDriver {
public:
    struct SLine {
        core::vector2di from;
        core::vector2di to;
        u32 color;
    };
    struct SPolygon {
        vector2df center;
        f32 radius;
        u32 color;
        s32 corners;
    };

    void drawLine2D(const core::vector2di& from, const core::vector2di& to, core::color color) override {
        lines.push_back({from, to, color.value});
    }
    void drawPolygon2D(const vector2df& center, f32 radius, core::color color, s32 corners) override {
        polygons.push_back({center, radius, color.value, corners});
    }

    std::vector<SLine> lines;
    std::vector<SPolygon> polygons;
};

// A movable spline that notes the states it asks its children to play.
class RecordingMovableSpline : public GSplineMovableNode {
public:
    // Notes the request as name@depth, such as "MoveEnd@1", and then hands it on unchanged, so the
    // node still behaves as it does without the recording.
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        requested.push_back(std::string(stateId.getName().c_str()) + "@" + std::to_string(depth));
        GSplineMovableNode::setState(stateId, fallback, depth);
    }

    size_t count(const std::string& request) const {
        size_t found = 0;
        for (const std::string& entry : requested)
            found += entry == request ? 1 : 0;
        return found;
    }

    std::vector<std::string> requested;
};

// A movable spline with two children, named "a" and "b".
struct SMovableFixture {
    // Both children belong to `spline`; first and second are plain pointers and stay valid only
    // while it keeps them.
    SMovableFixture() : spline(new RecordingMovableSpline()) {
        first = test::addNode(spline.get(), "a");
        second = test::addNode(spline.get(), "b");
    }

    // How often the node played the state on its children (depth 1).
    size_t stateOffers(const char* state) const { return spline->count(std::string(state) + "@1"); }

    core::refptr<RecordingMovableSpline> spline;
    test::RecordingNode* first;
    test::RecordingNode* second;
};

// Leaves out z, so positions compare directly with the curve's 2D points.
vector2df positionOf(const BaseNode* node) { return {node->getPosition().x, node->getPosition().y}; }

} // namespace

// --- The "Vertices" text -------------------------------------------------------------

TEST(SplineNode, VerticesTextsReadOneVertexPerPiece) {
    struct SCase {
        const c8* text;
        std::vector<vector2df> vertices;
    };
    // Commas split the text into pieces, and each piece gives one vertex from its first two
    // numbers; a missing number is 0. So "1;2;3,4" drops the 3 and becomes (1, 2) and (4, 0). An
    // empty text is still one empty piece, and gives a vertex at (0, 0).
    const SCase cases[] = {
        {"0;0,100;0,100;100", {{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}}},
        // A trailing comma ends with an empty piece: one more vertex (0, 0).
        {"0;0,100;0,", {{0.f, 0.f}, {100.f, 0.f}, {0.f, 0.f}}},
        {"", {{0.f, 0.f}}},
        {"10;20", {{10.f, 20.f}}},
        {"10 20", {{10.f, 20.f}}},
        {"(10:20)", {{10.f, 20.f}}},
        // A '.' cannot begin a number.
        {".5;1", {{5.f, 1.f}}},
        {"-3.5e1;7.25", {{-35.f, 7.25f}}},
        {"1;2;3,4", {{1.f, 2.f}, {4.f, 0.f}}},
        {"x,,y", {{0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}}},
        {"-;-", {{0.f, 0.f}}},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.text);
        core::refptr<GSplineNode> node(new GSplineNode());
        // The default loop is in place before reading, so a match also proves that reading
        // replaces the points instead of adding to them.
        node->resetVertices();
        readVertices(*node, row.text);
        EXPECT_EQ(verticesOf(*node), row.vertices);
    }
}

TEST(SplineNode, VerticesAreWrittenRoundedAndReadBackTheSame) {
    core::refptr<GSplineNode> node(new GSplineNode());
    node->getCurve().addPoint({0.5f, -0.5f});
    node->getCurve().addPoint({10.49f, 3.f});
    node->getCurve().addPoint({-0.7f, -0.2f});
    // Rounding is floor(v + 0.5): 0.5 gives 1, -0.5 gives 0 and -0.7 gives floor(-0.2) = -1.
    EXPECT_EQ(writtenText(*node, "Vertices"), "1;0,10;3,-1;0");

    // The vertex that came from the trailing comma is written out in full as "0;0", so the second
    // reading no longer depends on an empty piece.
    readVertices(*node, "0;0,100;0,");
    const std::string written = writtenText(*node, "Vertices");
    EXPECT_EQ(written, "0;0,100;0,0;0");
    core::refptr<GSplineNode> copy(new GSplineNode());
    readVertices(*copy, written.c_str());
    EXPECT_EQ(verticesOf(*copy), verticesOf(*node));

    core::refptr<GSplineNode> empty(new GSplineNode());
    // An empty spline has to write nothing, because an empty text would be read back as one vertex
    // at (0, 0).
    EXPECT_EQ(writtenText(*empty, "Vertices"), "<absent>");
}

// --- Properties and saving ------------------------------------------------------------

TEST(SplineNode, RoundingFactorIsStoredAsGivenAndClampedForTheCurve) {
    struct SCase {
        IPropertyData* value;
        f32 stored;
        f32 tension;
        const c8* written;
    };
    // The node keeps the factor as given while the curve clamps it to 1 to 10, so 40 is saved as
    // 40 but gives tension 1 / 10. 1.0000005 is close enough to the default of 1 to be left out.
    // The int 4 turns into 0, which counts as 1 for the curve but differs from the default and so
    // is written.
    const SCase cases[] = {
        {new CPropertyDataFloat(1.0000005f), 1.0000005f, 1.f, "<absent>"},
        {new CPropertyDataFloat(2.f), 2.f, 0.5f, "2"},
        {new CPropertyDataFloat(0.5f), 0.5f, 1.f, "0.5"},
        {new CPropertyDataFloat(40.f), 40.f, 0.1f, "40"},
        // A value of another class reads as 0.
        {new CPropertyDataInt(4), 0.f, 1.f, "0"},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.stored);
        core::refptr<GSplineNode> node(new GSplineNode());
        // This hands over the row's one reference, so a row's value can be read just this once.
        node->readProperties(*propertiesWith("RoundingFactor", row.value));
        EXPECT_FLOAT_EQ(node->getRoundingFactor(), row.stored);
        EXPECT_NEAR(node->getCurve().getTension(), row.tension, 1e-6f);
        EXPECT_EQ(writtenText(*node, "RoundingFactor"), row.written);
    }
}

TEST(SplineNode, FlagsAreWrittenOnlyAwayFromTheirDefaults) {
    core::refptr<GSplineNode> node(new GSplineNode());
    CProperties fresh;
    node->writeProperties(fresh);
    // An untouched node writes no properties, so one missing from saved data stands for its
    // default.
    EXPECT_EQ(fresh.getCount(), 0u);

    node->setPropertyByName("VisibleInGame", new CPropertyDataBool(true));
    node->setPropertyByName("ShowVertices", new CPropertyDataBool(true));
    node->setPropertyByName("AutoAdjust", new CPropertyDataBool(false));
    EXPECT_EQ(writtenText(*node, "VisibleInGame"), "true");
    EXPECT_EQ(writtenText(*node, "ShowVertices"), "true");
    EXPECT_EQ(writtenText(*node, "AutoAdjust"), "false");

    // The three flags now differ from those of a new node, so each check below fails if its flag
    // is not read.
    core::refptr<GSplineNode> loaded(new GSplineNode());
    CProperties saved;
    node->writeProperties(saved);
    loaded->readProperties(saved);
    EXPECT_TRUE(loaded->isVisibleInGame());
    EXPECT_TRUE(loaded->getShowVertices());
    EXPECT_FALSE(loaded->getAutoAdjust());
}

TEST(SplineNode, ResetVerticesLaysTheSameClosedLoopEveryTime) {
    core::refptr<GSplineNode> node(new GSplineNode());
    node->setRoundingFactor(3.f);
    // Setting true twice must still give 9 points, not 18, and a false afterwards must leave them
    // alone.
    for (int time = 0; time < 2; ++time)
        node->setPropertyByName("ResetVertices", new CPropertyDataBool(true));
    node->setPropertyByName("ResetVertices", new CPropertyDataBool(false));
    ASSERT_EQ(node->getCurve().getPointCount(), 9u);
    EXPECT_EQ(node->getCurve().getPoint(1), vector2df(19.f, 54.f));
    // The last point repeats the first, and that is what makes the loop count as closed.
    EXPECT_EQ(node->getCurve().getPoint(8), node->getCurve().getPoint(0));
    node->getCurve().computeTangents();
    EXPECT_TRUE(node->getCurve().isClosed());
    EXPECT_FLOAT_EQ(node->getRoundingFactor(), 3.f);

    for (const c8* name : {"ResetVertices", "AdjustToVertices"}) {
        SCOPED_TRACE(name);
        node->setPropertyByName(name, new CPropertyDataBool(true));
        // These two properties act when set to true and keep no value, so they read back as false.
        EXPECT_FALSE(propertyCast<CPropertyDataBool>(node->getPropertyByName(name).get())->value);
    }
}

TEST(SplineNode, CopiesCarryTheCurveAndTheFlags) {
    core::refptr<GSplineNode> node(new GSplineNode());
    readVertices(*node, "1;2,30;40,50;-60");
    node->setRoundingFactor(4.f);
    node->setVisibleInGame(true);
    core::refptr<BaseNode> copy(node->cloneNode());
    GSplineNode* spline = nodeCast<GSplineNode>(copy.get());
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(verticesOf(*spline), verticesOf(*node));
    EXPECT_FLOAT_EQ(spline->getRoundingFactor(), 4.f);
    // The factor has to reach the copy's curve and not just its node: 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(spline->getCurve().getTension(), 0.25f);
    EXPECT_TRUE(spline->isVisibleInGame());
}

// --- Drawing --------------------------------------------------------------------------

TEST(SplineNode, DrawsItsCurveInTheTintColourAndItsMarkersInTheVertexColour) {
    struct SCase {
        const c8* vertices; // null: none
        bool showVertices;
        size_t lines;
        size_t polygons;
    };
    // A line needs a segment, so a lone vertex draws none. With markers on, each vertex adds two
    // polygons: one vertex gives 2, three give 6.
    const SCase cases[] = {
        {nullptr, true, 0, 0},
        {"10;10", false, 0, 0},
        {"10;10", true, 0, 2},
        {"0;0,100;0,100;100", false, 45, 0},
        {"0;0,100;0,100;100", true, 45, 6},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.vertices ? row.vertices : "none");
        core::refptr<CLineRecordingDriver> driver(new CLineRecordingDriver());
        core::refptr<GSplineNode> node(new GSplineNode());
        if (row.vertices)
            readVertices(*node, row.vertices);
        node->setVisibleInGame(true);
        node->setShowVertices(row.showVertices);
        node->setTintColor(core::color(0xFF00FF00u));
        node->setPosition(core::vector3df(5.f, 7.f, 3.f));
        node->updateDirty();
        node->render(driver.get());

        ASSERT_EQ(driver->lines.size(), row.lines);
        ASSERT_EQ(driver->polygons.size(), row.polygons);
        if (row.lines > 0) {
            // Lines use the node's own coordinates and leave its position to the world transform,
            // so they run from (0, 0) to (100, 100) although the node stands at (5, 7).
            EXPECT_EQ(driver->lines.front().from, core::vector2di(0, 0));
            EXPECT_EQ(driver->lines.back().to, core::vector2di(100, 100));
            for (const CLineRecordingDriver::SLine& line : driver->lines)
                EXPECT_EQ(line.color, 0xFF00FF00u);
            // The curve is drawn in the node's space with z = 0, then the
            // world transform goes back to the identity.
            ASSERT_EQ(driver->worlds.size(), 2u);
            // Elements 12 to 14 of the matrix hold the translation in x, y and z.
            EXPECT_EQ(driver->worlds[0][12], 5.f);
            EXPECT_EQ(driver->worlds[0][13], 7.f);
            EXPECT_EQ(driver->worlds[0][14], 0.f);
            EXPECT_TRUE(driver->worlds[1].isIdentity());
            ASSERT_FALSE(driver->materials.empty());
            EXPECT_EQ(driver->materials.back().materialType, EMT_TRANS_VERTEX_ALPHA);
            EXPECT_FALSE(driver->materials.back().zWriteEnable);
        }
        for (size_t i = 0; i < driver->polygons.size(); ++i) {
            const CLineRecordingDriver::SPolygon& polygon = driver->polygons[i];
            EXPECT_EQ(polygon.color, 0xFFFFFF00u);
            EXPECT_EQ(polygon.corners, 10);
            // The two polygons of a vertex come in a fixed order, radius 3 and then 5, so even
            // indexes are the smaller ones.
            EXPECT_EQ(polygon.radius, i % 2 == 0 ? 3.f : 5.f);
        }
        if (row.polygons > 0) {
            // Markers, unlike lines, have the node's position added to the vertex: (0, 0) lands at
            // (5, 7) and (10, 10) at (15, 17).
            const f32 first = row.lines > 0 ? 0.f : 10.f;
            EXPECT_EQ(driver->polygons.front().center, vector2df(5.f + first, 7.f + first));
        }
    }
}

TEST(SplineNode, HiddenOrNotVisibleInGameDrawsNothing) {
    // The first pass is visible but not shown in the game, the second is shown in the game but
    // hidden, so either switch alone has to stop the drawing.
    for (int hidden = 0; hidden < 2; ++hidden) {
        core::refptr<CLineRecordingDriver> driver(new CLineRecordingDriver());
        core::refptr<GSplineNode> node(new GSplineNode());
        readVertices(*node, "0;0,100;0");
        node->setShowVertices(true);
        node->setVisibleInGame(hidden == 0 ? false : true);
        node->setVisible(hidden == 0);
        node->render(driver.get());
        EXPECT_TRUE(driver->lines.empty());
        EXPECT_TRUE(driver->polygons.empty());
    }
}

TEST(SplineNode, CollectsItselfUnlessHiddenOrTransparent) {
    core::refptr<GSplineNode> node(new GSplineNode());
    // The child is here to be absent: with children clipped, the expected lists hold the spline
    // alone.
    test::RecordingNode* child = test::addNode(node.get(), "child");
    node->setChildrenClipped(true);
    struct SCase {
        bool visible;
        u32 tint;
        std::vector<BaseNode*> collected;
    };
    // The top byte of the tint is its alpha. An alpha of 1 is still collected; 0 is not.
    const SCase cases[] = {
        {true, 0xFFFFFFFFu, {node.get()}},
        {true, 0x01FFFFFFu, {node.get()}},
        {true, 0x00FFFFFFu, {}},
        {false, 0xFFFFFFFFu, {}},
    };
    for (const SCase& row : cases) {
        node->setVisible(row.visible);
        node->setTintColor(core::color(row.tint));
        RenderList list;
        node->collectRenderItems(list);
        std::vector<BaseNode*> collected;
        for (const SRenderListEntry& entry : list)
            collected.push_back(entry.node);
        EXPECT_EQ(collected, row.collected) << std::hex << row.tint;
    }
    (void)child;
}

// --- Motion ---------------------------------------------------------------------------

TEST(SplineMovableNode, DirectionsFollowTheQuadrants) {
    struct SCase {
        vector2df v;
        f32 degrees;
    };
    // With x at 0 there is no slope y / x, so the sign of y decides: below 0 gives 270, otherwise
    // 90, which covers the zero vector too. The other results run from 0 up to 360 and are not
    // negative.
    const SCase cases[] = {
        {{0.f, -1.f}, 270.f},
        {{0.f, 1.f}, 90.f},
        {{0.f, 0.f}, 90.f},
        {{-1.f, 0.f}, 180.f},
        {{2.f, 0.f}, 0.f},
        {{1.f, 1.f}, 45.f},
        {{-1.f, 1.f}, 135.f},
        {{-1.f, -1.f}, 225.f},
        {{1.f, -1.f}, 315.f},
    };
    for (const SCase& row : cases)
        EXPECT_NEAR(GSplineMovableNode::directionDegrees(row.v), row.degrees, 1e-4f) << row.v.x << ", " << row.v.y;
}

TEST(SplineMovableNode, FewerThanTwoVerticesPlaceTheChildrenAtTheOrigin) {
    SMovableFixture fixture;
    // One vertex makes no segment, so the curve answers the zero vector and (40, 50) has no
    // influence on the children.
    readVertices(*fixture.spline, "40;50");
    fixture.first->setPosition(core::vector3df(9.f, 9.f, 9.f));
    fixture.spline->setAlignByTangent(true);
    // No startMove() came before this: a tick places the children even when no motion was started.
    fixture.spline->tick(30);
    for (BaseNode* child : {static_cast<BaseNode*>(fixture.first), static_cast<BaseNode*>(fixture.second)}) {
        EXPECT_EQ(child->getPosition(), core::vector3df(0.f, 0.f, 0.f));
        // The zero tangent has direction 90, and the expected angle is that plus a further 90. The
        // dirty mark shows that the new transform will be taken up.
        EXPECT_FLOAT_EQ(child->getRotation().z, 180.f);
        EXPECT_TRUE(child->isTransformDirty());
    }
}

TEST(SplineMovableNode, TimeShiftStartsPartWayAlongTheCurve) {
    SMovableFixture fixture;
    readVertices(*fixture.spline, "0;0,50;80,100;0");
    // The moving time is left at its default of 3000, so a shift of 1500 is t 0.5, the middle one
    // of three vertices.
    fixture.spline->setTimeShift(1500);
    fixture.spline->startMove(true);
    fixture.spline->tick(30);
    // The tick places the children for the time it began with and adds its 30 afterwards, so they
    // stand exactly on the vertex while the clock already shows 1530.
    EXPECT_EQ(positionOf(fixture.first), vector2df(50.f, 80.f));
    EXPECT_EQ(fixture.spline->getCurrentTime(), 1530);
}

TEST(SplineMovableNode, StartDelayHoldsTheChildrenForWholeTicks) {
    SMovableFixture fixture;
    // The first vertex lies away from the origin, so children still held at (0, 0) can be told
    // from children placed at (10, 0).
    readVertices(*fixture.spline, "10;0,100;0");
    fixture.spline->setStartDelay(100);
    fixture.spline->startMove(true);
    // The fourth tick begins with 10 ms of delay left, so it holds the children as well and takes
    // the delay to 10 - 30 = -20.
    const s32 delays[] = {70, 40, 10, -20};
    for (s32 expected : delays) {
        fixture.spline->tick(30);
        EXPECT_EQ(fixture.spline->getRemainingDelay(), expected);
        EXPECT_EQ(positionOf(fixture.first), vector2df()) << "held while the delay lasts";
    }
    fixture.spline->tick(30);
    EXPECT_EQ(positionOf(fixture.first), vector2df(10.f, 0.f)) << "the fifth tick moves";
    EXPECT_EQ(fixture.spline->getCurrentTime(), 30) << "time beyond the delay is not carried over";

    // A restart without the delay moves on the first tick.
    fixture.spline->startMove(false);
    EXPECT_EQ(fixture.spline->getRemainingDelay(), 0);
}

TEST(SplineMovableNode, AMotionEndsOnTheLastVertexAndLoopsBackToItsShift) {
    for (int looped = 0; looped < 2; ++looped) {
        SCOPED_TRACE(looped);
        SMovableFixture fixture;
        readVertices(*fixture.spline, "0;0,60;30,90;90");
        fixture.spline->setMovingTime(90);
        fixture.spline->setTimeShift(looped ? 30 : 0);
        fixture.spline->setLooped(looped != 0);
        fixture.spline->startMove(false);
        // Counted after startMove(), so just the states offered during the motion make a
        // difference.
        const size_t endsBefore = fixture.stateOffers("MoveEnd");
        // Leaves the clock at exactly 90 with the end not yet placed. The tick after this loop is
        // the one that reaches t 1 and then loops or stops.
        while (fixture.spline->getCurrentTime() < 90)
            fixture.spline->tick(30);
        fixture.spline->tick(30);
        EXPECT_EQ(positionOf(fixture.second), vector2df(90.f, 90.f));
        if (looped) {
            // The clock goes back to the shift of 30, and the same tick still adds its own 30. The
            // next tick therefore places the children at 60 / 90 of the curve.
            EXPECT_EQ(fixture.spline->getCurrentTime(), 60) << "restarted at the shift, plus the tick";
            EXPECT_EQ(fixture.stateOffers("MoveEnd"), endsBefore);
            fixture.spline->tick(30);
            EXPECT_EQ(positionOf(fixture.first), fixture.spline->getCurve().getPointAt(60.f / 90.f));
        } else {
            EXPECT_EQ(fixture.spline->getCurrentTime(), 30) << "stopped, plus the tick";
            EXPECT_GT(fixture.stateOffers("MoveEnd"), endsBefore);
        }
    }
}

TEST(SplineMovableNode, ANegativeTimeShiftStartsAtARandomTime) {
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    // Two generators with the same seed give the same numbers, so `expected` foretells what the
    // node draws from the engine's shared one. They stay in step over the rows only if each row
    // draws exactly one number.
    random->seed(1234);
    CRandomGenerator expected;
    expected.seed(1234);
    for (s32 movingTime : {3000, 1, 777}) {
        SMovableFixture fixture;
        fixture.spline->setMovingTime(movingTime);
        fixture.spline->setTimeShift(-1);
        fixture.spline->startMove(false);
        // Dividing by 2^32 = 4294967296 turns the 32-bit number into a fraction of the moving
        // time. The cast cuts off the decimals, so a moving time of 1 gives 0.
        const f32 unit = static_cast<f32>(expected.nextUInt32()) / 4294967296.f;
        EXPECT_EQ(fixture.spline->getCurrentTime(), static_cast<s32>(unit * static_cast<f32>(movingTime)));
        EXPECT_GE(fixture.spline->getCurrentTime(), 0);
        EXPECT_LT(fixture.spline->getCurrentTime(), movingTime);
    }
}

TEST(SplineMovableNode, AMovingTimeOfZeroOrLessIsAtTheEnd) {
    // Time divided by such a moving time would mean a division by zero or a negative t, so the
    // motion counts as already at its end. When looped it plays no "MoveEnd", yet the children
    // rest on the last vertex all the same.
    for (s32 movingTime : {0, -500}) {
        for (int looped = 0; looped < 2; ++looped) {
            SCOPED_TRACE(movingTime);
            SMovableFixture fixture;
            readVertices(*fixture.spline, "0;0,60;30,90;90");
            fixture.spline->setMovingTime(movingTime);
            fixture.spline->setLooped(looped != 0);
            fixture.spline->setAlignByTangent(true);
            fixture.spline->startMove(false);
            for (int tick = 0; tick < 3; ++tick) {
                fixture.spline->tick(30);
                EXPECT_EQ(positionOf(fixture.first), vector2df(90.f, 90.f));
                // A t of 0 / 0 would be NaN and would carry through the tangent into the angle.
                EXPECT_FALSE(std::isnan(fixture.first->getRotation().z));
            }
            EXPECT_EQ(fixture.stateOffers("MoveEnd") > 0, looped == 0);
        }
    }
}

TEST(SplineMovableNode, PausedTicksChangeNothing) {
    SMovableFixture fixture;
    readVertices(*fixture.spline, "0;0,100;0");
    fixture.spline->setStartDelay(60);
    fixture.spline->startMove(true);
    // Pausing has to stop the start delay as well as the motion's clock, so both are checked after
    // a tick.
    fixture.spline->setPropertyByName("Paused", new CPropertyDataBool(true));
    fixture.spline->tick(30);
    EXPECT_EQ(fixture.spline->getRemainingDelay(), 60);
    EXPECT_EQ(fixture.spline->getCurrentTime(), 0);
}

TEST(SplineMovableNode, OutsideAnySceneStartIsIgnoredAndStopPlaysMoveEnd) {
    SMovableFixture fixture;
    // Outside a scene there is no scheduler to tick the node, so Start leaves it at rest and plays
    // no "MoveBegin".
    fixture.spline->setPropertyByName("Start", new CPropertyDataBool(true));
    EXPECT_FALSE(fixture.spline->isMoving());
    EXPECT_FALSE(propertyCast<CPropertyDataBool>(fixture.spline->getPropertyByName("Start").get())->value);
    EXPECT_EQ(fixture.spline->getScheduler(), nullptr);
    EXPECT_EQ(fixture.stateOffers("MoveBegin"), 0u);

    // A stop plays "MoveEnd" even though nothing was moving.
    fixture.spline->setPropertyByName("Start", new CPropertyDataBool(false));
    EXPECT_GT(fixture.stateOffers("MoveEnd"), 0u);
}

TEST(SplineMovableNode, InASceneItRunsOnTheScenesSchedulerUntilTheEnd) {
    core::refptr<CScheduler> scheduler(new CScheduler());
    core::refptr<SceneNode> scene(new SceneNode());
    // The scene gets its scheduler before the spline joins, so that Start finds one to run on.
    scene->setScheduler(scheduler.get());
    scene->setSceneManager(nullptr, scene.get());
    SMovableFixture fixture;
    readVertices(*fixture.spline, "0;0,60;30,90;90");
    fixture.spline->setMovingTime(300);
    fixture.spline->setStartDelay(60);
    scene->addChild(fixture.spline.get());

    fixture.spline->setPropertyByName("Start", new CPropertyDataBool(true));
    EXPECT_TRUE(fixture.spline->isMoving());
    EXPECT_EQ(fixture.spline->getScheduler(), scheduler.get());
    EXPECT_EQ(fixture.stateOffers("MoveBegin"), 1u);

    // Updates of 10 ms: a tick every third one.
    for (int update = 0; update < 9; ++update)
        scheduler->update(10);
    EXPECT_EQ(positionOf(fixture.first), vector2df(0.f, 0.f)) << "two ticks of delay, one at the start";
    EXPECT_EQ(fixture.spline->getCurrentTime(), 30);
    // The end comes with the tick at time 300, ten ticks or 30 updates later. The limit of 60
    // makes a motion that does not end fail the test instead of hanging it.
    for (int update = 0; update < 60 && fixture.spline->isMoving(); ++update)
        scheduler->update(10);
    EXPECT_FALSE(fixture.spline->isMoving());
    EXPECT_EQ(positionOf(fixture.second), vector2df(90.f, 90.f));
    EXPECT_EQ(fixture.stateOffers("MoveEnd"), 1u);
    // The finished node has to be off the scheduler after one more update, at the latest.
    scheduler->update(10);
    EXPECT_EQ(fixture.spline->getScheduler(), nullptr);
    EXPECT_EQ(scheduler->getClientCount(), 0u);
}

TEST(SplineMovableNode, SavesItsMotionButNeverItsRunningState) {
    core::refptr<GSplineMovableNode> node(new GSplineMovableNode());
    CProperties fresh;
    node->writeProperties(fresh);
    EXPECT_EQ(fresh.getCount(), 0u);

    node->setAlignByTangent(true);
    node->setLooped(true);
    // A shift of -1 is a setting of its own, the random start, and so is saved. The negative delay
    // below is left out.
    node->setTimeShift(-1);
    node->setStartDelay(-5);
    node->setMovingTime(1200);
    node->setPaused(true);
    EXPECT_EQ(writtenText(*node, "AlignByTangent"), "true");
    EXPECT_EQ(writtenText(*node, "Looped"), "true");
    EXPECT_EQ(writtenText(*node, "TimeShift"), "-1");
    EXPECT_EQ(writtenText(*node, "StartDelay"), "<absent>");
    EXPECT_EQ(writtenText(*node, "MovingTime"), "1200");
    EXPECT_EQ(writtenText(*node, "Paused"), "<absent>");
    EXPECT_EQ(writtenText(*node, "Start"), "<absent>");

    // Start and Paused are in the input on purpose: loading has to ignore both while it takes the
    // moving time and the delay next to them.
    CProperties in;
    in.setBool("Start", true);
    in.setBool("Paused", true);
    in.setInt("MovingTime", 400);
    in.setInt("StartDelay", 250);
    core::refptr<GSplineMovableNode> loaded(new GSplineMovableNode());
    loaded->readProperties(in);
    EXPECT_FALSE(loaded->isMoving());
    EXPECT_FALSE(loaded->isPaused());
    EXPECT_EQ(loaded->getMovingTime(), 400);
    EXPECT_EQ(writtenText(*loaded, "StartDelay"), "250");
}

TEST(SplineMovableNode, CopiesTakeTheSettingsButNotTheRunningMotion) {
    SMovableFixture fixture;
    readVertices(*fixture.spline, "0;0,100;0");
    fixture.spline->setLooped(true);
    fixture.spline->setPaused(true);
    fixture.spline->setMovingTime(500);
    fixture.spline->setTimeShift(200);
    // Puts the original's clock at its shift of 200, so the copy's time of 0 shows that the
    // running motion stayed behind. The pause is a setting and is copied.
    fixture.spline->startMove(false);
    core::refptr<BaseNode> copy(fixture.spline->cloneNode());
    GSplineMovableNode* movable = nodeCast<GSplineMovableNode>(copy.get());
    ASSERT_NE(movable, nullptr);
    EXPECT_TRUE(movable->isLooped());
    EXPECT_TRUE(movable->isPaused());
    EXPECT_EQ(movable->getMovingTime(), 500);
    EXPECT_EQ(movable->getCurrentTime(), 0);
    // The copy has to keep the 30 ms tick interval, or its ticks would come at another rate than
    // the original's.
    EXPECT_EQ(movable->getInterval(), 30u);
    EXPECT_EQ(verticesOf(*movable), verticesOf(*fixture.spline));
    EXPECT_EQ(movable->getChildren().size(), 2u);
}

// --- Registration ------------------------------------------------------------------------

TEST(GameNodeClasses, TheFactoryMakesTheSplineNodesByName) {
    CNodeFactory factory;
    registerGameNodeClasses(factory);
    struct SCase {
        const wchar_t* name;
        u32 typeId;
    };
    for (const SCase& row : {SCase{L"GSplineNode", 2026}, SCase{L"GSplineMovableNode", 2040}}) {
        core::refptr<BaseNode> node(factory.createNode(row.name, SContentKey()));
        ASSERT_NE(node.get(), nullptr);
        EXPECT_EQ(node->getTypeId(), row.typeId);
        EXPECT_EQ(node->getClassName(), core::stringw(row.name));
        // The movable spline has its own id, 2040, but answers to 2026 as well, so a check for the
        // plain spline's id accepts both classes. The reverse does not hold, as the plain node
        // below shows.
        EXPECT_TRUE(node->isOfType(2026));
        EXPECT_TRUE(node->isOfType(0));
    }
    core::refptr<BaseNode> plain(factory.createNode(L"GSplineNode", SContentKey()));
    EXPECT_FALSE(plain->isOfType(2040));
}
