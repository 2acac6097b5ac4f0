#pragma once

#include "controls/BaseListNode.h"

namespace qen {

class CEventKeyInputDown;

// The engine's list control: a grid of element nodes copied from the
// template's "Element" that shows a window of the items, starting at
// TopItem, with a selection, the arrow keys, the previous and next
// buttons and a slider kept in step with the scrolling, optional circular
// wrapping, a gap after one element and check boxes inside the elements.
// It tells its parent of selections, clicks, checks and hovers (EET_LIST_SELECTION_CHANGED,
// EET_LIST_ITEM_CLICKED, EET_LIST_ITEM_CHECKED, EET_LIST_ITEM_HOVER_IN and EET_LIST_ITEM_HOVER_OUT) and of user
// changes (EET_CONTROL_VALUE_CHANGED).
//
// An element shows its item through its direct children: every text node
// "Text" gets one text of the item, every sprite "Image" one image, a
// check box "CheckBox" the item's check. Only the visible elements exist
// and are refreshed: scrolling costs the elements, not the items.
class ListNode : public BaseListNode {
    QEN_REFLECTIVE_CLASS(ListNode,
                         BaseListNode,
                         15,
                         L"ListNode",
                         QEN_PROPERTY("SelectedItem", selectAndScrollTo, getSelectedItem),
                         QEN_PROPERTY("TopItem", scrollTo, getTopItem),
                         QEN_PROPERTY("ItemsCount", setItemsCount, getItemsCountValue),
                         QEN_PROPERTY("Strings", setStrings, getStrings),
                         QEN_PROPERTY_FIELD("SeparationItemIndex", SeparationItemIndex),
                         QEN_PROPERTY_FIELD("SeparatorWidth", SeparatorWidth))
    QEN_NODE_CLONE(ListNode)

public:
    // A separator narrower than this is not saved.
    static constexpr f32 kSeparatorEpsilon = 0.000001f;

    // Per line of the layout: the items on one line, the lines shown at
    // once and the lines of all items.
    struct SLineMetrics {
        s32 itemsPerLine = 0;
        s32 visibleLines = 0;
        s32 totalLines = 0;
    };

    using BaseListNode::BaseListNode;

    // --- Items -----------------------------------------------------------------

    // Appends empty items or releases items from the end, then scrolls to
    // the current top item again (which also settles the selection).
    void setItemsCount(s32 count);
    s32 getItemsCountValue() const { return static_cast<s32>(getItemsCount()); }
    // Sets one text of an item (the columns before it empty when missing);
    // shown at the next refresh. Nothing past the items.
    void setItemText(s32 item, s32 column, const core::stringw& text);
    // The text, or an empty one.
    const core::stringw& getItemText(s32 item, s32 column) const;
    // One item per string, its first text; refreshes the elements.
    void setStrings(const core::array<core::stringw>& strings);
    // The first text of every item.
    core::array<core::stringw> getStrings() const;

    // --- Elements, scrolling and selection -------------------------------------

    // The element node of that index; null outside the elements.
    BaseNode* getElementNode(s32 index) const;
    s32 getElementCount() const;
    // The element template's size; (0, 0) without one.
    core::vector2df getElementSize() const;
    s32 getColumns() const { return columns; }
    s32 getRows() const { return rows; }

    // Shows the items from the top item on in the elements, then lays them
    // out and updates the slider and the scroll buttons.
    void updateElements();
    // Makes the top item the clamped (or wrapped) index, refreshes the
    // elements and settles the selection without scrolling again.
    void scrollTo(s32 topItem);
    s32 getTopItem() const { return TopItem; }
    // Selects the wrapped or clamped item; with `scroll` the list scrolls
    // to it when it is not shown. A new selection tells the parent (EET_LIST_SELECTION_CHANGED).
    void setSelectedItem(s32 item, bool scroll);

    SLineMetrics getLineMetrics() const;
    // The index rules: an item index wrapped (circular) or clamped into
    // the items; a top item the list can show; the element showing an
    // item (outside 0 to the element count when none does).
    s32 wrapIndex(s32 index) const;
    s32 clampTopItem(s32 index) const;
    s32 itemToElementIndex(s32 item) const;

    s32 getSeparationItemIndex() const { return SeparationItemIndex; }
    void setSeparationItemIndex(s32 index) { SeparationItemIndex = index; }
    f32 getSeparatorWidth() const { return SeparatorWidth; }
    void setSeparatorWidth(f32 width) { SeparatorWidth = width; }

    // --- Overrides ----------------------------------------------------------------

    // The grid for the bounds, then new element nodes for it, laid out.
    void rebuildElements() override;
    // The list's parts, then the element's parts and the elements, which
    // scroll to the top item again. Only with a scene manager.
    void applyTemplate() override;
    // Selects the current item again, scrolling to it.
    void focusDefaultChild() override;
    // The arrows move the selection by the layout; other keys and moves
    // that change nothing go to focus navigation.
    bool onKeyDown(CEventKeyInputDown* event) override;
    bool onChildClickStarted(CEventControlClickStarted* event) override;
    bool onChildClicked(CEventControlClicked* event) override;
    bool onChildHovered(CEventControlHoverIn* event) override;
    bool onChildUnhovered(CEventControlHoverOut* event) override;
    bool onChildValueChanged(CEventControlValueChanged* event) override;
    // Enables the buttons that can scroll further; nothing when circular.
    virtual void updateScrollButtons();

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

private:
    void selectAndScrollTo(s32 item) { setSelectedItem(item, true); }
    void computeGrid();
    void layoutElements();
    void updateSlider();
    // Gives the element the item's texts, images, template, state and check.
    void showItem(BaseNode* element, const SListItem& item);
    // A click on element `element` (or its child `clicked`).
    void clickElement(s32 element, SNameId clicked);
    // The item shown by element `element`; -1 when none is.
    s32 elementItem(s32 element) const;
    void postListEvent(CEvent* event);

    s32 TopItem = 0;
    s32 SeparationItemIndex = -1;
    f32 SeparatorWidth = 0.f;
    // Child indices of the element template's sprites "Image" and text
    // nodes "Text", in child order.
    core::array<u32> imageParts;
    core::array<u32> textParts;
};

} // namespace qen
