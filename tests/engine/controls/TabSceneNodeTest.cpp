/*
 * Builds small tab scenes as text, opens them in a test world and drives them by clicks or direct
 * calls, to check which tab is active, what is shown and drawn, and which tab events arrive. The
 * tabs write those events to a log that the fixture owns and that they reach through a static
 * pointer, so the pointer is set before a scene opens and cleared when the fixture goes. Opening a
 * scene already fills the log, so a test that compares the events of a click empties it first.
 */
#include "engine/controls/ControlsTestSupport.h"

#include "controls/TabSceneNode.h"
#include "controls/events/CEventTab.h"
#include "core/properties/CProperties.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// A tab that notes the tab events it hears as "Tab1:51 Tab1>Tab3" (old
// tab, or nothing, then new tab).
class TestTab : public ControlNode {
    QEN_REFLECTIVE_CLASS(TestTab, ControlNode, 2101, L"TestTab")
    QEN_NODE_CLONE(TestTab)

public:
    using ControlNode::ControlNode;

    // The ids 49, 50 and 51 seen in the tests all pass this one cast, so the id is logged to tell
    // them apart. The event still goes on to the base class, so logging does not change how the
    // tab reacts.
    bool handleEvent(CEvent* event) override {
        if (const auto* tab = eventCast<CEventTabSwitch>(event); tab && log) {
            // The old tab is null when a scene attaches its first tab; the entry then reads
            // "Tab1:49 >Tab1".
            const auto name = [](const BaseNode* node) {
                return node ? std::string(node->getName().getName().c_str()) : std::string();
            };
            log->push_back(name(this) + ":" + std::to_string(event->getTypeId()) + " " + name(tab->from) + ">" +
                           name(tab->to));
        }
        return ControlNode::handleEvent(event);
    }

    // Static because the tabs are created from scene text, where a test cannot hand them a log. It
    // does not own the vector, and while it is null events pass unrecorded.
    static inline std::vector<std::string>* log = nullptr;
};

void registerTabClasses(CNodeFactory& factory) {
    registerControlClasses(factory);
    SceneWorld::registerNode<TabSceneNode>(&factory);
    SceneWorld::registerNode<TestTab>(&factory);
}

// A tab whose face plays "Default" at once and "1To3" for 50 ms; any other
// transition it lacks, which it reports finished at once. A quad marks it
// in the render list.
std::string tab(const char* name) {
    // Going from Tab1 to Tab3 therefore keeps both faces busy for 50 ms, long enough to click into
    // the switch, while Tab1 to Tab2 asks for the absent "1To2" and is over within the click.
    return control("TestTab",
                   name,
                   "0;0;0",
                   "",
                   box("Face",
                       "0;0;0",
                       "300;200;0",
                       "<States>" + instantStates({"Default"}) + timedState("1To3", 50) + "</States>") +
                       control("TestQuad", "Quad", "0;0;0"));
}

// The face gives the button its 50 by 20 area. At "120;250;0" it covers x 120 to 170 and y 250 to
// 270, so a click at 145, 260 lands in its middle.
std::string button(const char* name, const char* position) {
    return control(
        "ButtonNode", name, position, "", box("Face", "0;0;0", "50;20;0") + control("TestQuad", "Quad", "0;0;0"));
}

// Three tabs with their buttons along y 250 (Tab1Button at x 0 to 50,
// Tab2Button at 60, Tab3Button at 120) and a button "Help" at 200 that is
// no tab button.
std::string tabScene(const std::string& properties,
                     s32 count = 3,
                     const std::string& tabs = tab("Tab1") + tab("Tab2") + tab("Tab3")) {
    // The count is written as given and not taken from the tabs, so a test can ask for more tabs
    // than the scene holds.
    return control("TabSceneNode",
                   "Tabs",
                   "0;0;0",
                   intProperty("TabsCount", count) + intProperty("ActiveTabIndex", 0) + properties,
                   tabs + button("Tab1Button", "0;250;0") + button("Tab2Button", "60;250;0") +
                       button("Tab3Button", "120;250;0") + button("Help", "200;250;0"));
}

class TabSceneNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    TabSceneNodeTest() : ControlSceneWorld("<SceneNode Type=\"TemplateCollectionNode\" />", &registerTabClasses) {
        TestTab::log = &tabEvents;
    }
    // This body runs before tabEvents and the base world are destroyed, so a tab event raised
    // during their teardown finds no log instead of a dead vector.
    ~TabSceneNodeTest() override { TestTab::log = nullptr; }

    TabSceneNode* open(const std::string& tabSceneText) {
        // The qualified name is needed: a plain open would find this method again and recurse.
        ControlSceneWorld::open(scene("", tabSceneText));
        return find<TabSceneNode>("Tabs");
    }

    std::vector<std::string> takeTabEvents() {
        std::vector<std::string> events;
        // Swapping empties the log but keeps the same vector object, so the pointer in TestTab
        // stays valid.
        events.swap(tabEvents);
        return events;
    }

    // A missing node counts as hidden, so a false result does not prove that the node exists.
    bool visible(TabSceneNode* tabs, const char* name) {
        const BaseNode* node = tabs->findChildByName(SNameId(name), 1);
        return node && node->isVisible();
    }

    // The named tab must exist, since its pointer is used unchecked; a missing face, or one of
    // another class, gives an empty list.
    std::vector<std::string> faceStates(TabSceneNode* tabs, const char* name) {
        auto* face =
            dynamic_cast<TestHitBox*>(tabs->findChildByName(SNameId(name), 1)->findChildByName(SNameId("Face")));
        return face ? face->started : std::vector<std::string>();
    }

    std::vector<std::string> tabEvents;
};

TEST_F(TabSceneNodeTest, AttachingShowsTheActiveTabAndPlaysDefaultOnEveryTab) {
    TabSceneNode* tabs = open(tabScene(""));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);
    EXPECT_TRUE(visible(tabs, "Tab1"));
    EXPECT_FALSE(visible(tabs, "Tab2"));
    EXPECT_FALSE(visible(tabs, "Tab3"));
    // Comparing the whole list shows that the hidden tabs play "Default" too, and that attaching
    // starts no transition on any of them.
    for (const char* name : {"Tab1", "Tab2", "Tab3"})
        EXPECT_EQ(faceStates(tabs, name), std::vector<std::string>{"Default"}) << name;
    EXPECT_FALSE(tabs->isSwitching());
    EXPECT_EQ(takeTabEvents(), (std::vector<std::string>{"Tab1:49 >Tab1", "Tab1:51 >Tab1", "Tab1:50 >Tab1"}));
}

TEST_F(TabSceneNodeTest, ASwitchPlaysBothTabsTransitionIgnoresClicksAndEndsInOrder) {
    TabSceneNode* tabs = open(tabScene(""));
    takeTabEvents();
    // Hits Tab3Button. Indices count from 0 but state names from 1, so going from index 0 to 2
    // plays "1To3". The index changes at once, while hiding the old tab waits for the transition.
    click(145, 260);
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);
    EXPECT_TRUE(tabs->isSwitching());
    EXPECT_TRUE(visible(tabs, "Tab1")) << "the old tab stays until its transition ends";
    EXPECT_TRUE(visible(tabs, "Tab3"));
    EXPECT_EQ(faceStates(tabs, "Tab1").back(), "1To3");
    EXPECT_EQ(faceStates(tabs, "Tab3").back(), "1To3");

    // Tab2Button during the switch: dropped.
    click(85, 260);
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);
    // Outlasts the 50 ms transition, so the switch has ended by the checks below.
    run(100);
    EXPECT_FALSE(tabs->isSwitching());
    EXPECT_FALSE(visible(tabs, "Tab1"));
    EXPECT_TRUE(visible(tabs, "Tab3"));
    // Told at once, then posted (the start while the click was delivered,
    // in the order the manager hands such posts on), then the end.
    std::vector<std::string> events = takeTabEvents();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], "Tab1:49 Tab1>Tab3");
    EXPECT_EQ(events[1], "Tab3:49 Tab1>Tab3");
    // Sorts just entries 2 and 3, the two posted starts whose order is left open. Sorting the
    // whole list would hide a wrong order between the phases.
    std::sort(events.begin() + 2, events.begin() + 4);
    EXPECT_EQ(events[2], "Tab1:51 Tab1>Tab3");
    EXPECT_EQ(events[3], "Tab3:51 Tab1>Tab3");
    EXPECT_EQ(events[4], "Tab1:50 Tab1>Tab3");
    EXPECT_EQ(events[5], "Tab3:50 Tab1>Tab3");
    std::vector<std::string> clicked = posted();
    EXPECT_EQ(std::count(clicked.begin(), clicked.end(), "Tab3Button:67"), 1) << "the click rises on";
    EXPECT_EQ(std::count(clicked.begin(), clicked.end(), "Tab2Button:67"), 0);
    // Starts the count afresh, so that the single Tab3Button click expected below is the next one
    // and not the one counted above.
    heard.clear();

    // Now the input flows again: the active tab's button changes nothing,
    // and a button that is no tab button hears nothing at all.
    click(145, 260);
    click(225, 260);
    EXPECT_TRUE(takeTabEvents().empty());
    clicked = posted();
    EXPECT_EQ(std::count(clicked.begin(), clicked.end(), "Tab3Button:67"), 1);
    EXPECT_EQ(std::count(clicked.begin(), clicked.end(), "Help:67"), 0);
    // Goes back from index 2 to 0, which shows that the clicks on the active tab's button and on
    // "Help" did not block later input.
    click(25, 260);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);
}

TEST_F(TabSceneNodeTest, HideTabButtonOnSelectHidesTheActiveTabsButtonOnly) {
    TabSceneNode* tabs = open(tabScene("<bool Name=\"HideTabButtonOnSelect\" Value=\"true\" />"));
    EXPECT_FALSE(visible(tabs, "Tab1Button"));
    EXPECT_TRUE(visible(tabs, "Tab2Button"));
    EXPECT_TRUE(visible(tabs, "Tab3Button"));
    // No face has "1To2", so this switch ends within the click and the buttons can be checked
    // without running the world.
    click(85, 260);
    EXPECT_EQ(tabs->getActiveTabIndex(), 1);
    EXPECT_FALSE(visible(tabs, "Tab2Button"));
    EXPECT_TRUE(visible(tabs, "Tab1Button"));
    EXPECT_TRUE(visible(tabs, "Tab3Button"));
}

TEST_F(TabSceneNodeTest, MissingTabsAreSkippedAndAnEmptyTabStillEndsTheSwitch) {
    // Asks for four tabs but supplies three, so index 3 has neither tab nor button. Tab2 has no
    // face that could report a transition as finished.
    TabSceneNode* tabs = open(tabScene("", 4, tab("Tab1") + control("TestTab", "Tab2", "0;0;0") + tab("Tab3")));
    ASSERT_EQ(tabs->getTabsCount(), 4);
    EXPECT_EQ(tabs->getTab(3), nullptr);
    EXPECT_EQ(tabs->getTabButton(3), nullptr);
    // Must leave the active index at 0, as must the calls with -1 and 4, which lie just outside
    // the range 0 to 3. One check after the last call covers all of them.
    tabs->selectTab(3, false);
    // A count no scene holds is cut, not looked for a billion times.
    tabs->setTabsCount(1 << 30);
    tabs->bindTabs();
    EXPECT_NE(tabs->getTab(2), nullptr);
    tabs->setTabsCount(4);
    tabs->bindTabs();
    tabs->selectTab(-1, false);
    tabs->selectTab(4, true);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);
    takeTabEvents();

    // Tab1 lacks "1To2" and Tab2 has nothing inside: both end at once.
    click(85, 260);
    EXPECT_EQ(tabs->getActiveTabIndex(), 1);
    EXPECT_FALSE(tabs->isSwitching());
    EXPECT_FALSE(visible(tabs, "Tab1"));
    // Gives the posted end event time to arrive. Two tabs finish, yet the new one must hear the
    // end exactly once.
    run(20);
    const std::vector<std::string> events = takeTabEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Tab2:50 Tab1>Tab2"), 1);
    click(25, 260);
    EXPECT_EQ(tabs->getActiveTabIndex(), 0);
}

TEST_F(TabSceneNodeTest, TheActiveTabAndItsButtonAreDrawnAfterTheOthers) {
    TabSceneNode* tabs = open(tabScene(""));
    // Shown by hand, because otherwise the active tab would be the only one drawn and there would
    // be no order to compare. Tab3 stays hidden and is missing from the expected list.
    tabs->findChildByName(SNameId("Tab2"), 1)->setVisible(true);
    RenderList items;
    tabs->collectRenderItems(items);
    std::vector<std::string> order;
    // The drawn items are the quads, so the parent's name tells which tab or button each belongs
    // to. In scene order Tab1 would precede Tab2 and Tab1Button the other buttons; being active
    // moves each to the end of its own group, with "Help" still last.
    for (const SRenderListEntry& item : items)
        order.push_back(item.node->getParent()->getName().getName().c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"Tab2", "Tab1", "Tab2Button", "Tab3Button", "Tab1Button", "Help"}));
}

TEST_F(TabSceneNodeTest, KeepsItsSettingsInFilesAndCopiesAndSelectsThroughItsRow) {
    TabSceneNode* tabs = open(tabScene(""));
    tabs->setPropertyByName("ActiveTabIndex", core::refptr<IPropertyData>(new CPropertyDataInt(1)));
    EXPECT_EQ(tabs->getActiveTabIndex(), 1);
    EXPECT_TRUE(visible(tabs, "Tab2"));

    core::refptr<TabSceneNode> plain(new TabSceneNode());
    core::refptr<CProperties> none(new CProperties());
    // A node with untouched settings writes nothing; after two settings are changed, exactly those
    // two are written.
    plain->writeProperties(*none);
    EXPECT_EQ(none->getCount(), 0u);
    plain->setTabsCount(2);
    plain->setHideTabButtonOnSelect(true);
    core::refptr<CProperties> saved(new CProperties());
    plain->writeProperties(*saved);
    ASSERT_EQ(saved->getCount(), 2u);
    core::refptr<TabSceneNode> loaded(new TabSceneNode());
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getTabsCount(), 2);
    EXPECT_TRUE(loaded->getHideTabButtonOnSelect());

    // Cloned after the index was set to 1, so the copy must carry the current selection and not
    // the 0 from the scene text. The parent check shows that its tabs are its own children, not
    // those of the source.
    core::refptr<BaseNode> copy(tabs->cloneNode());
    const TabSceneNode* copied = nodeCast<TabSceneNode>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getTabsCount(), 3);
    EXPECT_EQ(copied->getActiveTabIndex(), 1);
    ASSERT_NE(copied->getTab(2), nullptr) << "the copy binds its own tabs";
    EXPECT_EQ(copied->getTab(2)->getParent(), copied);
    EXPECT_TRUE(copied->isOfType(7));
}

} // namespace
