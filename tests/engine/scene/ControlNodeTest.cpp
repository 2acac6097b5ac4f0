/*
 * Exercises ControlNode from outside: its property table and saved keys, focus, press and click
 * handling, the gate that input must pass to reach children, and the fallback of visual states.
 * RecordingControl replaces the plain control where a test has to see the events themselves; it
 * logs an offer and then lets ControlNode handle it as usual. Children belong to their parent, so
 * tests hold the root in a refptr and the children as plain pointers. The last test also needs a
 * SceneManager, because posted events wait there until a tick delivers them.
 */
#include "scene/ControlNode.h"

#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/refptr.h"
#include "device/events/CEventMouseInput.h"
#include "engine/scene/NodeTestSupport.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using test::OfferLog;
using test::RecordingNode;

// A control that logs the events its map is offered and counts completed
// clicks.
class RecordingControl : public ControlNode {
public:
    explicit RecordingControl(const SContentKey& key = SContentKey(),
                              BaseNode* parent = nullptr,
                              SceneManager* manager = nullptr)
        : ControlNode(key, parent, manager) {}

    // Logs before calling the base, so an offer counts even when ControlNode refuses it, and
    // events raised during the handling appear after the one that caused them.
    bool handleEvent(CEvent* event) override {
        offered.push_back({event->getTypeId(), RecordingNode::stateIdOf(event)});
        return ControlNode::handleEvent(event);
    }
    // The count goes up before the base decides on its result, so it tells how often the handler
    // ran, whatever it returned.
    bool onClickCompleted(CEventControlClickDone* event) override {
        ++clicksCompleted;
        return ControlNode::onClickCompleted(event);
    }

    // The state ids of the state-set events (82) the control heard.
    std::vector<std::string> statesSet() const {
        // Offers are read in arrival order and repeats are kept, so a state requested twice is
        // listed twice. That lets a test pin down the order of the requests as well as their
        // names.
        std::vector<std::string> names;
        for (const auto& offer : offered)
            if (offer.first == EET_NODE_STATE_SET)
                names.push_back(SNameId::fromId(offer.second).getName().c_str());
        return names;
    }

    // Pairs of the event's type id and the id that stateIdOf gives for it. Tests clear the list to
    // forget what their own setup caused.
    std::vector<std::pair<u32, u32>> offered;
    int clicksCompleted = 0;
};

// A control under `parent` named `name`; the parent holds its only reference.
template <class T = RecordingControl>
T* addControl(BaseNode* parent, const char* name) {
    // Creation gives one reference and the parent passed here takes another; releasing the first
    // leaves the parent in charge. The returned pointer is borrowed: a test must not release it,
    // nor use it after the parent drops the child.
    T* control = new T(SContentKey(), parent);
    control->setName(SNameId(name));
    control->releaseRef();
    return control;
}

// These helpers return an owning refptr, so a value made inside an argument list lives until that
// call is over and then goes with the temporary.
refptr<IPropertyData> intValue(s32 v) { return refptr<IPropertyData>(new CPropertyDataInt(v)); }
refptr<IPropertyData> boolValue(bool v) { return refptr<IPropertyData>(new CPropertyDataBool(v)); }
refptr<IPropertyData> textValue(const char* v) { return refptr<IPropertyData>(new CPropertyDataString(v)); }

TEST(ControlNodeTest, IdentityAndEventMask) {
    refptr<ControlNode> control(new ControlNode());
    EXPECT_EQ(control->getTypeName(), core::stringw(L"ControlNode"));
    EXPECT_EQ(control->getClassName(), core::stringw(L"ControlNode"));
    EXPECT_EQ(control->getTypeId(), 6u);
    // Walking a whole range of ids, not just the two expected ones, also catches a type test that
    // says yes to a neighbouring id.
    for (u32 id = 0; id < 30; ++id)
        EXPECT_EQ(control->isOfType(id), id == 0 || id == 6) << id;
    const u32 mask = control->getCategoryMask();
    // An exact comparison, so a category added by mistake fails as well as one that is lost. The
    // keyboard bit is missing here because setFocused adds and removes it.
    EXPECT_EQ(mask, BaseNode::kNodeCategories | EEC_MOUSE | EEC_NODE);
    EXPECT_EQ(mask & EEC_KEYBOARD, 0u) << "keyboard events only while focused";
    EXPECT_TRUE(control->isEnabled());
    EXPECT_TRUE(control->getWantFocus());
    EXPECT_TRUE(control->isHoverTracking());
    EXPECT_FALSE(control->isFocusOnHover());
    EXPECT_EQ(control->getPressMode(), 0u);
    EXPECT_EQ(control->getTemplateRoot(), nullptr);
}

// The inherited rows must come first and unchanged, and the control's own rows follow in a fixed
// order. With 14 node rows, "Enabled" at own index 6 is row 20 of the table.
TEST(ControlNodeTest, PropertyTableFollowsTheNodeRows) {
    const PropertyTable& table = ControlNode::staticPropertyTable();
    const PropertyTable& nodeRows = BaseNode::staticPropertyTable();
    const char* const own[] = {"DefaultFocusObject",
                               "NavLeftObjectName",
                               "NavRightObjectName",
                               "NavDownObjectName",
                               "NavUpObjectName",
                               "TemplateName",
                               "Enabled",
                               "PressMode",
                               "WantFocus",
                               "IsFocusOnHover",
                               "HoverTrack"};
    ASSERT_EQ(nodeRows.size(), 14u);
    ASSERT_EQ(table.size(), nodeRows.size() + 11u);
    for (u32 i = 0; i < nodeRows.size(); ++i)
        EXPECT_EQ(table[i].name, nodeRows[i].name) << i;
    for (u32 i = 0; i < 11; ++i)
        EXPECT_EQ(table[nodeRows.size() + i].name, core::stringc(own[i])) << i;
}

TEST(ControlNodeTest, PropertyRowsApplyTheValueRules) {
    refptr<ControlNode> control(new ControlNode());
    // Names take the text of any value.
    EXPECT_TRUE(control->setPropertyByName("DefaultFocusObject", intValue(42)));
    // An int given to a name row is turned into its text, so 42 becomes the name "42" instead of
    // clearing the row.
    EXPECT_EQ(control->getDefaultFocusObject(), SNameId("42"));
    EXPECT_EQ(propertyValueToString(control->getPropertyByName("DefaultFocusObject").get()), core::stringc("42"));
    control->setPropertyByName("NavUpObjectName", textValue("Up"));
    EXPECT_EQ(control->getNavUpObjectName(), SNameId("Up"));

    // A bool row given another class stores false.
    control->setPropertyByName("WantFocus", intValue(1));
    // WantFocus starts out true, so false here proves that the int was stored as false and not
    // just ignored. The class of the value decides, not its number: even 1 counts as false.
    EXPECT_FALSE(control->getWantFocus());
    control->setPropertyByName("WantFocus", boolValue(true));
    EXPECT_TRUE(control->getWantFocus());
    control->setPropertyByName("HoverTrack", boolValue(false));
    EXPECT_FALSE(control->isHoverTracking());

    // Press modes outside 0..3 are ignored; a value that is not an int is 0.
    control->setPropertyByName("PressMode", intValue(2));
    EXPECT_EQ(control->getPressMode(), 2u);
    control->setPropertyByName("PressMode", intValue(7));
    control->setPropertyByName("PressMode", intValue(-1));
    // Neither 7 nor -1 is clamped into the range; the mode set before them, 2, stays.
    EXPECT_EQ(control->getPressMode(), 2u);
    control->setPropertyByName("PressMode", textValue("3"));
    // The text "3" names a valid mode, yet it gives 0: unlike the name rows, this row does not
    // convert between classes. It also does not keep the old 2, as an int out of range would.
    EXPECT_EQ(control->getPressMode(), 0u);
    auto mode = control->getPropertyByName("PressMode");
    // The getter hands back an int property even though the last value set was text, because it is
    // built from the stored mode.
    ASSERT_NE(propertyCast<CPropertyDataInt>(mode.get()), nullptr);

    control->setPropertyByName("Enabled", boolValue(false));
    EXPECT_FALSE(control->isEnabled());
    control->setPropertyByName("TemplateName", textValue("BigButton"));
    EXPECT_EQ(control->getTemplateName(), SNameId("BigButton"));
}

TEST(ControlNodeTest, SavesOnlyChangedValuesUnderTheirSceneFileKeys) {
    refptr<ControlNode> fresh(new ControlNode());
    refptr<CProperties> nothing(new CProperties());
    fresh->writeProperties(*nothing);
    // A control with nothing but default values writes no keys at all.
    EXPECT_EQ(nothing->getCount(), 0u);

    refptr<ControlNode> control(new ControlNode());
    control->setDefaultFocusObject(SNameId("Ok"));
    control->setNavLeftObjectName(SNameId("Back"));
    control->setTemplateName(SNameId("Wide"));
    control->setEnabled(false);
    control->setPressMode(3);
    control->setWantFocus(false);
    control->setFocusOnHover(true);
    control->setHoverTracking(false);
    refptr<CProperties> saved(new CProperties());
    control->writeProperties(*saved);
    std::vector<std::string> keys;
    for (u32 i = 0; i < saved->getCount(); ++i)
        keys.push_back(saved->getName(i).c_str());
    // Keys come in table order, and the three Nav names left unset are absent. The focus row is
    // called DefaultFocusObject in the property table but is saved as DefaultFocusObjectName, so
    // the two spellings must not be merged.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"DefaultFocusObjectName",
                                        "NavLeftObjectName",
                                        "TemplateName",
                                        "Enabled",
                                        "PressMode",
                                        "WantFocus",
                                        "IsFocusOnHover",
                                        "HoverTrack"}));

    refptr<ControlNode> loaded(new ControlNode());
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getDefaultFocusObject(), SNameId("Ok"));
    EXPECT_EQ(loaded->getNavLeftObjectName(), SNameId("Back"));
    // This key was never saved, so reading has nothing to apply and the fresh control keeps its
    // empty name.
    EXPECT_TRUE(loaded->getNavRightObjectName().isEmpty());
    EXPECT_EQ(loaded->getTemplateName(), SNameId("Wide"));
    EXPECT_FALSE(loaded->isEnabled());
    EXPECT_EQ(loaded->getPressMode(), 3u);
    EXPECT_FALSE(loaded->getWantFocus());
    EXPECT_TRUE(loaded->isFocusOnHover());
    EXPECT_FALSE(loaded->isHoverTracking());

    // A stored press mode of 7 keeps the previous mode; a string gives 0.
    refptr<CProperties> odd(new CProperties());
    odd->setInt("PressMode", 7);
    loaded->readProperties(*odd);
    EXPECT_EQ(loaded->getPressMode(), 3u);
    odd->setString("PressMode", "2");
    loaded->readProperties(*odd);
    // The same rule as for setPropertyByName: the text "2" would be a valid mode as an int, but as
    // a string it resets the mode to 0 instead of keeping 3.
    EXPECT_EQ(loaded->getPressMode(), 0u);
}

TEST(ControlNodeTest, CopyTakesValuesButNotInteractionState) {
    refptr<ControlNode> source(new ControlNode());
    source->setPressMode(1);
    source->setWantFocus(true);
    source->setFocusOnHover(true);
    source->setNavDownObjectName(SNameId("Next"));
    // Focus is only taken while WantFocus is true, so the flag has to be set before this call for
    // the source to be really focused when it is cloned.
    source->setFocused(true);
    refptr<BaseNode> copy(source->cloneNode());
    auto* control = nodeCast<ControlNode>(copy.get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getPressMode(), 1u);
    EXPECT_TRUE(control->isFocusOnHover());
    EXPECT_EQ(control->getNavDownObjectName(), SNameId("Next"));
    EXPECT_FALSE(control->isFocused());
    // The keyboard bit is part of the focus state. If the copy took over the source's mask, it
    // would listen for keys without being focused.
    EXPECT_EQ(control->getCategoryMask() & EEC_KEYBOARD, 0u);
}

TEST(ControlNodeTest, FocusTogglesTheKeyboardBitAndTellsTheParent) {
    OfferLog log;
    refptr<RecordingNode> root = test::makeRoot("root", &log);
    RecordingControl* control = addControl(root.get(), "control");

    control->setFocused(true);
    EXPECT_TRUE(control->isFocused());
    EXPECT_NE(control->getCategoryMask() & EEC_KEYBOARD, 0u);
    // One entry means that the parent hears of the gained focus and of nothing else. The request
    // for the "Focus" look goes to the control itself and shows up in its own log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].typeId, u32(EET_CONTROL_FOCUS_GAINED));
    EXPECT_EQ(control->statesSet(), std::vector<std::string>{"Focus"});

    control->setFocused(true);
    EXPECT_EQ(log.size(), 1u) << "the current value changes nothing";

    control->setFocused(false);
    EXPECT_FALSE(control->isFocused());
    EXPECT_EQ(control->getCategoryMask() & EEC_KEYBOARD, 0u);
    EXPECT_EQ(log.size(), 1u) << "losing the focus is posted, not routed to the parent";
    // The whole list is compared, so the repeated setFocused(true) above is also shown to have
    // requested no second "Focus".
    EXPECT_EQ(control->statesSet(), (std::vector<std::string>{"Focus", "KillFocus"}));

    control->setWantFocus(false);
    control->setFocused(true);
    // With WantFocus off the request is dropped before anything changes, and the keyboard bit
    // stays off too.
    EXPECT_FALSE(control->isFocused());
    EXPECT_EQ(control->getCategoryMask() & EEC_KEYBOARD, 0u);
}

TEST(ControlNodeTest, FocusGoesToTheDefaultChildElseToTheLastChildControl) {
    struct SCase {
        const char* defaultName;
        const char* focusedChild;
    };
    // Three ways to pick the child: a default name that exists, no default name, and a default
    // name that matches no child. The third behaves like the second and does not leave the panel
    // without a focused child.
    const SCase cases[] = {{"first", "first"}, {nullptr, "last"}, {"missing", "last"}};
    for (const SCase& c : cases) {
        refptr<ControlNode> panel(new ControlNode());
        if (c.defaultName)
            panel->setDefaultFocusObject(SNameId(c.defaultName));
        ControlNode* first = addControl<ControlNode>(panel.get(), "first");
        ControlNode* last = addControl<ControlNode>(panel.get(), "last");
        // A plain node added after both controls. The fallback has to skip it, since it wants the
        // last control among the children and not the last child.
        test::addNode(panel.get(), "decoration");

        panel->setFocused(true);
        // Compared as std::string because comparing two const char pointers would compare
        // addresses, not text.
        ControlNode* expected = std::string(c.focusedChild) == "first" ? first : last;
        ControlNode* other = expected == first ? last : first;
        EXPECT_TRUE(expected->isFocused()) << c.focusedChild;
        EXPECT_FALSE(other->isFocused()) << c.focusedChild;
        EXPECT_EQ(panel->getFocusedChild(), expected) << c.focusedChild;
        EXPECT_TRUE(panel->isFocused());
    }
}

TEST(ControlNodeTest, TakingTheFocusDropsItOnTheSiblings) {
    refptr<ControlNode> panel(new ControlNode());
    ControlNode* a = addControl<ControlNode>(panel.get(), "a");
    ControlNode* b = addControl<ControlNode>(panel.get(), "b");
    a->setFocused(true);
    EXPECT_TRUE(panel->isFocused()) << "the ancestors on the path take the focus too";
    EXPECT_EQ(panel->getFocusedChild(), a);

    b->setFocused(true);
    EXPECT_TRUE(b->isFocused());
    // Nobody called setFocused(false) on a: giving the focus to b takes it from the sibling, along
    // with its keyboard bit, so only one child of a parent listens for keys.
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(a->getCategoryMask() & EEC_KEYBOARD, 0u);
    EXPECT_EQ(panel->getFocusedChild(), b);

    // The remembered child forgets a destroyed node.
    panel->removeChild(b);
    // The panel held the only reference, so removing b destroys it and the pointer b is dead from
    // here on. The panel has to answer null, neither the dead node nor the earlier child a.
    EXPECT_EQ(panel->getFocusedChild(), nullptr);
}

TEST(ControlNodeTest, InputReachesTheChildrenOnlyThroughAnOpenGate) {
    struct SCase {
        const char* label;
        bool visible, hittable, enabled, inputPasses;
    };
    // One row with the gate open, then one row for each of the three flags closed alone, so a flag
    // that is not checked fails under its own label.
    const SCase cases[] = {
        {"open", true, true, true, true},
        {"hidden", false, true, true, false},
        {"unhittable", true, false, true, false},
        {"disabled", true, true, false, false},
    };
    for (const SCase& c : cases) {
        refptr<ControlNode> control(new ControlNode());
        // A control child: plain nodes do not want mouse events at all.
        RecordingControl* child = addControl(control.get(), "child");
        control->setVisible(c.visible);
        control->setCanBeHit(c.hittable);
        control->setEnabled(c.enabled);
        // Forgets what building the tree and setting the flags offered the child, so the size
        // checked below counts the mouse move alone.
        child->offered.clear();

        // The test owns the reference that creation gave and releases it once forwarding has
        // returned; the child's log keeps ids, not pointers to the event.
        CEventMouseInputMove* move = new CEventMouseInputMove(5, 5);
        control->forwardToChildren(ERM_DIRECT, move);
        move->releaseRef();
        EXPECT_EQ(child->offered.size(), c.inputPasses ? 1u : 0u) << c.label;

        CEventNodeLocaleChanged* locale = new CEventNodeLocaleChanged();
        control->forwardToChildren(ERM_DIRECT, locale);
        locale->releaseRef();
        // Fatal on purpose: back() on the next line is undefined for an empty vector.
        ASSERT_FALSE(child->offered.empty()) << c.label << ": other events always pass";
        EXPECT_EQ(child->offered.back().first, u32(EET_NODE_LOCALE_CHANGED)) << c.label;
    }
}

TEST(ControlNodeTest, TransfersNamingOtherNodesChangeNothingButTheirOwn) {
    refptr<ControlNode> panel(new ControlNode());
    ControlNode* a = addControl<ControlNode>(panel.get(), "a");
    refptr<ControlNode> stranger(new ControlNode());

    // A focus offer naming a node outside the control is taken, and ignored.
    refptr<CEventControlFocusGained> elsewhere(new CEventControlFocusGained(nullptr, stranger.get()));
    // A true result only says that the offer was taken; the checks below show that neither the
    // panel nor its child gained the focus from it.
    EXPECT_TRUE(panel->handleEvent(elsewhere.get()));
    EXPECT_FALSE(panel->isFocused());
    EXPECT_EQ(panel->getFocusedChild(), nullptr);
    EXPECT_FALSE(a->isFocused());

    // A lost press naming another node keeps the control pressed; its own
    // releases it.
    a->setPressed(true);
    refptr<CEventControlReleased> strangerReleased(new CEventControlReleased(stranger.get()));
    // The handler returns false both here and for the matching event below, so its result does not
    // tell whether the press was released. Only isPressed does.
    EXPECT_FALSE(a->onPressLost(strangerReleased.get()));
    EXPECT_TRUE(a->isPressed());
    refptr<CEventControlReleased> released(new CEventControlReleased(a));
    EXPECT_FALSE(a->onPressLost(released.get()));
    EXPECT_FALSE(a->isPressed());
}

TEST(ControlNodeTest, AFinishedPressCompletesALatchedClick) {
    // Neither children nor template root: "Press" finishes inside click().
    refptr<RecordingControl> bare(new RecordingControl());
    // click() latches the click and asks for "Press"; the end of that state completes the click
    // and clears the latch. With nothing there to play the state, all of this happens before
    // click() returns.
    EXPECT_TRUE(bare->click());
    EXPECT_FALSE(bare->isClickLatched());
    EXPECT_EQ(bare->clicksCompleted, 1);

    // A child without states reports "Press" finished at once, too.
    refptr<RecordingControl> framed(new RecordingControl());
    test::addNode(framed.get(), "frame");
    EXPECT_TRUE(framed->click());
    EXPECT_FALSE(framed->isClickLatched());
    EXPECT_EQ(framed->clicksCompleted, 1);
    const auto states = framed->statesSet();
    ASSERT_FALSE(states.empty());
    // Only the first request is fixed here; others may follow once the click is complete.
    EXPECT_EQ(states.front(), "Press");

    // A finished "Press" without a latched click, or another state, is not
    // the control's business.
    CEventNodeStateFinished* press = new CEventNodeStateFinished(framed.get(), SNameId("Press").getId());
    // The event names the right control and the right state, but the latch was cleared by the
    // click above, so it comes back unhandled and the count stays at 1.
    EXPECT_FALSE(framed->handleEvent(press));
    press->releaseRef();
    CEventNodeStateFinished* other = new CEventNodeStateFinished(framed.get(), SNameId("Focus").getId());
    EXPECT_FALSE(framed->handleEvent(other));
    other->releaseRef();
    EXPECT_EQ(framed->clicksCompleted, 1);
}

TEST(ControlNodeTest, StartedStatesStopAtTheControl) {
    refptr<ControlNode> control(new ControlNode());
    CEventNodeStateStarted* started = new CEventNodeStateStarted(nullptr, SNameId("Focus").getId());
    // True means that the control takes the event, so it does not travel on to the nodes above.
    // The finished events in the test before this one are returned unhandled instead.
    EXPECT_TRUE(control->handleEvent(started));
    started->releaseRef();
}

TEST(ControlNodeTest, EnablingRequestsTheLookAtOnce) {
    refptr<RecordingControl> control(new RecordingControl());
    control->setEnabled(false);
    control->setEnabled(false);
    control->setFocused(true);
    control->setEnabled(true);
    // Every setEnabled call asks for a look, even when the value is unchanged, hence
    // "NormalDisable" twice; setFocused ignores a repeated value. A disabled control can still
    // take the focus and then asks for "FocusDisable", and enabling it asks for "Focus" because
    // the focus is still there.
    EXPECT_EQ(control->statesSet(),
              (std::vector<std::string>{"NormalDisable", "NormalDisable", "FocusDisable", "Focus"}));
}

TEST(ControlNodeTest, VisualStatesFallBackThroughTheTable) {
    // Each row is a single step; a caller repeats the lookup to go further. "FocusDisable" leads
    // to "NormalDisable", that to "Normal", and there the empty name ends the chain.
    const char* const chains[][2] = {
        {"Focus", "Normal"},
        {"KillFocus", "Normal"},
        {"NormalDisable", "Normal"},
        {"FocusDisable", "NormalDisable"},
        {"Pressed", "Focus"},
        {"KillPressed", "Focus"},
        {"Press", "Focus"},
        {"NormalKillHover", "Normal"},
        {"FocusHover", "NormalHover"},
        {"FocusKillHover", "Focus"},
    };
    for (const auto& chain : chains)
        EXPECT_EQ(ControlNode::fallbackState(SNameId(chain[0])), SNameId(chain[1])) << chain[0];
    // "NormalHover" has no row, so a chain through it, such as the one from "FocusHover", ends
    // there and does not reach "Normal". An unknown name gives the same empty result as the end of
    // a chain.
    for (const char* none : {"Normal", "NormalHover", "Unknown"})
        EXPECT_TRUE(ControlNode::fallbackState(SNameId(none)).isEmpty()) << none;
}

TEST(ControlEventsTest, KindsAreAcceptedButNotOwnIds) {
    refptr<CEventControlClicked> clicked(new CEventControlClicked(nullptr));
    EXPECT_EQ(clicked->getTypeId(), 67u);
    for (u32 id : {0u, 8u, 66u, 67u})
        EXPECT_TRUE(clicked->isOfType(id)) << id;
    EXPECT_FALSE(clicked->isOfType(65));
    EXPECT_EQ(clicked->category, u32(EEC_NODE));

    refptr<CEventControlPressed> pressed(new CEventControlPressed(nullptr));
    EXPECT_TRUE(pressed->isOfType(52));
    // A map row keyed by a kind does not take the kind's members.
    refptr<ControlNode> control(new ControlNode());
    // The map is searched by exact id. The pressed notification has no row although the gained
    // press has one, so a control offered its own notification returns it unhandled, as the last
    // check shows.
    EXPECT_EQ(ControlNode::getEventMap().find(EET_CONTROL_PRESSED), nullptr);
    EXPECT_NE(ControlNode::getEventMap().find(EET_CONTROL_PRESS_GAINED), nullptr);
    EXPECT_EQ(ControlNode::getEventMap().find(EET_CONTROL_CLICKED), nullptr);
    EXPECT_FALSE(control->handleEvent(pressed.get()));
}

TEST(ControlEventsTest, AnInstantClickQueuesClickStartedThenClicked) {
    refptr<SceneManager> manager(new SceneManager());
    refptr<RecordingControl> control(new RecordingControl(SContentKey(), nullptr, manager.get()));
    EXPECT_TRUE(control->click());
    EXPECT_EQ(manager->getPostedEventCount(), 2u) << "both wait for the next tick";
    // Drops what click() offered the control directly, such as the request for "Press", so only
    // the posted events are left to compare.
    control->offered.clear();
    // No time passes, yet the queue is emptied: delivery depends on the tick itself, not on
    // elapsed milliseconds.
    manager->tick(0);
    std::vector<u32> delivered;
    for (const auto& offer : control->offered)
        delivered.push_back(offer.first);
    EXPECT_EQ(delivered, (std::vector<u32>{EET_CONTROL_CLICK_STARTED, EET_CONTROL_CLICKED}));
}

} // namespace
} // namespace qen
