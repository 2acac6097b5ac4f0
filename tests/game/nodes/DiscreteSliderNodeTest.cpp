/*
 * Checks a slider that snaps to steps of 20, shows one of five face states for its value and hides
 * its knob near zero. Each test opens a scene with one slider and then either drives the pointer
 * in window coordinates or calls the setters directly. The results are read from the value, the
 * knob, the last state the face started and the events posted since the last count.
 */
#include "game/nodes/GDiscreteSliderNode.h"

#include "engine/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// "Discrete": a back of 220 x 30, a sliding area of 200 x 20 at (10, 5)
// with a 20 x 20 knob, the previous button left of the back and a face
// that knows the five states. The slider stands at (100, 100): the area
// spans window x 110 to 310 at y 105 to 125.
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\">"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Discrete\" /></Properties>" +
    box("Back", "0;0;0", "220;30;0") + box("SlidingArea", "10;5;0", "200;20;0") + box("Knob", "0;5;0", "20;20;0") +
    control("ButtonNode", "PrevButton", "-30;0;0", "", box("Face", "0;0;0", "20;20;0")) +
    box("Face",
        "0;0;0",
        "1;1;0",
        "<States>" + instantStates({"State0", "State1", "State2", "State3", "State4"}) + "</States>") +
    "</SceneNode>"
    "</SceneNode>";

// The slider's x of 100 plus the area's offset of 10. The middle is 100 + 5 + half the height of
// 20, which gives 115.
constexpr s32 kAreaLeft = 110;
constexpr s32 kAreaMiddleY = 115;

void registerClasses(CNodeFactory& factory) {
    registerControlClasses(factory);
    SceneWorld::registerNode<GDiscreteSliderNode>(&factory);
}

class DiscreteSliderNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    DiscreteSliderNodeTest() : ControlSceneWorld(kTemplates, &registerClasses) {}

    GDiscreteSliderNode* open(f32 value = 50.f) {
        // The base name is spelled out because this method hides the base's open, which takes the
        // scene text.
        ControlSceneWorld::open(scene("",
                                      control("GDiscreteSliderNode",
                                              "Volume",
                                              "100;100;0",
                                              templateName("Discrete") + floatProperty("Value", value))));
        GDiscreteSliderNode* slider = find<GDiscreteSliderNode>("Volume");
        // Looked up again on every open, since each scene has its own face. The result is null if
        // the slider is missing or the node is no TestHitBox.
        face = slider ? dynamic_cast<TestHitBox*>(slider->getTemplateRoot()->findChildByName(SNameId("Face"), 1))
                      : nullptr;
        return slider;
    }

    // The state the face entered last, once the scene has run its states.
    std::string lastState() {
        run(10);
        // The fallback text avoids calling back() on an empty list and reads clearly in a failed
        // comparison.
        return face && !face->started.empty() ? face->started.back() : "<none>";
    }

    int valueChanges() {
        run(20);
        int count = 0;
        for (const std::string& entry : posted())
            count += entry == "Volume:68";
        // Clearing the record makes each call count only the changes since the one before.
        heard.clear();
        return count;
    }

    TestHitBox* face = nullptr;
};

} // namespace

TEST_F(DiscreteSliderNodeTest, ClicksSnapToTheUpperFiveStepsWithTheirStates) {
    struct SCase {
        s32 along; // from the area's left edge
        f32 value;
        const char* state;
        f32 knobX;
    };
    // The share of the 200 wide area is rounded up to the next step: 50 is 25 percent and gives
    // 40, 130 is 65 percent and gives 80. The left edge gives 20, not 0. The knob positions fit
    // even gaps of 43.75 from 15 to 190, in whole units, so 58.75 appears as 59.
    const SCase cases[] = {
        {0, 20.f, "State0", 15.f},
        {30, 20.f, "State0", 15.f},
        {50, 40.f, "State1", 59.f},
        {90, 60.f, "State2", 103.f},
        {130, 80.f, "State3", 146.f},
        {170, 100.f, "State4", 190.f},
        {200, 100.f, "State4", 190.f},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.along);
        GDiscreteSliderNode* slider = open(50.f);
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(face, nullptr);
        // Throws away changes posted while opening, so that the count below covers the press
        // alone.
        valueChanges();
        down(kAreaLeft + row.along, kAreaMiddleY);
        EXPECT_FLOAT_EQ(slider->getValue(), row.value);
        EXPECT_EQ(lastState(), row.state);
        EXPECT_FLOAT_EQ(slider->getKnob()->getPosition().x, row.knobX);
        EXPECT_TRUE(slider->getKnob()->isVisible());
        // Checked before the release, so the press by itself must post exactly one change.
        EXPECT_EQ(valueChanges(), 1);
        up(kAreaLeft + row.along, kAreaMiddleY);
    }
}

TEST_F(DiscreteSliderNodeTest, ZeroIsReachedOnlyByDraggingLeftOfTheAreaFromInside) {
    GDiscreteSliderNode* slider = open(60.f);
    ASSERT_NE(slider, nullptr);
    down(kAreaLeft + 10, kAreaMiddleY);
    EXPECT_TRUE(slider->isPressedInside());
    EXPECT_FALSE(slider->getPrevButton()->canBeHit()) << "the drag must not land on the previous button";
    // At x 105 the pointer is left of the area, which starts at 110. Since the press began inside,
    // the value drops to 0, which no click within the area gives.
    move(kAreaLeft - 5, kAreaMiddleY);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.f);
    EXPECT_FALSE(slider->getKnob()->isVisible());
    EXPECT_EQ(lastState(), "State0");
    move(kAreaLeft - 1000, kAreaMiddleY);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.f);
    up(kAreaLeft - 5, kAreaMiddleY);
    EXPECT_FALSE(slider->isPressedInside());
    EXPECT_TRUE(slider->getPrevButton()->canBeHit());

    // A press left of the area takes only points inside it afterwards.
    slider = open(60.f);
    // At x 102 the press is on the back but outside the area, so the value stays at 60. The move
    // to 108 is still outside, and 111 is the first point that counts, snapping up to 20.
    down(kAreaLeft - 8, kAreaMiddleY);
    EXPECT_FALSE(slider->isPressedInside());
    EXPECT_FLOAT_EQ(slider->getValue(), 60.f);
    move(kAreaLeft - 2, kAreaMiddleY);
    EXPECT_FLOAT_EQ(slider->getValue(), 60.f);
    move(kAreaLeft + 1, kAreaMiddleY);
    EXPECT_FLOAT_EQ(slider->getValue(), 20.f);
    up(kAreaLeft + 1, kAreaMiddleY);
}

TEST_F(DiscreteSliderNodeTest, PointsAboveBelowOrRightOfTheAreaChangeNothing) {
    GDiscreteSliderNode* slider = open(60.f);
    ASSERT_NE(slider, nullptr);
    // The area spans y 105 to 125 and ends at x 310, so these points miss it by 2 above, 2 below
    // and 5 to the right.
    for (const core::vector2df& point : {core::vector2df(kAreaLeft + 50, 103.f),
                                         core::vector2df(kAreaLeft + 50, 127.f),
                                         core::vector2df(kAreaLeft + 205, kAreaMiddleY)}) {
        slider->setValueFromPoint(point);
        EXPECT_FLOAT_EQ(slider->getValue(), 60.f) << point.x << ", " << point.y;
    }
    // A filling knob takes the proportional value, kept one step short of
    // the maximum.
    slider->setKnobType(SliderNode::EKT_FILLING);
    // A quarter of the way along gives exactly 25 here, where the snapping knob would give 40.
    slider->setValueFromPoint(core::vector2df(kAreaLeft + 50, kAreaMiddleY));
    EXPECT_FLOAT_EQ(slider->getValue(), 25.f);
    slider->setValueFromPoint(core::vector2df(kAreaLeft + 200, kAreaMiddleY));
    EXPECT_FLOAT_EQ(slider->getValue(), 100.f - slider->getDeltaValue());
}

TEST_F(DiscreteSliderNodeTest, ValuesSetByCodeChooseTheStateAndTheKnob) {
    struct SCase {
        f32 value;
        const char* state;
        bool knobShown;
    };
    // A value just short of a step already takes that step's state: 79.5 gives State3, as 80 does.
    // One whole unit short is too far, so 59 stays in State1. The knob appears somewhere above
    // 0.005 and no later than 0.01.
    const SCase cases[] = {
        {0.f, "State0", false},
        {0.005f, "State0", false},
        {0.01f, "State0", true},
        {39.5f, "State1", true},
        {59.f, "State1", true},
        {79.5f, "State3", true},
        {99.5f, "State4", true},
    };
    GDiscreteSliderNode* slider = open();
    ASSERT_NE(slider, nullptr);
    // One slider runs through all rows, so a row that starts no new state still reads the previous
    // one, as the first three may with State0.
    for (const SCase& row : cases) {
        slider->setValue(row.value);
        EXPECT_EQ(lastState(), row.state) << row.value;
        EXPECT_EQ(slider->getKnob()->isVisible(), row.knobShown) << row.value;
        // Asks the static mapping as well, which needs no slider and must agree with what the face
        // was told.
        EXPECT_EQ(GDiscreteSliderNode::stateForValue(row.value), SNameId(row.state));
    }
    EXPECT_TRUE(slider->isOfType(SliderNode::StaticTypeId));
    EXPECT_EQ(slider->getTypeId(), 2065u);
}
