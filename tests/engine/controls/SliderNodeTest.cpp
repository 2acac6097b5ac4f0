/*
 * Checks a slider from both sides: how its value, range and visible range place the knob, and how
 * mouse, keys and step buttons change the value. Each scene test opens a slider named "Volume" on
 * one of several templates, then either calls setters or sends input at window coordinates worked
 * out from the template's numbers. Changes made by input are posted to the scene and counted from
 * its log, while changes made by setters must post nothing. The count empties the log, so it has
 * to be called once after opening to drop what the opening left there.
 */
#include "engine/controls/ControlsTestSupport.h"

#include "core/properties/CProperties.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// A button part with a 20 x 20 face.
std::string button(const char* name, const char* position) {
    return control("ButtonNode", name, position, "", box("Face", "0;0;0", "20;20;0"));
}

// "Slider": a back of 220 x 30 (so that the area's edges are on the
// slider), a sliding area of 200 x 20 at (10, 5) with a 20 x 20 knob, and
// the two buttons left and right of it. "Track": an area of 100 x 20 with
// the same knob. "Column": a vertical area of 20 x 200. "Bare": a knob
// without an area. "Gripped": the slider's area with a knob that is a
// control, pressed when the button goes up over it.
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\">"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Slider\" /></Properties>" +
    box("Back", "0;0;0", "220;30;0") + box("SlidingArea", "10;5;0", "200;20;0") + box("Knob", "0;5;0", "20;20;0") +
    button("PrevButton", "-30;0;0") + button("NextButton", "230;0;0") +
    "</SceneNode>"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Track\" /></Properties>" +
    box("SlidingArea", "10;5;0", "100;20;0") + box("Knob", "0;5;0", "20;20;0") +
    "</SceneNode>"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Column\" /></Properties>" +
    box("Back", "0;0;0", "30;220;0") + box("SlidingArea", "5;10;0", "20;200;0") + box("Knob", "5;0;0", "20;20;0") +
    "</SceneNode>"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Bare\" /></Properties>" +
    box("Knob", "0;0;0", "20;20;0") +
    "</SceneNode>"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Gripped\" /></Properties>" +
    box("SlidingArea", "10;5;0", "200;20;0") +
    control("ControlNode",
            "Knob",
            "0;5;0",
            bounds("20;20;0") + intProperty("PressMode", EPM_UP),
            box("Face", "0;0;0", "20;20;0")) +
    "</SceneNode>"
    "</SceneNode>";

// The slider stands at (100, 100): a horizontal area spans window x 110 to
// 310 at y 105 to 125.
constexpr s32 kAreaLeft = 110;
// Both come from the slider's place plus the area's place in the "Slider" template: 100 + 10 for
// the left edge, and 100 + 5 + 20 / 2 for the middle. They must change along with either of these.
constexpr s32 kAreaMiddleY = 115;

// Shares one set of templates among the tests. A test that loops over cases opens a new scene for
// a new slider, so it must use the pointer open() returns and not one from an earlier round.
class SliderNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    SliderNodeTest() : ControlSceneWorld(kTemplates, &registerControlClasses) {}

    // A slider "Volume" of the template at (100, 100) in a scene.
    SliderNode* open(const char* templ, const std::string& properties = "") {
        // Qualified because the open() declared here hides the one of the base.
        ControlSceneWorld::open(
            scene("", control("SliderNode", "Volume", "100;100;0", templateName(templ) + properties)));
        return find<SliderNode>("Volume");
    }

    // How many value changes the scene heard since the last call.
    int valueChanges() {
        // Value changes are posted, so the world has to run before they can be counted.
        run(20);
        int count = 0;
        for (const std::string& entry : posted())
            count += entry == "Volume:68";
        // Clears the whole log and not just the value changes. Anything else a test wants to read
        // from it must be read before this call.
        heard.clear();
        return count;
    }
};

TEST_F(SliderNodeTest, TheKnobShowsTheValueByItsType) {
    struct SCase {
        const char* label;
        const char* templ;
        s32 knobType;
        f32 value;
        f32 visibleRange;
        // The knob's position and size along the slider's axis.
        f32 start, length;
    };
    // A moving knob travels the area less its own length, by value / (range - visible range). With
    // half of 100 visible and the value 25 that is 25 / 50 = 0.5 of 100 - 20, so 40. With the
    // whole range visible there is nothing left to divide by, and the knob stays at the start. A
    // scroll thumb starts at value / range of the full area, 50 of 100, and its length follows the
    // page: 40 gives 40, but 10 is drawn 25 long.
    const SCase cases[] = {
        {"moving, half way", "Slider", SliderNode::EKT_MOVING, 50.f, 0.f, 10.f + 90.f, 20.f},
        {"moving, at the end", "Slider", SliderNode::EKT_MOVING, 100.f, 0.f, 10.f + 180.f, 20.f},
        {"moving, vertical", "Column", SliderNode::EKT_MOVING, 25.f, 0.f, 10.f + 45.f, 20.f},
        {"filling a quarter", "Slider", SliderNode::EKT_FILLING, 25.f, 0.f, 10.f, 50.f},
        {"thumb of a small page", "Track", SliderNode::EKT_SCROLL_THUMB, 50.f, 10.f, 10.f + 50.f, 25.f},
        {"thumb of a large page", "Track", SliderNode::EKT_SCROLL_THUMB, 0.f, 40.f, 10.f, 40.f},
        {"moving, whole range visible", "Track", SliderNode::EKT_MOVING, 50.f, 100.f, 10.f, 20.f},
        {"moving, half the range visible", "Track", SliderNode::EKT_MOVING, 25.f, 50.f, 10.f + 40.f, 20.f},
        {"unknown type keeps the knob", "Slider", 7, 80.f, 0.f, 0.f, 20.f},
    };
    for (const SCase& c : cases) {
        SliderNode* slider = open(c.templ, intProperty("KnobType", c.knobType));
        ASSERT_NE(slider, nullptr) << c.label;
        slider->setVisibleRange(c.visibleRange);
        slider->setValue(c.value);
        const BaseNode* knob = slider->getKnob();
        ASSERT_NE(knob, nullptr) << c.label;
        const bool horizontal = slider->isHorizontal();
        // The direction follows the longer side of the sliding area, and "Column" is the one
        // template here whose area is taller than wide.
        EXPECT_EQ(horizontal, std::string(c.templ) != "Column") << c.label;
        EXPECT_FLOAT_EQ(horizontal ? knob->getPosition().x : knob->getPosition().y, c.start) << c.label;
        EXPECT_FLOAT_EQ(horizontal ? knob->getBounds().x : knob->getBounds().y, c.length) << c.label;
        // Across the axis the knob keeps its place and size.
        EXPECT_FLOAT_EQ(horizontal ? knob->getPosition().y : knob->getPosition().x, 5.f) << c.label;
        EXPECT_FLOAT_EQ(horizontal ? knob->getBounds().y : knob->getBounds().x, 20.f) << c.label;
    }
}

TEST_F(SliderNodeTest, AClickCentresTheKnobOnThePointAndTellsTheParentOfAChange) {
    // The value is (along - 10) / 180 of the range, as the knob's middle is put on the point: 55
    // gives 45 / 180 = 0.25. Points within half a knob of an edge, such as 0 and 200, are held at
    // the ends of the range.
    struct SCase {
        s32 along; // from the area's left edge
        f32 value;
    };
    // The knob's middle travels from 10 to 190 along the area.
    const SCase cases[] = {{0, 0.f}, {10, 0.f}, {55, 25.f}, {100, 50.f}, {190, 100.f}, {200, 100.f}};
    for (const SCase& c : cases) {
        SliderNode* slider = open("Slider");
        // Drops what the opening logged, so the count below belongs to the click alone.
        valueChanges();
        down(kAreaLeft + c.along, kAreaMiddleY);
        EXPECT_FLOAT_EQ(slider->getValue(), c.value) << "at " << c.along;
        // A new slider stands at 50, so the click at 100 changes nothing and must not be told to
        // the parent.
        EXPECT_EQ(valueChanges(), c.value != 50.f ? 1 : 0) << "at " << c.along;
        // Ends the drag that the button down began, before the next case opens its scene.
        up(kAreaLeft + c.along, kAreaMiddleY);
    }
}

TEST_F(SliderNodeTest, DraggingFollowsTheMouseOnlyOverTheSlider) {
    SliderNode* slider = open("Slider");
    EXPECT_TRUE(down(kAreaLeft + 100, kAreaMiddleY));
    move(kAreaLeft + 145, kAreaMiddleY);
    EXPECT_FLOAT_EQ(slider->getValue(), 75.f);
    // The press at 100 landed on the value 50 the slider already had, so the one change is that of
    // the move: (145 - 10) / 180 = 0.75.
    EXPECT_EQ(valueChanges(), 1);
    // Beside the area but on the slider's back: outside the area, no change.
    move(kAreaLeft + 100, kAreaMiddleY + 12);
    // The point is at y 127, below the area's end at 125 but still on the back, which ends at 130.
    // Its x would mean 50, so a value of 75 shows that the move was not followed.
    EXPECT_FLOAT_EQ(slider->getValue(), 75.f);
    // Off the slider the hover goes and the value stays.
    move(kAreaLeft + 100, kAreaMiddleY + 100);
    EXPECT_FLOAT_EQ(slider->getValue(), 75.f);
    EXPECT_EQ(valueChanges(), 0);
    up(kAreaLeft + 100, kAreaMiddleY + 100);
    // Released, moves no longer drag.
    move(kAreaLeft + 10, kAreaMiddleY);
    // The point is over the area again and would mean 0 if the drag had survived a release outside
    // the slider.
    EXPECT_FLOAT_EQ(slider->getValue(), 75.f);
}

TEST_F(SliderNodeTest, KeysStepAlongTheAxisAndFallToNavigationAtTheEnds) {
    struct SCase {
        const char* templ;
        u32 key;
        // False means the slider leaves the key alone, so that it can serve navigation. That holds
        // for keys across the axis and for a step or an end that cannot change the value any more.
        bool handled;
        f32 value; // afterwards
    };
    // Each row goes on from the value the previous one left.
    const SCase cases[] = {
        {"Slider", ECK_END, true, 100.f},
        {"Slider", ECK_RIGHT, false, 100.f},
        {"Slider", ECK_LEFT, true, 95.f},
        {"Slider", ECK_UP, false, 95.f},
        {"Slider", ECK_HOME, true, 0.f},
        {"Slider", ECK_LEFT, false, 0.f},
        {"Column", ECK_UP, true, 55.f},
        {"Column", ECK_DOWN, true, 50.f},
        {"Column", ECK_RIGHT, false, 50.f},
        {"Bare", ECK_LEFT, false, 50.f},
        {"Bare", ECK_END, true, 100.f},
    };
    // Holds the template of the slider now open. A new scene is opened just when a row names
    // another template, which is what lets neighbouring rows share a value; the empty string makes
    // the first row open one.
    const char* opened = "";
    SliderNode* slider = nullptr;
    for (const SCase& c : cases) {
        if (std::string(opened) != c.templ) {
            opened = c.templ;
            slider = open(c.templ);
            // Keys go to the focused control, so without this no row would reach the slider.
            slider->setFocused(true);
            valueChanges();
        }
        // Taken before the key, because whether a change must be told depends on the previous row.
        // From 100 a step left of 5 gives 95 and one event, while a key that leaves the value
        // alone gives none. On "Bare", which has no area, the left key is not taken but End still
        // works.
        const f32 before = slider->getValue();
        EXPECT_EQ(key(c.key), c.handled) << c.templ << " key " << c.key;
        EXPECT_FLOAT_EQ(slider->getValue(), c.value) << c.templ << " key " << c.key;
        EXPECT_EQ(valueChanges(), before != c.value ? 1 : 0) << c.templ << " key " << c.key;
    }
}

TEST_F(SliderNodeTest, TheButtonsStepTheValueAndTheirClicksReachTheScene) {
    // Less than one step of 5 below the maximum, so the step to 102 has to be cut to 100 and still
    // counts as a change.
    SliderNode* slider = open("Slider");
    slider->setValue(97.f);
    // The next button at (330, 100) to (350, 120).
    click(340, 110);
    EXPECT_FLOAT_EQ(slider->getValue(), 100.f);
    std::vector<std::string> told = posted();
    EXPECT_NE(std::find(told.begin(), told.end(), "Volume:68"), told.end());
    // The counts after the second click must not include the events of the first.
    heard.clear();

    click(340, 110);
    EXPECT_FLOAT_EQ(slider->getValue(), 100.f);
    told = posted();
    EXPECT_EQ(std::count(told.begin(), told.end(), "Volume:68"), 0) << "nothing changed at the maximum";
    EXPECT_EQ(std::count(told.begin(), told.end(), "NextButton:67"), 1) << "the click still rises to the scene";
    EXPECT_EQ(std::count(told.begin(), told.end(), "NextButton:65"), 1) << "so does its start";
    heard.clear();

    // The previous button at (70, 100) to (90, 120).
    click(80, 110);
    EXPECT_FLOAT_EQ(slider->getValue(), 95.f);
    EXPECT_EQ(valueChanges(), 1);
    // One step down from 100 is 95, and 180 * 0.95 = 171.
    EXPECT_FLOAT_EQ(slider->getKnob()->getPosition().x, 10.f + 171.f) << "the knob follows, in whole pixels";

    // A disabled slider keeps its buttons from the mouse as well.
    slider->setEnabled(false);
    click(80, 110);
    down(kAreaLeft + 10, kAreaMiddleY);
    up(kAreaLeft + 10, kAreaMiddleY);
    // Had either input got through, the value would be 90 from the previous button or 0 from the
    // press at the area's start.
    EXPECT_FLOAT_EQ(slider->getValue(), 95.f);
    EXPECT_EQ(valueChanges(), 0);
}

TEST_F(SliderNodeTest, RangeSettersMoveTheKnobAtOnce) {
    struct SCase {
        const char* label;
        // All three setters have the same signature and get the same 50, so a pointer to the
        // member is enough to tell the cases apart.
        void (SliderNode::*setter)(f32);
        f32 knobX; // from 10 + 135 at the value 75 of 0 to 100
    };
    const SCase cases[] = {
        {"minimum 50", &SliderNode::setMinValue, 10.f + 90.f},
        {"maximum 50, which takes the value down", &SliderNode::setMaxValue, 10.f + 180.f},
        // The fraction over the part of the range that is not visible.
        {"half the range visible", &SliderNode::setVisibleRange, 10.f + 180.f * 0.75f / 0.5f},
    };
    // Raising the minimum to 50 puts 75 half way, (75 - 50) / 50, hence 90 of 180. Lowering the
    // maximum to 50 also lowers the value to 50, which is then the end of the range, hence the
    // full 180. The position is read straight after the setter, with no frame run in between.
    for (const SCase& c : cases) {
        SliderNode* slider = open("Slider");
        slider->setValue(75.f);
        // Confirms the common starting point, 180 * 0.75 = 135, so that a wrong start is not
        // blamed on the setter under test.
        ASSERT_FLOAT_EQ(slider->getKnob()->getPosition().x, 10.f + 135.f) << c.label;
        (slider->*c.setter)(50.f);
        EXPECT_FLOAT_EQ(slider->getKnob()->getPosition().x, c.knobX) << c.label;
    }
}

TEST_F(SliderNodeTest, AClickRightAfterTheAreaMovedTakesItsValueFromTheNewPlace) {
    SliderNode* slider = open("Slider");
    // 50 to the right: the area now spans window x 160 to 360.
    slider->getSlidingArea()->setPosition(core::vector3df(60.f, 5.f, 0.f));
    // Window x 215 is 55 from the new left edge of 160, which means 25. Measured from the old edge
    // of 110 it would be 105 along and give about 52.8, so a remembered place would show.
    down(kAreaLeft + 50 + 55, kAreaMiddleY);
    EXPECT_FLOAT_EQ(slider->getValue(), 25.f);
    up(kAreaLeft + 50 + 55, kAreaMiddleY);
}

TEST_F(SliderNodeTest, AButtonDownBesideTheSliderIsLeftToOthers) {
    SliderNode* slider = open("Slider");
    // Passed straight to the handler and not through the window's input, so the slider itself has
    // to notice that y 215 is below its end at 130. Returning false leaves the event to others.
    core::refptr<CEventMouseInputLeftDown> beside(new CEventMouseInputLeftDown(kAreaLeft + 100, kAreaMiddleY + 100));
    EXPECT_FALSE(slider->onMouseDown(beside.get()));
    EXPECT_FLOAT_EQ(slider->getValue(), 50.f);
}

TEST_F(SliderNodeTest, AKnobThatTakesAnEventEndsItsForwarding) {
    SliderNode* slider = open("Gripped");
    Manager->render(Driver);
    // The knob of the value 50 spans window x 200 to 220.
    core::refptr<CEventMouseInputLeftUp> onKnob(new CEventMouseInputLeftUp(210, kAreaMiddleY));
    // The knob is a control that reacts to the button going up, so it takes the event, and true
    // tells the caller to pass it no further. The second point, x 130, lies on the area but left
    // of the knob; nothing takes it there and the forwarding reports false.
    EXPECT_TRUE(slider->forwardToChildren(ERM_TUNNEL, onKnob.get()));
    core::refptr<CEventMouseInputLeftUp> beside(new CEventMouseInputLeftUp(kAreaLeft + 20, kAreaMiddleY));
    EXPECT_FALSE(slider->forwardToChildren(ERM_TUNNEL, beside.get()));
}

TEST_F(SliderNodeTest, SettersKeepTheRangeAndPostNothing) {
    // The steps build on each other: the range goes from 0 to 100, to 0 to 40, to 20 to 40, and
    // the value is held inside it each time. A limit that would cross the other one is dropped and
    // not clamped.
    SliderNode* slider = open("Slider");
    slider->setMinValue(120.f);
    EXPECT_FLOAT_EQ(slider->getMinValue(), 0.f) << "a minimum above the maximum is ignored";
    slider->setValue(150.f);
    EXPECT_FLOAT_EQ(slider->getValue(), 100.f);
    slider->setMaxValue(40.f);
    EXPECT_FLOAT_EQ(slider->getValue(), 40.f);
    slider->setMaxValue(-1.f);
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 40.f);
    slider->setMinValue(20.f);
    slider->setValue(-5.f);
    EXPECT_FLOAT_EQ(slider->getValue(), 20.f);
    // The value now equals the raised minimum of 20, so the fraction is 0 although the value is
    // not.
    EXPECT_FLOAT_EQ(slider->getKnob()->getPosition().x, 10.f);
    // The value has changed several times by now. Changes made by code stay silent, so a scene
    // that sets a slider does not hear its own change.
    EXPECT_EQ(valueChanges(), 0);

    // The rows go through the setters; a value of another class counts as 0.
    slider->setPropertyByName("Value", core::refptr<IPropertyData>(new CPropertyDataFloat(30.f)));
    EXPECT_FLOAT_EQ(slider->getValue(), 30.f);
    slider->setPropertyByName("MinValue", core::refptr<IPropertyData>(new CPropertyDataInt(25)));
    // The integer 25 is not converted for a float row. It counts as 0, so the minimum moves from
    // 20 down to 0 and not up to 25.
    EXPECT_FLOAT_EQ(slider->getMinValue(), 0.f);
    slider->setPropertyByName("KnobType", core::refptr<IPropertyData>(new CPropertyDataInt(2)));
    EXPECT_EQ(slider->getKnobType(), 2);
}

TEST_F(SliderNodeTest, AReversedRangeFromAFileDrawsTheKnobAtTheStart) {
    SliderNode* slider = open(
        "Slider", floatProperty("MinValue", 100.f) + floatProperty("MaxValue", 0.f) + floatProperty("Value", 300.f));
    EXPECT_FLOAT_EQ(slider->getMinValue(), 100.f);
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 0.f);
    EXPECT_FLOAT_EQ(slider->getValue(), 300.f) << "stored as read";
    // Without special treatment the fraction would be (300 - 100) / (0 - 100) = -2 and the knob
    // would leave the area. A reversed range gives 0 instead.
    EXPECT_FLOAT_EQ(slider->getFraction(), 0.f);
    EXPECT_FLOAT_EQ(slider->getKnob()->getPosition().x, 10.f);
    slider->setFocused(true);
    EXPECT_TRUE(key(ECK_HOME));
    // The smaller end is the stored maximum here, so Home cannot simply take the minimum.
    EXPECT_FLOAT_EQ(slider->getValue(), 0.f) << "Home takes the smaller end";
}

TEST_F(SliderNodeTest, SavesWhatDiffersAndCopiesAllButTheVisibleRange) {
    core::refptr<SliderNode> slider(new SliderNode());
    core::refptr<CProperties> none(new CProperties());
    slider->writeProperties(*none);
    EXPECT_EQ(none->getCount(), 0u);

    // Lowering the maximum to 10 also pulls the value from 50 to 10. That is why a row for the
    // value is saved, though the value was never set by itself.
    slider->setMaxValue(10.f);
    slider->setDeltaValue(1.f);
    slider->setKnobType(SliderNode::EKT_FILLING);
    slider->setVisibleRange(2.f);
    core::refptr<CProperties> saved(new CProperties());
    slider->writeProperties(*saved);
    // Four rows for maximum, value, step and knob type. The visible range was set as well but is
    // not written.
    ASSERT_EQ(saved->getCount(), 4u);
    EXPECT_EQ(saved->getName(0), core::stringc("MaxValue"));
    EXPECT_EQ(saved->getName(1), core::stringc("Value"));

    core::refptr<SliderNode> loaded(new SliderNode());
    loaded->readProperties(*saved);
    EXPECT_FLOAT_EQ(loaded->getMaxValue(), 10.f);
    EXPECT_FLOAT_EQ(loaded->getValue(), 10.f);
    EXPECT_FLOAT_EQ(loaded->getDeltaValue(), 1.f);
    EXPECT_EQ(loaded->getKnobType(), SliderNode::EKT_FILLING);

    // Cloned from the slider whose visible range is 2 and not from the loaded one, so the 0 found
    // in the copy shows that cloning leaves it out.
    core::refptr<BaseNode> copy(slider->cloneNode());
    const SliderNode* copied = nodeCast<SliderNode>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_FLOAT_EQ(copied->getMaxValue(), 10.f);
    EXPECT_FLOAT_EQ(copied->getDeltaValue(), 1.f);
    EXPECT_FLOAT_EQ(copied->getVisibleRange(), 0.f);
    EXPECT_TRUE(copied->isOfType(6));
    EXPECT_EQ(copied->getTypeId(), 18u);
}

} // namespace
