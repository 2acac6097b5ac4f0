/*
 * Checks how a progress bar keeps its value in range and turns it into the place or length of a
 * knob inside a sliding area. Each scene test opens a scene with one bar built on a template, sets
 * values directly and reads the knob's position and bounds back. The saving test works on bars
 * made without a scene and passes their values through a property list and a clone.
 */
#include "engine/controls/ControlsTestSupport.h"

#include "core/properties/CProperties.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// "Bar": an area of 200 x 20 at (10, 5) with a 20 x 20 knob. "Tall": an
// area of 20 x 200 at (5, 10).
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\">"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Bar\" /></Properties>" +
    box("SlidingArea", "10;5;0", "200;20;0") + box("Knob", "0;5;0", "20;20;0") +
    "</SceneNode>"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Tall\" /></Properties>" +
    box("SlidingArea", "5;10;0", "20;200;0") + box("Knob", "5;0;0", "20;20;0") +
    "</SceneNode>"
    "</SceneNode>";

class ProgressBarNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    ProgressBarNodeTest() : ControlSceneWorld(kTemplates, &registerControlClasses) {}

    // The qualified call is needed: this function hides the base's open(), and the plain name
    // would find this one again. The argument inside becomes the bar's own children, as opposed to
    // the parts of its template.
    ProgressBarNode* open(const std::string& properties, const std::string& inside = "") {
        ControlSceneWorld::open(scene("", control("ProgressBarNode", "Progress", "0;0;0", properties, inside)));
        return find<ProgressBarNode>("Progress");
    }
};

TEST_F(ProgressBarNodeTest, TheSettersClampTheValueAndKeepTheRange) {
    struct SCase {
        const char* label;
        f32 min, max, value; // set in this order; NaN skips one
        f32 expectedMin, expectedMax, expectedValue;
    };
    // NaN marks a setter that is not called, since 0 and negative numbers are real inputs here.
    const f32 skip = std::numeric_limits<f32>::quiet_NaN();
    const SCase cases[] = {
        {"above the range", skip, skip, 150.f, 0.f, 100.f, 100.f},
        {"below the range", skip, skip, -5.f, 0.f, 100.f, 0.f},
        {"a lower maximum lowers the value", skip, 40.f, skip, 0.f, 40.f, 40.f},
        {"a maximum below the minimum is ignored", skip, -1.f, skip, 0.f, 100.f, 50.f},
        {"a minimum above the maximum is ignored", 120.f, skip, skip, 0.f, 100.f, 50.f},
        {"a higher minimum raises the value", 60.f, skip, skip, 60.f, 100.f, 60.f},
    };
    // Every row gets a new bar, which starts with the range 0 to 100 and the value 50. So a
    // minimum of 60 lifts 50 to 60, a maximum of 40 pulls it down to 40, and an ignored limit
    // leaves 50 standing.
    for (const SCase& c : cases) {
        ProgressBarNode* bar = open(templateName("Bar"));
        // NaN is not equal to itself, so the comparison is false just for a skipped entry.
        if (c.min == c.min)
            bar->setMinValue(c.min);
        if (c.max == c.max)
            bar->setMaxValue(c.max);
        if (c.value == c.value)
            bar->setValue(c.value);
        EXPECT_FLOAT_EQ(bar->getMinValue(), c.expectedMin) << c.label;
        EXPECT_FLOAT_EQ(bar->getMaxValue(), c.expectedMax) << c.label;
        EXPECT_FLOAT_EQ(bar->getValue(), c.expectedValue) << c.label;
    }
}

TEST_F(ProgressBarNodeTest, TheKnobMovesOrFillsAlongTheLongerSide) {
    struct SCase {
        const char* label;
        const char* templ;
        s32 knobType;
        f32 value;
        f32 start, length; // along the bar
    };
    // A filling knob starts at the area's edge and takes the fraction of its length: 200 * 0.25 =
    // 50. A moving knob keeps its 20 and travels the rest: (200 - 20) * 0.25 = 45, added to the
    // area's offset of 10. Type 3 is placed the same way as type 0.
    const SCase cases[] = {
        {"filling a quarter", "Bar", ProgressBarNode::kFillingKnob, 25.f, 10.f, 50.f},
        {"moving a quarter", "Bar", 0, 25.f, 10.f + 45.f, 20.f},
        {"moving to the end", "Bar", 0, 100.f, 10.f + 180.f, 20.f},
        {"filling a vertical bar", "Tall", ProgressBarNode::kFillingKnob, 50.f, 10.f, 100.f},
        {"moving on a vertical bar", "Tall", 3, 50.f, 10.f + 90.f, 20.f},
    };
    for (const SCase& c : cases) {
        ProgressBarNode* bar = open(templateName(c.templ) + intProperty("KnobType", c.knobType));
        bar->setValue(c.value);
        const BaseNode* knob = bar->getKnob();
        ASSERT_NE(knob, nullptr) << c.label;
        const bool horizontal = std::string(c.templ) == "Bar";
        EXPECT_FLOAT_EQ(horizontal ? knob->getPosition().x : knob->getPosition().y, c.start) << c.label;
        EXPECT_FLOAT_EQ(horizontal ? knob->getBounds().x : knob->getBounds().y, c.length) << c.label;
        // The size across the bar is the template's 20 for both kinds of knob.
        EXPECT_FLOAT_EQ(horizontal ? knob->getBounds().y : knob->getBounds().x, 20.f) << c.label;
    }
    // A bar shows nothing to the scene.
    EXPECT_TRUE(posted().empty());
}

TEST_F(ProgressBarNodeTest, ItsOwnKnobComesBeforeTheTemplates) {
    ProgressBarNode* bar = open(templateName("Bar") + intProperty("KnobType", 1), box("Knob", "0;0;0", "30;10;0"));
    ASSERT_NE(bar->getKnob(), nullptr);
    EXPECT_EQ(bar->getKnob()->getParent(), bar);
    // The parts are looked up one by one: the bar brings its own knob but no area, so the area
    // still comes from the template.
    EXPECT_EQ(bar->getSlidingArea()->getParent(), bar->getTemplateRoot());
    bar->setValue(25.f);
    // 200 * 0.25 = 50 along the bar, while the height of 10 is the own knob's and not the
    // template's 20. The template's knob below keeps its width, as it is not the one in use.
    EXPECT_FLOAT_EQ(bar->getKnob()->getBounds().x, 50.f);
    EXPECT_FLOAT_EQ(bar->getKnob()->getBounds().y, 10.f);
    const BaseNode* templateKnob = bar->getTemplateRoot()->findChildByName(SNameId("Knob"), 1);
    EXPECT_FLOAT_EQ(templateKnob->getBounds().x, 20.f);

    // The bar only watches its knob: once it is gone the bar draws nothing.
    bar->removeChild(bar->getKnob());
    EXPECT_EQ(bar->getKnob(), nullptr);
    // Without a knob there is nothing to place, yet the value must still be taken.
    bar->setValue(75.f);
    EXPECT_FLOAT_EQ(bar->getValue(), 75.f);
}

TEST_F(ProgressBarNodeTest, AReversedRangeFromAFileShowsFractionZero) {
    ProgressBarNode* bar = open(templateName("Bar") + floatProperty("MinValue", 80.f) +
                                floatProperty("MaxValue", 20.f) + floatProperty("Value", 50.f));
    // Values read from a file are stored as they stand; the setters would have refused such a
    // pair. Plain arithmetic would give (50 - 80) / (20 - 80) = 0.5, so the fraction 0 shows that
    // a reversed range is treated apart, and the knob stays at the area's offset of 10.
    EXPECT_FLOAT_EQ(bar->getMinValue(), 80.f);
    EXPECT_FLOAT_EQ(bar->getMaxValue(), 20.f);
    EXPECT_FLOAT_EQ(bar->getFraction(), 0.f);
    EXPECT_FLOAT_EQ(bar->getKnob()->getPosition().x, 10.f);
}

TEST_F(ProgressBarNodeTest, SavesWhatDiffersAndCopiesItsValues) {
    core::refptr<ProgressBarNode> bar(new ProgressBarNode());
    core::refptr<CProperties> none(new CProperties());
    // A bar with its defaults writes no rows.
    bar->writeProperties(*none);
    EXPECT_EQ(none->getCount(), 0u);

    bar->setMinValue(10.f);
    bar->setValue(20.f);
    bar->setKnobType(1);
    core::refptr<CProperties> saved(new CProperties());
    bar->writeProperties(*saved);
    // The maximum was not touched and is left out; the other rows keep a fixed order, with the
    // minimum first and the knob type last.
    ASSERT_EQ(saved->getCount(), 3u);
    EXPECT_EQ(saved->getName(0), core::stringc("MinValue"));
    EXPECT_EQ(saved->getName(2), core::stringc("KnobType"));

    core::refptr<ProgressBarNode> loaded(new ProgressBarNode());
    loaded->readProperties(*saved);
    // The clone is taken from the loaded bar and not from the first one, so one set of checks
    // covers writing, reading and copying.
    core::refptr<BaseNode> copy(loaded->cloneNode());
    const ProgressBarNode* copied = nodeCast<ProgressBarNode>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_FLOAT_EQ(copied->getMinValue(), 10.f);
    EXPECT_FLOAT_EQ(copied->getValue(), 20.f);
    EXPECT_EQ(copied->getKnobType(), 1);
    EXPECT_TRUE(copied->isOfType(16));

    // The base is abstract.
    EXPECT_EQ(static_cast<const BaseProgressBarNode*>(copied)->BaseProgressBarNode::cloneNode(), nullptr);
}

} // namespace
