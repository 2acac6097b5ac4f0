/*
 * Binds the children named by tab number into two parallel arrays, then runs the switches between
 * them. selectTab() stores both indices, the number of transitions awaited and the state's name
 * before it starts any state, because a state may end inside the call. Finished transitions arrive
 * through onStateFinished(), or from playSwitchState() for an empty tab, and endTabTransition()
 * counts them down to the end event. That same count blocks input in forwardToChildren(). Until
 * bindTabs() has filled the arrays, selecting a tab does nothing.
 */
#include "controls/TabSceneNode.h"

#include "controls/events/CEventTab.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/properties/PropertyReading.h"
#include "scene/events/CEventControl.h"

#include <cstdio>

namespace qen {

namespace {

// "Tab3" or "Tab3Button" for the tab number 3.
SNameId tabName(s32 number, const c8* suffix) {
    c8 text[32];
    // With numbers capped at kMaxTabsCount the longest text is "Tab256Button", 12 characters, well
    // inside the buffer.
    std::snprintf(text, sizeof(text), "Tab%d%s", static_cast<int>(number), suffix);
    return SNameId(text);
}

// The child index of the node; -1 when absent.
s32 childIndexOf(const BaseNode* parent, const BaseNode* node) {
    return node ? parent->getChildren().linearSearch(const_cast<BaseNode*>(node)) : -1;
}

} // namespace

TabSceneNode::~TabSceneNode() = default;

BaseNode* TabSceneNode::getTab(s32 index) const {
    return index >= 0 && index < static_cast<s32>(tabs.size()) ? tabs[static_cast<u32>(index)].get() : nullptr;
}

BaseNode* TabSceneNode::getTabButton(s32 index) const {
    return index >= 0 && index < static_cast<s32>(tabButtons.size()) ? tabButtons[static_cast<u32>(index)].get()
                                                                     : nullptr;
}

void TabSceneNode::showNode(BaseNode* node, bool visible) {
    if (node)
        node->setVisible(visible);
}

// --- Binding -----------------------------------------------------------------------------

void TabSceneNode::onLoaded() {
    SceneNode::onLoaded();
    bindTabs();
}

void TabSceneNode::bindTabs() {
    tabs.clear();
    tabButtons.clear();
    lastTabChildIndex = -1;
    lastButtonChildIndex = -1;
    s32 count = TabsCount;
    // The cap applies to the local count; TabsCount keeps the number asked for and is saved
    // unchanged. A count of zero or less leaves both arrays empty.
    if (count > kMaxTabsCount) {
        core::log(ELL_WARNING, "TabSceneNode: %d tabs asked for, looking for the first %d", count, kMaxTabsCount);
        count = kMaxTabsCount;
    }
    for (s32 number = 1; number <= count; ++number) {
        core::refptr<BaseNode> tab;
        tab.share(findChildByName(tabName(number, ""), 1));
        core::refptr<BaseNode> button;
        button.share(findChildByName(tabName(number, "Button"), 1));
        // Each tab found overwrites the index, so it ends as the place of the highest-numbered
        // tab, not the largest place: Tab1 at child 5 and Tab2 at child 2 give 2.
        // collectChildrenInTabOrder() draws the active tab after that child.
        if (tab)
            lastTabChildIndex = childIndexOf(this, tab.get());
        if (button)
            lastButtonChildIndex = childIndexOf(this, button.get());
        // Pushed even when null, so that index and number stay in step: with Tab2 missing, Tab3 is
        // still at index 2, beside its button.
        tabs.push_back(tab);
        tabButtons.push_back(button);
    }
}

// --- Switching ----------------------------------------------------------------------------

void TabSceneNode::selectTab(s32 index, bool force) {
    BaseNode* target = getTab(index);
    if (!target || (!force && index == ActiveTabIndex))
        return;
    // Held: the tab events go to handlers that may change the children.
    const core::refptr<BaseNode> newTab(tabs[static_cast<u32>(index)]);
    // A selection may come while an earlier switch still runs, so the states of its two tabs are
    // stopped before the indices naming them are overwritten.
    if (BaseNode* previous = getTab(previousTabIndex))
        previous->stopAllStates(false);
    if (BaseNode* active = getTab(ActiveTabIndex))
        active->stopAllStates(false);

    core::refptr<BaseNode> oldTab;
    if (BaseNode* active = getTab(ActiveTabIndex))
        oldTab.share(active);
    previousTabIndex = ActiveTabIndex;
    ActiveTabIndex = index;
    // A forced re-selection of the active tab has no tab to leave. Clearing both the index and the
    // pointer sends it down the "Default" path below and keeps endTabTransition() from hiding the
    // tab as the previous one.
    if (previousTabIndex == index) {
        previousTabIndex = -1;
        oldTab = nullptr;
    }

    // One event object serves both routings, so its creation reference is dropped after the
    // second.
    CEventTabSwitch* switching = new CEventTabSwitch(oldTab.get(), newTab.get());
    if (oldTab)
        RouteEvent(oldTab.get(), ERM_DIRECT, switching);
    RouteEvent(newTab.get(), ERM_DIRECT, switching);
    switching->releaseRef();
    postTabEvent(new CEventTabSwitchStart(oldTab.get(), newTab.get()), oldTab.get(), newTab.get());

    newTab->setVisible(true);
    if (HideTabButtonOnSelect)
        showNode(getTabButton(ActiveTabIndex), false);

    if (oldTab) {
        // Set before the states start: an old tab that finishes inside its setState() lowers the
        // count to 1, and the switch stays open for the new tab.
        pendingSwitches = 2;
        c8 text[48];
        // Indices count from 0 and state names from 1: going from index 0 to index 2 plays "1To3".
        std::snprintf(
            text, sizeof(text), "%dTo%d", static_cast<int>(previousTabIndex + 1), static_cast<int>(index + 1));
        switchStateId = SNameId(text);
        playSwitchState(oldTab.get(), switchStateId);
        playSwitchState(newTab.get(), switchStateId);
        if (HideTabButtonOnSelect)
            showNode(getTabButton(previousTabIndex), true);
        return;
    }
    // Every tab plays "Default", but one end is awaited: getTab(previousTabIndex) is null here, so
    // the active tab alone passes the tests for a counted tab.
    pendingSwitches = 1;
    switchStateId = QEN_NAME_ID("Default");
    // A copy: the states' handlers may select again.
    const core::array<core::refptr<BaseNode>> all(tabs);
    for (const core::refptr<BaseNode>& tab : all) {
        if (!tab)
            continue;
        playSwitchState(tab.get(), QEN_NAME_ID("Default"));
        if (tab != newTab)
            tab->setVisible(false);
    }
    if (HideTabButtonOnSelect)
        for (u32 i = 0; i < tabButtons.size(); ++i)
            showNode(tabButtons[i].get(), static_cast<s32>(i) != ActiveTabIndex);
}

void TabSceneNode::playSwitchState(BaseNode* tab, SNameId state) {
    // Remembered to tell whether setState() finished the state before returning.
    const s32 pendingBefore = pendingSwitches;
    tab->setState(state, nullptr, 1);
    // BaseNode reports the state of a node with nothing inside to that node
    // alone; such a tab would otherwise hold the switch, and with it all
    // input, for ever.
    const bool counted = tab == getTab(ActiveTabIndex) || tab == getTab(previousTabIndex);
    // The name is compared as well as the count, since a handler may have started another switch
    // that brought the count back to the same number under a different state.
    const bool reported = pendingSwitches != pendingBefore || switchStateId != state;
    if (!counted || reported || !tab->getChildren().empty())
        return;
    // A control without children of its own may still have content under its template root. Its
    // end is then left to onStateFinished(); counting it here too would end the switch early.
    const ControlNode* control = nodeCast<ControlNode>(tab);
    const ControlNode* root = control ? control->getTemplateRoot() : nullptr;
    if (!root || root->getChildren().empty())
        endTabTransition(tab);
}

// Takes over the caller's reference to the event and releases it after posting, so callers can
// pass a new event directly and must not use it afterwards.
void TabSceneNode::postTabEvent(CEvent* event, BaseNode* oldTab, BaseNode* newTab) {
    if (oldTab)
        postEvent(oldTab, ERM_BUBBLE, event);
    postEvent(newTab, ERM_BUBBLE, event);
    event->releaseRef();
}

bool TabSceneNode::onStateFinished(CEventNodeStateFinished* event) {
    BaseNode* node = event->node;
    // Other states of the tabs, and late ends from an earlier switch with another state name, fail
    // these tests and go to the base class. While "1To3" runs, a finished "Default" is not
    // counted.
    const bool ours = node && node->getParent() == this && pendingSwitches > 0 && !switchStateId.isEmpty() &&
                      event->stateId == switchStateId.getId() &&
                      (node == getTab(ActiveTabIndex) || node == getTab(previousTabIndex));
    if (!ours)
        return SceneNode::onStateFinished(event);
    endTabTransition(node);
    return true;
}

void TabSceneNode::endTabTransition(BaseNode* tab) {
    // Keeps a surplus end from taking the count below zero, which would leave isSwitching() true
    // and input blocked.
    if (pendingSwitches <= 0)
        return;
    --pendingSwitches;
    BaseNode* previous = getTab(previousTabIndex);
    // The old tab is hidden at its own end, even if the new one is still playing.
    if (tab == previous)
        tab->setVisible(false);
    if (pendingSwitches != 0)
        return;
    // Cleared before the end event is posted, so that onStateFinished() takes no further end for
    // this switch. After a re-selection previous is null and the event goes to the active tab
    // alone.
    switchStateId = SNameId();
    if (BaseNode* active = getTab(ActiveTabIndex))
        postTabEvent(new CEventTabSwitchEnd(previous, active), previous, active);
}

bool TabSceneNode::onAttachedToScene(CEventNodeAttachedToScene* event) {
    if (!SceneNode::onAttachedToScene(event))
        selectTab(ActiveTabIndex, true);
    return false;
}

// --- Input and events ----------------------------------------------------------------------------

const EventMap& TabSceneNode::getEventMap() {
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&TabSceneNode::onTabButtonClickStarted>(),
                                  EventMap::row<&TabSceneNode::onTabButtonClicked>(),
                              });
    return map;
}

bool TabSceneNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool TabSceneNode::onTabButtonClickStarted(CEventControlClickStarted*) { return false; }

bool TabSceneNode::onTabButtonClicked(CEventControlClicked* event) {
    // Missing buttons are null entries in tabButtons, so a click without a control would match the
    // first of them and select its tab.
    if (!event->control)
        return false;
    for (u32 i = 0; i < tabButtons.size(); ++i) {
        if (tabButtons[i].get() == event->control) {
            selectTab(static_cast<s32>(i), false);
            break;
        }
    }
    return false;
}

bool TabSceneNode::forwardToChildren(u32 mode, CEvent* event) {
    if (!event)
        return false;
    if (!event->isOfType(EET_INPUT)) {
        // The children are fetched anew at each step, so the bound follows a list that a handler
        // has changed.
        for (u32 i = 0; i < getChildren().size(); ++i)
            if (routeToChild(getChildren()[i], mode, event))
                return true;
        return false;
    }
    // Input is refused for the whole switch, so no click on a tab button can start a second one
    // through here.
    if (!letsInputThrough(event) || pendingSwitches != 0)
        return false;
    BaseNode* activeTab = getTab(ActiveTabIndex);
    BaseNode* activeButton = getTabButton(ActiveTabIndex);
    if (activeTab && routeToChild(activeTab, ERM_CHILDREN_FIRST, event))
        return true;
    if (activeButton && routeToChild(activeButton, ERM_CHILDREN_FIRST, event))
        return true;
    // A copy: a button's handling may change the children.
    const core::array<core::refptr<BaseNode>> buttons(tabButtons);
    for (const core::refptr<BaseNode>& button : buttons)
        if (button && button.get() != activeButton && routeToChild(button.get(), ERM_CHILDREN_FIRST, event))
            return true;
    return false;
}

// --- Drawing ---------------------------------------------------------------------------------------

void TabSceneNode::collectRenderItems(RenderList& list) {
    if (!isVisible())
        return;
    // A clipped scene adds itself as a single item and gathers its contents later in render();
    // otherwise the contents go straight into the caller's list, and render() draws nothing.
    if (areChildrenClipped()) {
        // One item for the scene, which render() fills in tab order.
        ControlNode::collectRenderItems(list);
        return;
    }
    updateDirty();
    collectPartRenderItems(list);
    collectChildrenInTabOrder(list);
}

void TabSceneNode::render(IVideoDriver* driver) {
    if (!areChildrenClipped() || !driver)
        return;
    RenderList items;
    collectPartRenderItems(items);
    collectChildrenInTabOrder(items);
    renderClipped(driver, items);
}

void TabSceneNode::collectChildrenInTabOrder(RenderList& list) {
    BaseNode* activeTab = getTab(ActiveTabIndex);
    BaseNode* activeButton = getTabButton(ActiveTabIndex);
    // The arrays hold references, so a tab removed from the scene still exists here; marking it
    // done keeps it from being drawn.
    bool tabDone = !activeTab || activeTab->getParent() != this;
    bool buttonDone = !activeButton || activeButton->getParent() != this;
    const core::array<BaseNode*>& children = getChildren();
    for (u32 i = 0; i < children.size(); ++i) {
        BaseNode* child = children[i];
        if (child != activeTab && child != activeButton)
            child->collectRenderItems(list);
        // Tested after the child itself is collected, so the active tab follows the last one: with
        // Tab1, Tab2, Tab3 as children 0 to 2 and Tab1 active, the order is Tab2, Tab3, Tab1.
        if (!tabDone && static_cast<s32>(i) == lastTabChildIndex) {
            activeTab->collectRenderItems(list);
            tabDone = true;
        }
        if (!buttonDone && static_cast<s32>(i) == lastButtonChildIndex) {
            activeButton->collectRenderItems(list);
            buttonDone = true;
        }
    }
    // The children changed since the tabs were bound.
    if (!tabDone)
        activeTab->collectRenderItems(list);
    if (!buttonDone)
        activeButton->collectRenderItems(list);
}

// --- Copying and saving -------------------------------------------------------------------------

void TabSceneNode::copyValuesFrom(const BaseNode* source) {
    SceneNode::copyValuesFrom(source);
    const TabSceneNode* other = nodeCast<TabSceneNode>(source);
    if (!other || other == this)
        return;
    // The settings alone are copied. The bound arrays refer to the other scene's children, so this
    // scene needs its own bindTabs().
    TabsCount = other->TabsCount;
    ActiveTabIndex = other->ActiveTabIndex;
    HideTabButtonOnSelect = other->HideTabButtonOnSelect;
}

void TabSceneNode::writeProperties(CProperties& out) const {
    SceneNode::writeProperties(out);
    // Each value is compared with its initialiser in the class, so a scene left at its defaults
    // adds none of these keys.
    if (TabsCount != 0)
        out.setInt("TabsCount", TabsCount);
    if (ActiveTabIndex != -1)
        out.setInt("ActiveTabIndex", ActiveTabIndex);
    if (HideTabButtonOnSelect)
        out.setBool("HideTabButtonOnSelect", true);
}

void TabSceneNode::readProperties(const CProperties& in) {
    SceneNode::readProperties(in);
    // Stored as read: the switch to the active tab comes with the scene.
    readPresent(in, "TabsCount", TabsCount);
    // Going through selectTab() would lose the index while no tabs are bound.
    readPresent(in, "ActiveTabIndex", ActiveTabIndex);
    readPresent(in, "HideTabButtonOnSelect", HideTabButtonOnSelect);
}

} // namespace qen
