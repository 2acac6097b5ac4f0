/*
 * Tests a check box: how clicks toggle it, which visual state its parts are asked to play, and how
 * its value is saved and copied. Most cases call addBox, which opens a new scene, puts a recording
 * box into a panel and finds the template's mark. Two records are then compared: the states the
 * mark started and the events that were posted or offered to the box. The mark knows just two
 * states, which makes the fallback from more specific state names visible.
 */
#include "engine/controls/ControlsTestSupport.h"

#include "core/properties/CProperties.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// "Box": a face whose "Press" plays for 50 ms, and a mark that shows only
// "NormalCheck" and "NormalCheckHover"; every other state falls back.
const std::string kTemplates = "<SceneNode Type=\"TemplateCollectionNode\">"
                               "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Box\" />"
                               "</Properties>" +
                               hitBox("Face", timedState("Press", 50)) +
                               hitBox("Mark", instantStates({"NormalCheck", "NormalCheckHover"})) +
                               "</SceneNode>"
                               "</SceneNode>";

// A check box that notes the ids of the events offered to it.
class RecordingCheckBox : public CheckBoxNode {
public:
    using CheckBoxNode::CheckBoxNode;
    // Notes the event before passing it on, so the list also holds events the check box itself
    // does not handle. The result of the base class is kept, so recording does not change the
    // behaviour.
    bool handleEvent(CEvent* event) override {
        offered.push_back(event->getTypeId());
        return CheckBoxNode::handleEvent(event);
    }
    std::vector<u32> offered;
};

class CheckBoxNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    CheckBoxNodeTest() : ControlSceneWorld(kTemplates, &registerControlClasses) {}

    // A check box "Check" in a panel of the current scene, its template
    // applied.
    RecordingCheckBox* addBox() {
        open(scene("", control("ControlNode", "Panel", "0;0;0")));
        auto* box = new RecordingCheckBox(SContentKey(), find("Panel"), Manager);
        // Gives up the creation reference: from here the panel keeps the box alive. The returned
        // pointer is borrowed and is good only while this scene stays open.
        box->releaseRef();
        box->setName(SNameId("Check"));
        box->setTemplateName(SNameId("Box"));
        Manager->render(Driver);
        // Found again on each call, because a new box has its own copy of the template's nodes.
        mark = dynamic_cast<TestHitBox*>(box->getTemplateRoot()->findChildByName(SNameId("Mark")));
        return box;
    }

    // Returns the states started since the last call and empties the list. Some tests call it just
    // for the emptying, to drop what their setup caused.
    std::vector<std::string> markStates() {
        std::vector<std::string> states = mark->started;
        mark->started.clear();
        return states;
    }

    TestHitBox* mark = nullptr;
};

TEST_F(CheckBoxNodeTest, TwoQuickClicksDuringPressToggleOnce) {
    RecordingCheckBox* box = addBox();
    box->setPressMode(EPM_DOWN);
    ASSERT_FALSE(box->isChecked());
    EXPECT_TRUE(down(50, 20));
    run(20);
    EXPECT_TRUE(box->isClickLatched()) << "the face still plays \"Press\"";
    // Comes 20 ms into the 50 ms "Press", while the first click is still latched. The press is
    // accepted but must not toggle again: two toggles would leave the box unchecked.
    EXPECT_TRUE(down(50, 20));
    EXPECT_TRUE(box->isChecked());
    // Takes the total to 120 ms, well past the end of "Press", so the latch is released and any
    // late second toggle would have shown.
    run(100);
    EXPECT_FALSE(box->isClickLatched());
    EXPECT_TRUE(box->isChecked());

    // One change, told to the panel and not to the box itself, and the
    // box's own click after it.
    std::vector<std::string> told;
    for (const std::string& entry : posted())
        if (entry == "Check:68" || entry == "Check:67")
            told.push_back(entry);
    // The order is part of the check: the panel hears of the new value (68) before the click (67),
    // so a click handler can already read the new state.
    EXPECT_EQ(told, (std::vector<std::string>{"Check:68", "Check:67"}));
    EXPECT_EQ(std::count(box->offered.begin(), box->offered.end(), u32(EET_CONTROL_VALUE_CHANGED)), 0);

    // Clicked again, it unchecks.
    EXPECT_TRUE(box->click());
    EXPECT_FALSE(box->isChecked());
}

TEST_F(CheckBoxNodeTest, SetCheckedShowsTheCheckWithoutTellingAnyone) {
    RecordingCheckBox* box = addBox();
    box->setFocused(false);
    // Clearing the focus may have started a state, so the list is emptied and what follows comes
    // from setChecked alone.
    markStates();
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(markStates(), std::vector<std::string>{"NormalCheck"});
    run(20);
    // Even after time has passed nothing was posted: a value set from code is not reported like
    // one changed by a click.
    EXPECT_TRUE(posted().empty());

    // The property row does the same.
    box->setPropertyByName("IsChecked", core::refptr<IPropertyData>(new CPropertyDataBool(false)));
    EXPECT_FALSE(box->isChecked());
    box->setPropertyByName("IsChecked", core::refptr<IPropertyData>(new CPropertyDataInt(1)));
    EXPECT_FALSE(box->isChecked()) << "a value that is no bool unchecks";
}

TEST_F(CheckBoxNodeTest, CheckStatesFollowTheFlagsAndFallBack) {
    struct SCase {
        const char* label;
        bool checked, enabled, focused, hovered;
        const char* played; // by the mark; nullptr: none
    };
    // The mark plays the first state it has along the fallback chain. For a checked, focused and
    // hovered box the chain starts at FocusCheckHover, which the mark lacks, and ends at
    // NormalCheckHover, which it has. The disabled and focused row also sets the hover flag, yet
    // expects NormalCheck: hovering does not show on a disabled box.
    const SCase cases[] = {
        {"checked", true, true, false, false, "NormalCheck"},
        {"checked, hovered", true, true, false, true, "NormalCheckHover"},
        // FocusCheckHover -> NormalCheckHover
        {"checked, focused, hovered", true, true, true, true, "NormalCheckHover"},
        // FocusCheck -> NormalCheck
        {"checked, focused", true, true, true, false, "NormalCheck"},
        // NormalCheckDisable -> NormalCheck
        {"checked, disabled", true, false, false, false, "NormalCheck"},
        // FocusCheckDisable -> FocusCheck -> NormalCheck
        {"checked, disabled, focused", true, false, true, true, "NormalCheck"},
        // "Normal" and its kin are not the mark's
        {"unchecked", false, true, false, false, nullptr},
        {"unchecked, focused, disabled", false, false, true, false, nullptr},
    };
    for (const SCase& c : cases) {
        // A new box for each row, so flags from the row before cannot affect the chosen state.
        RecordingCheckBox* box = addBox();
        // A check box takes the focus on hover by default. Left on, the rows that hover without
        // focus would become focused ones and test another chain.
        box->setFocusOnHover(false);
        box->setFocused(c.focused);
        box->setHovered(c.hovered);
        box->setEnabled(c.enabled);
        box->setChecked(c.checked);
        // The setters above can start states of their own. Emptying the list here leaves only what
        // the explicit call below starts.
        markStates();
        box->enterCheckVisualState();
        EXPECT_EQ(markStates(), c.played ? std::vector<std::string>{c.played} : std::vector<std::string>()) << c.label;
    }

    // Each pair is a single step, not the end of the chain: FocusCheckDisable leads to FocusCheck,
    // and a further step leads to NormalCheck.
    const char* const chains[][2] = {
        {"FocusCheck", "NormalCheck"},
        {"NormalCheckDisable", "NormalCheck"},
        {"FocusCheckDisable", "FocusCheck"},
        {"NormalCheckHover", "NormalCheck"},
        {"NormalCheckKillHover", "NormalCheck"},
        {"FocusCheckHover", "NormalCheckHover"},
        {"FocusCheckKillHover", "FocusCheck"},
        {"FocusDisable", "NormalDisable"},
        {"Press", "Focus"},
    };
    for (const auto& chain : chains)
        EXPECT_EQ(CheckBoxNode::checkFallbackState(SNameId(chain[0])), SNameId(chain[1])) << chain[0];
    // An empty name ends the chain, so a part that has none of the states plays nothing and the
    // search stops.
    EXPECT_TRUE(CheckBoxNode::checkFallbackState(SNameId("NormalCheck")).isEmpty());
}

TEST_F(CheckBoxNodeTest, TakesTheFocusOnHoverAndKeepsItsCheckInFilesAndCopies) {
    core::refptr<CheckBoxNode> box(new CheckBoxNode());
    EXPECT_TRUE(box->isFocusOnHover());
    EXPECT_EQ(box->getTypeId(), 12u);
    EXPECT_TRUE(box->isOfType(10));
    EXPECT_FALSE(box->isOfType(11));

    core::refptr<CProperties> none(new CProperties());
    box->writeProperties(*none);
    // Written because the default differs from the base control's, so even an untouched check box
    // saves this one row.
    EXPECT_EQ(none->getCount(), 1u) << "IsFocusOnHover differs from a control's";
    box->setChecked(true);
    core::refptr<CProperties> saved(new CProperties());
    box->writeProperties(*saved);
    // Looked up as the last row, since the box's own value follows the rows that the control
    // writes.
    EXPECT_EQ(saved->getName(saved->getCount() - 1), core::stringc("IsChecked"));

    core::refptr<CheckBoxNode> loaded(new CheckBoxNode());
    loaded->readProperties(*saved);
    EXPECT_TRUE(loaded->isChecked());
    core::refptr<BaseNode> copy(loaded->cloneNode());
    EXPECT_TRUE(nodeCast<CheckBoxNode>(copy.get())->isChecked());
}

} // namespace
