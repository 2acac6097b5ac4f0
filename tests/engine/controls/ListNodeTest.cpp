/*
 * Checks a list that shows a window of its items through a small set of elements copied from a
 * template. The item at the top of the window decides which element shows which item, and
 * scrolling, selection, checks and hovering are tested through that mapping. Input goes in through
 * the scene, and what the list tells goes up to the panel around it, a ListWatcher, which notes it
 * as text. Events are posted, so takeHeard() runs the scene before it reads the notes; a call
 * before the tested step drops what the setup caused.
 */
#include "engine/controls/ControlsTestSupport.h"

#include "controls/ListNode.h"
#include "controls/events/CEventList.h"
#include "core/properties/CProperties.h"
#include "support/AtlasFrames.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// A panel that notes what its list tells it: "69:3" (selection), "70:2
// Element2" (click and the node clicked), "71:1 1" (check), "72:4" and
// "73:4" (hover), "68 Items" (value changed, and whose).
class ListWatcher : public ControlNode {
    QEN_REFLECTIVE_CLASS(ListWatcher, ControlNode, 2102, L"ListWatcher")
    QEN_NODE_CLONE(ListWatcher)

public:
    using ControlNode::ControlNode;

    bool handleEvent(CEvent* event) override {
        // An event becomes its type id and the details its branch adds. Types without a branch
        // clear the entry and are not noted. Noted or not, the event goes on to ControlNode, so
        // watching does not change how it is handled.
        const u32 type = event->getTypeId();
        std::string entry = std::to_string(type);
        if (const auto* clicked = eventCast<CEventListItemClicked>(event))
            entry += ":" + std::to_string(clicked->item) + " " + clicked->node.getName().c_str();
        else if (const auto* checked = eventCast<CEventListItemChecked>(event))
            entry += ":" + std::to_string(checked->item) + " " + std::to_string(checked->checked);
        else if (const auto* selection = eventCast<CEventListSelectionChanged>(event))
            entry += ":" + std::to_string(selection->item);
        else if (const auto* in = eventCast<CEventListItemHoverIn>(event))
            entry += ":" + std::to_string(in->item);
        else if (const auto* out = eventCast<CEventListItemHoverOut>(event))
            entry += ":" + std::to_string(out->item);
        else if (const auto* changed = eventCast<CEventControlValueChanged>(event))
            entry += std::string(" ") + changed->control->getName().getName().c_str();
        else
            entry.clear();
        if (!entry.empty())
            heard.push_back(entry);
        return ControlNode::handleEvent(event);
    }

    std::vector<std::string> heard;
};

void registerListClasses(CNodeFactory& factory) {
    registerControlClasses(factory);
    SceneWorld::registerNode<ListNode>(&factory);
    SceneWorld::registerNode<ListWatcher>(&factory);
}

// An element of the size with a face (which shows "Focus"), a text part,
// an image part and `more`.
std::string element(const char* size, const std::string& more = "") {
    // The list copies this node for the places in its window and names the copies Element0,
    // Element1 and so on. The face is as large as the element, so a click inside the element hits
    // it.
    return control("ControlNode",
                   "Element",
                   "0;0;0",
                   bounds(size),
                   box("Face", "0;0;0", size, "<States>" + instantStates({"Focus"}) + "</States>") +
                       caretText("Text", size) + sprite("Image", "0;0;0", "10;10;0") + more);
}

std::string button(const char* name, const char* position) {
    return control("ButtonNode", name, position, "", box("Face", "0;0;0", "20;20;0"));
}

std::string listTemplate(const char* name, const std::string& inside) {
    return std::string("<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"") + name +
           "\" /></Properties>" + inside + "</SceneNode>";
}

// "Rows": elements of 200 x 25, the buttons above (window y 70) and below
// (window y 210) the list, and a vertical slider right of it (window x 310
// to 330, y 100 to 200) made of "Scroll". "Checks": elements with a check
// box at their right end (window x 280 to 300). "Cells": elements of 50 x
// 25. "FakeSlider": a "Slider" that is no slider. "Framed": elements with a
// "Frame" holding a "Glow", both with an instant "Focus".
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\">" +
    listTemplate("Scroll", box("SlidingArea", "0;0;0", "20;100;0") + box("Knob", "0;0;0", "20;20;0")) +
    listTemplate("Rows",
                 element("200;25;0") + button("PrevButton", "0;-30;0") + button("NextButton", "0;110;0") +
                     control("SliderNode", "Slider", "210;0;0", templateName("Scroll"))) +
    listTemplate(
        "Checks",
        element("200;25;0", control("CheckBoxNode", "CheckBox", "180;0;0", "", box("Face", "0;0;0", "20;25;0")))) +
    listTemplate("Cells", element("50;25;0")) + listTemplate("Dots", element("0.01;0.01;0")) +
    listTemplate("FakeSlider", element("200;25;0") + button("Slider", "210;0;0")) +
    listTemplate(
        "Framed",
        element("200;25;0",
                box("Frame",
                    "0;0;0",
                    "200;25;0",
                    "<States>" + instantStates({"Focus"}) + "</States>" +
                        box("Glow", "0;0;0", "200;25;0", "<States>" + instantStates({"Focus"}) + "</States>")))) +
    "</SceneNode>";

// The list stands at (100, 100), 200 x 100: element i of a vertical list
// spans window y 100 + 25 i to 125 + 25 i.
constexpr s32 kListX = 100;
constexpr s32 kListY = 100;

class ListNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    ListNodeTest() : ControlSceneWorld(kTemplates, &registerListClasses) {}

    ListNode* open(const char* templ, const std::string& properties = "") {
        // The name is qualified because this open() hides the one of the scene world. The list
        // stands inside the panel, which is how its events reach the watcher.
        ControlSceneWorld::open(scene(
            "",
            control(
                "ListWatcher",
                "Panel",
                "0;0;0",
                "",
                control("ListNode", "Items", "100;100;0", templateName(templ) + bounds("200;100;0") + properties))));
        // Watcher and list belong to the scene just loaded, so a test that opens several scenes
        // has to use the pointers from the latest call.
        watcher = find<ListWatcher>("Panel");
        return find<ListNode>("Items");
    }

    // A list of `count` items "item0", "item1", ...
    ListNode* openWith(const char* templ, s32 count, bool circular, const std::string& more = "") {
        ListNode* list = open(templ, (circular ? "" : "<bool Name=\"Circular\" Value=\"false\" />") + more);
        core::array<core::stringw> strings;
        for (s32 i = 0; i < count; ++i)
            strings.push_back(core::stringw((L"item" + std::to_wstring(i)).c_str()));
        // This also sets the number of items, one for each string.
        list->setStrings(strings);
        Manager->render(Driver);
        takeHeard();
        return list;
    }

    // The texts the elements show, "-" for a hidden element.
    static std::vector<std::string> shown(ListNode* list) {
        std::vector<std::string> texts;
        for (s32 i = 0; i < list->getElementCount(); ++i) {
            BaseNode* element = list->getElementNode(i);
            auto* text = dynamic_cast<CaretText*>(element->findChildByName(SNameId("Text"), 1));
            if (!element->isVisible() || !text) {
                texts.push_back("-");
                continue;
            }
            const std::wstring wide(text->getText().c_str());
            texts.push_back(std::string(wide.begin(), wide.end()));
        }
        return texts;
    }

    // What the panel heard, sorted where the order of posts made while
    // one event was delivered is the scene manager's business.
    std::vector<std::string> takeHeardSorted() {
        std::vector<std::string> out = takeHeard();
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> takeHeard() {
        // Running the scene delivers the events still waiting. The swap then empties the notes, so
        // the next call answers just what came after this one.
        run(20);
        std::vector<std::string> out;
        if (watcher)
            out.swap(watcher->heard);
        return out;
    }

    ListWatcher* watcher = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ListNodeTest, TheGridFitsTheBoundsAndLaysTheElementsOut) {
    struct SCase {
        const char* label;
        const char* templ;
        s32 orientation;
        s32 separation;
        f32 separatorWidth;
        s32 elements;
        s32 probe; // an element and where it stands
        f32 x, y;
    };
    // Bounds of 200 x 100 hold 4 rows of 25, 4 cells of 50 across, or 16 cells in a grid. The
    // separator is measured in elements: 0.5 after item 1 adds 12.5, so element 2 moves from 50 to
    // 62.5, and 1 after item 2 adds 50, so element 3 moves from 150 to 200. The gap does not
    // reduce the number of elements. By columns, element 5 is column 1, row 1, as 5 = 1 x 4 + 1.
    const SCase cases[] = {
        {"rows", "Rows", ListNode::ELO_VERTICAL, -1, 0.f, 4, 3, 0.f, 75.f},
        {"rows after a gap", "Rows", ListNode::ELO_VERTICAL, 1, 0.5f, 4, 2, 0.f, 62.5f},
        {"the gap moves every later row", "Rows", ListNode::ELO_VERTICAL, 1, 0.5f, 4, 3, 0.f, 87.5f},
        {"rows before the gap stay", "Rows", ListNode::ELO_VERTICAL, 1, 0.5f, 4, 1, 0.f, 25.f},
        {"one wide column across", "Rows", ListNode::ELO_HORIZONTAL, -1, 0.f, 1, 0, 0.f, 0.f},
        {"cells across", "Cells", ListNode::ELO_HORIZONTAL, 2, 1.f, 4, 3, 200.f, 0.f},
        {"cells by columns", "Cells", ListNode::ELO_GRID_BY_COLUMNS, -1, 0.f, 16, 5, 50.f, 25.f},
        {"cells by columns, second row", "Cells", ListNode::ELO_GRID_BY_COLUMNS, -1, 0.f, 16, 1, 0.f, 25.f},
        {"cells by rows", "Cells", ListNode::ELO_GRID_BY_ROWS, -1, 0.f, 16, 1, 50.f, 0.f},
        {"unknown orientation is vertical", "Rows", 7, -1, 0.f, 4, 2, 0.f, 50.f},
    };
    for (const SCase& c : cases) {
        ListNode* list =
            open(c.templ,
                 intProperty("Orientation", c.orientation) + intProperty("SeparationItemIndex", c.separation) +
                     floatProperty("SeparatorWidth", c.separatorWidth));
        ASSERT_NE(list, nullptr) << c.label;
        EXPECT_EQ(list->getOrientation(), c.orientation == 7 ? 0 : c.orientation) << c.label;
        ASSERT_EQ(list->getElementCount(), c.elements) << c.label;
        const BaseNode* probe = list->getElementNode(c.probe);
        EXPECT_EQ(probe->getName(), SNameId(("Element" + std::to_string(c.probe)).c_str())) << c.label;
        EXPECT_FLOAT_EQ(probe->getPosition().x, c.x) << c.label;
        EXPECT_FLOAT_EQ(probe->getPosition().y, c.y) << c.label;
        EXPECT_TRUE(probe->canBeHit()) << c.label;
        EXPECT_FALSE(list->getElementTemplate()->isVisible()) << "the element template only gets copied";
    }
    EXPECT_EQ(open("Rows")->getElementNode(4), nullptr);

    // Sizes that would ask for millions of elements make a bounded grid.
    ListNode* dots = open("Dots", intProperty("Orientation", ListNode::ELO_GRID_BY_ROWS));
    // Elements of 0.01 would need 20000 columns and 10000 rows. The limit of 4096 holds for the
    // whole grid, so with 4096 columns there is room for one row.
    EXPECT_EQ(dots->getColumns(), 4096);
    EXPECT_EQ(dots->getRows(), 1);
    EXPECT_EQ(dots->getElementCount(), 4096);
}

TEST_F(ListNodeTest, ACircularListWrapsItsWindowPastTheEnd) {
    ListNode* list = openWith("Rows", 10, true);
    list->scrollTo(8);
    EXPECT_EQ(list->getTopItem(), 8);
    EXPECT_EQ(shown(list), (Strings{"item8", "item9", "item0", "item1"}));
    // An item's element is its distance from the top item, counted round the end: item 1 gives 1 -
    // 8 + 10 = 3. Item 5 would give 7, outside the four elements, so its index is negative.
    EXPECT_EQ(list->itemToElementIndex(1), 3);
    EXPECT_EQ(list->itemToElementIndex(8), 0);
    EXPECT_LT(list->itemToElementIndex(5), 0);
    list->scrollTo(7);
    EXPECT_EQ(shown(list), (Strings{"item7", "item8", "item9", "item0"}));
    EXPECT_EQ(list->itemToElementIndex(0), 3);

    // Without the focus, the element showing the selection (item 0) still
    // plays "Focus"; the others do not.
    list->setFocused(false);
    // The notes of the faces are cleared after the focus is taken away, so that they hold just
    // what updateElements() starts.
    for (s32 i = 0; i < list->getElementCount(); ++i) {
        nodeCast<ControlNode>(list->getElementNode(i))->setFocused(false);
        auto* face = dynamic_cast<TestHitBox*>(list->getElementNode(i)->findChildByName(SNameId("Face"), 1));
        face->started.clear();
    }
    list->updateElements();
    for (s32 i = 0; i < list->getElementCount(); ++i) {
        auto* face = dynamic_cast<TestHitBox*>(list->getElementNode(i)->findChildByName(SNameId("Face"), 1));
        EXPECT_EQ(face->started, i == 3 ? Strings{"Focus"} : Strings{}) << "element " << i;
    }

    struct SCase {
        bool circular;
        s32 index, wrapped;
    };
    // With 10 items a circular index wraps both ways: 23 gives 3, and -11 gives 9, where the
    // remainder in C++ alone would be -1. A list that is not circular clamps to 0 to 9.
    const SCase cases[] = {{true, -1, 9},
                           {true, -10, 0},
                           {true, -11, 9},
                           {true, 10, 0},
                           {true, 23, 3},
                           {false, -1, 0},
                           {false, 12, 9},
                           {false, 4, 4}};
    for (const SCase& c : cases) {
        list->setCircular(c.circular);
        EXPECT_EQ(list->wrapIndex(c.index), c.wrapped) << c.circular << " " << c.index;
    }
    list->setItemsCount(0);
    // The list is not circular at this point, and a clamp to the last item would give -1; an empty
    // list has to answer 0.
    EXPECT_EQ(list->wrapIndex(5), 0);
}

TEST_F(ListNodeTest, ANonCircularListClampsItsTopItemAndDrivesItsButtonsAndSlider) {
    ListNode* list = openWith("Rows", 10, false);
    list->setPropertyByName("TopItem", core::refptr<IPropertyData>(new CPropertyDataInt(9)));
    // The last full window of 10 items in 4 elements starts at 10 - 4 = 6, so 9 is cut to 6.
    EXPECT_EQ(list->getTopItem(), 6);
    EXPECT_EQ(shown(list), (Strings{"item6", "item7", "item8", "item9"}));
    auto* prev = nodeCast<ControlNode>(list->getPrevButton());
    auto* next = nodeCast<ControlNode>(list->getNextButton());
    ASSERT_NE(prev, nullptr);
    ASSERT_NE(next, nullptr);
    // A button is enabled while the list can still scroll its way: at the end that is the previous
    // one, at the start the next one.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    SliderNode* slider = list->getSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->getMinValue(), 0.f);
    // The slider runs over the number of items, 0 to 10, and not over the possible top items, 0 to
    // 6. Its delta is the 4 elements of the window.
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 10.f);
    EXPECT_FLOAT_EQ(slider->getValue(), 6.f);
    EXPECT_FLOAT_EQ(slider->getDeltaValue(), 4.f);

    // The list owns the slider's range: scrolling puts its minimum back.
    slider->setMinValue(3.f);
    list->scrollTo(0);
    EXPECT_FLOAT_EQ(slider->getMinValue(), 0.f);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    Manager->render(Driver);

    // Dragging the slider's knob to the middle scrolls to the fifth line.
    click(320, kListY + 50);
    EXPECT_EQ(list->getTopItem(), 5);
    // Half of 0 to 10 is 5, which lies below the limit of 6, so the list does not cut it and the
    // two agree.
    EXPECT_FLOAT_EQ(slider->getValue(), 5.f);
    EXPECT_EQ(shown(list), (Strings{"item5", "item6", "item7", "item8"}));

    // Keys stay with the list, never its slider (which took the focus).
    takeHeard();
    key(ECK_END);
    // Had the key moved the slider, the top item would have followed it.
    EXPECT_EQ(list->getTopItem(), 5);

    // The next button scrolls by a line and, listing, selects.
    list->setSelectWhileListingOn(true);
    // The button spans window y 210 to 230. One line on from 5 is 6, the last full window, and the
    // selection goes to the new top item.
    click(110, kListY + 120);
    EXPECT_EQ(list->getTopItem(), 6);
    EXPECT_EQ(list->getSelectedItem(), 6);
    const Strings heard = takeHeard();
    // The click may bring other events as well, so the test looks for the two it needs and does
    // not compare the whole list.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "69:6"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "68 Items"), heard.end());
}

TEST_F(ListNodeTest, AGridByColumnsClampsItsTopItemToTheLastFullWindow) {
    // 4 x 4 cells by columns: 30 items make 8 columns of 4, the last window
    // starts at column 4.
    ListNode* list = openWith("Cells", 30, false, intProperty("Orientation", ListNode::ELO_GRID_BY_COLUMNS));
    ASSERT_EQ(list->getElementCount(), 16);
    list->scrollTo(100);
    // Column 4 starts at item 4 x 4 = 16. That window reaches to 31 while the items end at 29, so
    // its last two cells have no item; a limit of 30 - 16 = 14 would start in the middle of a
    // column.
    EXPECT_EQ(list->getTopItem(), 16);
}

TEST_F(ListNodeTest, TheSelectionsFocusReachesItsElementsChildrenOnly) {
    ListNode* list = openWith("Framed", 10, false);
    list->setFocused(false);
    BaseNode* element = list->getElementNode(0);
    nodeCast<ControlNode>(element)->setFocused(false);
    auto* frame = dynamic_cast<TestHitBox*>(element->findChildByName(SNameId("Frame"), 1));
    auto* glow = dynamic_cast<TestHitBox*>(element->findChildByName(SNameId("Glow")));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(glow, nullptr);
    frame->started.clear();
    glow->started.clear();
    list->updateElements();
    // Glow sits inside Frame and not directly in the element. It has a "Focus" state of its own,
    // but the list does not start it.
    EXPECT_EQ(frame->started, Strings{"Focus"});
    EXPECT_EQ(glow->started, Strings{});
}

TEST_F(ListNodeTest, AListWithRoomForAllItemsNeverScrolls) {
    for (const bool circular : {true, false}) {
        ListNode* list = openWith("Rows", 3, circular);
        // Three items fit into four elements, so the top item stays 0. Being circular does not
        // change that: the fourth element is hidden and does not show item0 again.
        list->scrollTo(2);
        EXPECT_EQ(list->getTopItem(), 0) << circular;
        EXPECT_EQ(shown(list), (Strings{"item0", "item1", "item2", "-"})) << circular;
    }
}

TEST_F(ListNodeTest, ArrowsMoveTheSelectionAndStopAtTheEndUnlessCircular) {
    struct SCase {
        bool circular;
        s32 from;
        u32 key;
        bool handled;
        s32 selected, top;
        s32 orientation = ListNode::ELO_VERTICAL;
    };
    // The window moves when the new selection is outside it, and then starts at the selection.
    // Down from 3 goes to 4, outside 0 to 3, so the top becomes 4; Up to 2 leaves it at 0.
    // Selecting 9 first puts the top at 9 in a circular list, whose window 9, 0, 1, 2 already
    // holds item 0, and at 6 otherwise, the last full window. A vertical list does not take Right,
    // nor a horizontal one Up.
    const SCase cases[] = {
        {false, 9, ECK_DOWN, false, 9, 6},
        {true, 9, ECK_DOWN, true, 0, 9},
        {false, 0, ECK_UP, false, 0, 0},
        {true, 0, ECK_UP, true, 9, 9},
        {false, 3, ECK_DOWN, true, 4, 4},
        {false, 3, ECK_UP, true, 2, 0},
        {false, 3, ECK_RIGHT, false, 3, 0},
        {false, 3, ECK_UP, false, 3, 3, ListNode::ELO_HORIZONTAL},
    };
    for (const SCase& c : cases) {
        ListNode* list = openWith("Rows", 10, c.circular, intProperty("Orientation", c.orientation));
        list->setSelectedItem(c.from, true);
        list->setFocused(true);
        // Selecting the first item is told as well and must not be counted as the key's doing.
        takeHeard();
        EXPECT_EQ(key(c.key), c.handled) << c.circular << " from " << c.from;
        EXPECT_EQ(list->getSelectedItem(), c.selected) << c.circular << " from " << c.from;
        EXPECT_EQ(list->getTopItem(), c.top) << c.circular << " from " << c.from;
        const Strings heard = takeHeard();
        // A handled key tells of the selection once and, unlike a click, sends neither 68 nor 70.
        EXPECT_EQ(heard, c.handled ? Strings{"69:" + std::to_string(c.selected)} : Strings{})
            << c.circular << " from " << c.from;
        // The element showing the selection holds the focus.
        const BaseNode* element = list->getElementNode(list->itemToElementIndex(c.selected));
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(nodeCast<ControlNode>(element)->isFocused()) << c.circular << " from " << c.from;
    }
}

TEST_F(ListNodeTest, ClickingAnElementSelectsItsItemAndACheckBoxChecksIt) {
    ListNode* list = openWith("Checks", 10, false);
    list->scrollTo(2);
    takeHeard();
    // Element1 shows item 3.
    click(kListX + 50, kListY + 37);
    EXPECT_EQ(list->getSelectedItem(), 3);
    EXPECT_EQ(takeHeardSorted(), (Strings{"68 Items", "70:3 Element1"})) << "a click selects without 69";

    // The check box of Element2 (item 4).
    click(kListX + 190, kListY + 62);
    // The point at x 290, y 162 lies in the box, x 280 to 300, of element 2, y 150 to 175. The box
    // takes the click, so the selection stays at 3 and no 70 is told.
    EXPECT_TRUE(list->isItemChecked(4));
    EXPECT_EQ(list->getSelectedItem(), 3);
    // The box tells of its own change too, which the list lets pass.
    EXPECT_EQ(takeHeardSorted(), (Strings{"68 CheckBox", "71:4 1"}));
    click(kListX + 190, kListY + 62);
    EXPECT_FALSE(list->isItemChecked(4));
    EXPECT_EQ(takeHeardSorted(), (Strings{"68 CheckBox", "71:4 0"}));

    // The check follows its item when the list scrolls.
    click(kListX + 190, kListY + 62);
    // Item 4 moves from element 2 to element 1. The check belongs to the item while the box
    // belongs to the element, so the list has to set the boxes again when its window moves.
    list->scrollTo(3);
    const auto* box = nodeCast<CheckBoxNode>(list->getElementNode(1)->findChildByName(SNameId("CheckBox"), 1));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(nodeCast<CheckBoxNode>(list->getElementNode(0)->findChildByName(SNameId("CheckBox"), 1))->isChecked());
}

TEST_F(ListNodeTest, HoveringAnElementTellsItsItem) {
    ListNode* list = openWith("Rows", 10, true);
    list->scrollTo(9);
    // From 9 the circular window shows 9, 0, 1, 2, so y 130 is in element 1 with item 0 and y 155
    // in element 2 with item 1.
    move(kListX + 50, kListY + 30);
    EXPECT_EQ(takeHeard(), (Strings{"72:0"}));
    move(kListX + 50, kListY + 55);
    // Not sorted here, as the order counts: the old item is left before the new one is entered.
    EXPECT_EQ(takeHeard(), (Strings{"73:0", "72:1"}));

    // The list takes its elements' hover and click starts, and leaves those
    // of its other parts (a button) alone.
    auto* element = nodeCast<ControlNode>(list->getElementNode(0));
    auto* next = nodeCast<ControlNode>(list->getNextButton());
    ASSERT_NE(element, nullptr);
    ASSERT_NE(next, nullptr);
    // These events are made by hand because the test needs the list's return value, which is not
    // seen when the scene delivers them.
    core::refptr<CEventControlHoverIn> hoverElement(new CEventControlHoverIn(element));
    core::refptr<CEventControlHoverIn> hoverButton(new CEventControlHoverIn(next));
    EXPECT_TRUE(list->onChildHovered(hoverElement.get()));
    EXPECT_FALSE(list->onChildHovered(hoverButton.get()));
    core::refptr<CEventControlClickStarted> startElement(new CEventControlClickStarted(element));
    core::refptr<CEventControlClickStarted> startButton(new CEventControlClickStarted(next));
    EXPECT_TRUE(list->onChildClickStarted(startElement.get()));
    EXPECT_FALSE(list->onChildClickStarted(startButton.get()));
}

TEST_F(ListNodeTest, FewerItemsThanTheSelectionWrapOrClampIt) {
    struct SCase {
        bool circular;
        s32 count, selected;
    };
    // Selection 8 no longer fits into 5 items: the circular list wraps it to 8 - 5 = 3, the other
    // clamps it to the last item, 4. With no items both fall back to 0, and that is still told.
    const SCase cases[] = {{true, 5, 3}, {false, 5, 4}, {true, 0, 0}, {false, 0, 0}};
    for (const SCase& c : cases) {
        ListNode* list = openWith("Rows", 10, c.circular);
        list->setSelectedItem(8, true);
        takeHeard();
        list->setPropertyByName("ItemsCount", core::refptr<IPropertyData>(new CPropertyDataInt(c.count)));
        EXPECT_EQ(list->getItemsCount(), static_cast<u32>(c.count));
        EXPECT_EQ(list->getSelectedItem(), c.selected) << c.circular << " " << c.count;
        EXPECT_EQ(takeHeard(), (Strings{"69:" + std::to_string(c.selected)})) << c.circular << " " << c.count;
        EXPECT_EQ(list->getItemText(c.count, 0), core::stringw());
    }
}

TEST_F(ListNodeTest, CopiesItsItemsWithTheirOwnReferencesAndAnswersEmptyPastThem) {
    ListNode* list = openWith("Rows", 3, true);
    const core::refptr<ImageTextureResource> texture = test::makeImageTexture(4, 4);
    core::refptr<AtlasTextureResource> frame = test::makeFrame(nullptr, L"frame", texture.get());
    // getItem() gives the item itself, so these writes go straight into its fields. The image and
    // the data each hold a reference to the frame.
    list->getItem(1)->images.push_back(frame);
    list->getItem(1)->itemData.share(frame.get());
    list->getItem(2)->enabled = false;
    list->getItem(2)->templateName = SNameId("Rows");
    list->setItemText(0, 2, L"third");
    // The first number is the item, the second the text within it. Writing text 2 leaves the
    // skipped text 1 empty.
    EXPECT_EQ(list->getItemText(0, 1), core::stringw());
    const s32 held = frame->getReferenceCount();

    core::refptr<BaseNode> copy(list->cloneNode());
    ListNode* copied = nodeCast<ListNode>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getItemsCount(), 3u);
    EXPECT_EQ(copied->getItemText(0, 2), core::stringw(L"third"));
    EXPECT_EQ(copied->getItemData(1), frame.get());
    EXPECT_FALSE(copied->isItemEnabled(2));
    EXPECT_EQ(copied->getItemTemplateName(2), SNameId("Rows"));
    // held was read after the original had taken its references, so the two more are the copy's
    // own, one for the image and one for the data.
    EXPECT_EQ(frame->getReferenceCount(), held + 2);
    // This frees the copy, so copied must not be used from here on. Both of its references have to
    // be given back.
    copy = nullptr;
    EXPECT_EQ(frame->getReferenceCount(), held);

    // Items end at 2, so index 3 is answered with null, false or an empty name.
    EXPECT_EQ(list->getItemData(3), nullptr);
    EXPECT_FALSE(list->isItemEnabled(3));
    EXPECT_FALSE(list->isItemChecked(3));
    EXPECT_TRUE(list->getItemTemplateName(3).isEmpty());

    // The image reaches the image part of the element that shows the item.
    list->updateElements();
    auto* image = nodeCast<SpriteNode>(list->getElementNode(1)->findChildByName(SNameId("Image"), 1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getAtlasTexture(), frame.get());
    EXPECT_FALSE(nodeCast<ControlNode>(list->getElementNode(2))->isEnabled());

    EXPECT_EQ(open("FakeSlider")->getSlider(), nullptr) << "a \"Slider\" that is no slider";
}

TEST_F(ListNodeTest, ReadsAndWritesItsItemsAndSettings) {
    const std::string strings = "<stringwArray Name=\"Strings\"><stringw Value=\"a\" /><stringw Value=\"b\" />"
                                "<stringw Value=\"c\" /></stringwArray>";
    // Read before the list has elements: the selection scrolls a window
    // that the template then shows whole.
    ListNode* list = open("Rows",
                          intProperty("ItemsCount", 3) + intProperty("SelectedItem", 2) + strings +
                              intProperty("SeparationItemIndex", 0));
    EXPECT_EQ(list->getItemsCount(), 3u);
    EXPECT_EQ(list->getSelectedItem(), 2);
    // Three items fit into four elements, so the top item has to go back to 0 although item 2 is
    // selected; otherwise "a" would not come first.
    EXPECT_EQ(shown(list), (Strings{"a", "b", "c", "-"}));

    core::refptr<CProperties> saved(new CProperties());
    list->writeProperties(*saved);
    // A separation index of 0 is a real place and has to be written, not taken for unset.
    for (const char* key : {"SelectedItem", "ItemsCount", "Strings", "SeparationItemIndex"})
        EXPECT_GE(saved->indexOf(key), 0) << key;
    // These three have their default values here, the top item being back at 0, and defaults are
    // left out.
    EXPECT_LT(saved->indexOf("TopItem"), 0);
    EXPECT_LT(saved->indexOf("SeparatorWidth"), 0);
    EXPECT_LT(saved->indexOf("Circular"), 0);

    core::refptr<ListNode> loaded(new ListNode());
    // This list has no manager and no elements, so its items and its selection have to load
    // without a window to show them.
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getItemsCount(), 3u);
    EXPECT_EQ(loaded->getItemText(2, 0), core::stringw(L"c"));
    EXPECT_EQ(loaded->getSelectedItem(), 2);
    EXPECT_EQ(loaded->getSeparationItemIndex(), 0);

    core::refptr<CProperties> none(new CProperties());
    core::refptr<ListNode>(new ListNode())->writeProperties(*none);
    EXPECT_EQ(none->getCount(), 1u) << "IsFocusOnHover differs from a control's";
}

} // namespace
