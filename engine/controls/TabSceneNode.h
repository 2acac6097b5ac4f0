#pragma once

#include "core/containers/Array.h"
#include "core/refptr.h"
#include "scene/SceneNode.h"

namespace qen {

class CEventControlClickStarted;
class CEventControlClicked;

// A scene of numbered pages: the direct children "Tab1", "Tab2", ... (as
// many as TabsCount), each with a button "Tab1Button", "Tab2Button", ...
// Clicking a button switches the active tab: the old and the new tab play
// a transition state named after both numbers ("1To3" from the first to
// the third tab), the old tab is hidden once its transition ended, and the
// tab events (EET_TAB_SWITCH at once, EET_TAB_SWITCH_START and EET_TAB_SWITCH_END posted) tell both tabs. Only the
// active tab and the tab buttons receive input, and none while a switch
// runs. The active tab and its button are drawn after the other tabs and
// buttons. Holds one reference on each tab and button found.
class TabSceneNode : public SceneNode {
    QEN_REFLECTIVE_CLASS(TabSceneNode,
                         SceneNode,
                         9,
                         L"TabSceneNode",
                         QEN_PROPERTY_FIELD("TabsCount", TabsCount),
                         QEN_PROPERTY("ActiveTabIndex", selectTabFromValue, getActiveTabIndex),
                         QEN_PROPERTY_FIELD("HideTabButtonOnSelect", HideTabButtonOnSelect))
    QEN_NODE_CLONE(TabSceneNode)

public:
    // Tabs beyond this many are never looked for, whatever a file asks.
    static constexpr s32 kMaxTabsCount = 256;

    using SceneNode::SceneNode;
    ~TabSceneNode() override;

    // Switches to the tab at `index` (from 0). Nothing for an index without
    // a tab, or for the active tab unless forced; a forced re-selection
    // plays "Default" on every tab and hides all but the active one.
    void selectTab(s32 index, bool force);
    // Finds the tabs and their buttons among the direct children.
    void bindTabs();

    s32 getActiveTabIndex() const { return ActiveTabIndex; }
    s32 getTabsCount() const { return TabsCount; }
    void setTabsCount(s32 count) { TabsCount = count; }
    bool getHideTabButtonOnSelect() const { return HideTabButtonOnSelect; }
    void setHideTabButtonOnSelect(bool hide) { HideTabButtonOnSelect = hide; }
    // True while the tabs of a switch still play their transition.
    bool isSwitching() const { return pendingSwitches != 0; }
    // The tab or button of that index; null when absent.
    BaseNode* getTab(s32 index) const;
    BaseNode* getTabButton(s32 index) const;

    void onLoaded() override;
    // The control's handling, then the active tab is selected again.
    bool onAttachedToScene(CEventNodeAttachedToScene* event) override;
    // Ends a switch once its tabs finished their transition.
    bool onStateFinished(CEventNodeStateFinished* event) override;
    // Input to the active tab and the tab buttons, while no switch runs;
    // other events to every child in index order.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // Not handled.
    virtual bool onTabButtonClickStarted(CEventControlClickStarted* event);
    // A tab button selects its tab; the click rises on.
    virtual bool onTabButtonClicked(CEventControlClicked* event);

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

private:
    void selectTabFromValue(s32 index) { selectTab(index, false); }
    // The children in index order, the active tab and its button moved
    // behind the last tab and the last button.
    void collectChildrenInTabOrder(RenderList& list);
    // Asks the tab to play a state of the switch (its end may come at
    // once); a tab with nothing inside finishes it without telling the
    // scene, which counts it here.
    void playSwitchState(BaseNode* tab, SNameId state);
    // Counts one tab's finished transition; the last ends the switch.
    void endTabTransition(BaseNode* tab);
    void postTabEvent(CEvent* event, BaseNode* oldTab, BaseNode* newTab);
    // Nothing for a missing node.
    static void showNode(BaseNode* node, bool visible);

    core::array<core::refptr<BaseNode>> tabs;
    core::array<core::refptr<BaseNode>> tabButtons;
    SNameId switchStateId;
    s32 pendingSwitches = 0;
    s32 previousTabIndex = -1;
    s32 lastTabChildIndex = -1;
    s32 lastButtonChildIndex = -1;
    s32 TabsCount = 0;
    s32 ActiveTabIndex = -1;
    bool HideTabButtonOnSelect = false;
};

} // namespace qen
