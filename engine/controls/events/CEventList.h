#pragma once

#include "core/containers/SNameId.h"
#include "scene/events/CEventNode.h"

namespace qen {

class ListNode;

// The notifications of a list about its items, posted to the list's
// parent, bubbling. Each names the list (no reference held) and the item
// concerned by its index.
class CEventListItem : public CEventNode {
public:
    ListNode* list;
    s32 item;

protected:
    CEventListItem(ListNode* source, s32 index) : list(source), item(index) {}
};

// The selection moved to `item`.
class CEventListSelectionChanged : public CEventListItem {
    QEN_EVENT_REFLECTION(EET_LIST_SELECTION_CHANGED, EET_NODE)
    CEventListSelectionChanged(ListNode* source, s32 index) : CEventListItem(source, index) {}
};

// An element showing `item`, or a node inside it, was clicked; `node` is
// the name of the node clicked.
class CEventListItemClicked : public CEventListItem {
    QEN_EVENT_REFLECTION(EET_LIST_ITEM_CLICKED, EET_NODE)
    CEventListItemClicked(ListNode* source, s32 index, SNameId clicked)
        : CEventListItem(source, index), node(clicked) {}
    SNameId node;
};

// The check box of the element showing `item` was toggled to `checked`.
class CEventListItemChecked : public CEventListItem {
    QEN_EVENT_REFLECTION(EET_LIST_ITEM_CHECKED, EET_NODE)
    CEventListItemChecked(ListNode* source, s32 index, bool isChecked)
        : CEventListItem(source, index), checked(isChecked) {}
    bool checked;
};

// The mouse entered or left the element showing `item`.
class CEventListItemHoverIn : public CEventListItem {
    QEN_EVENT_REFLECTION(EET_LIST_ITEM_HOVER_IN, EET_NODE)
    CEventListItemHoverIn(ListNode* source, s32 index) : CEventListItem(source, index) {}
};

class CEventListItemHoverOut : public CEventListItem {
    QEN_EVENT_REFLECTION(EET_LIST_ITEM_HOVER_OUT, EET_NODE)
    CEventListItemHoverOut(ListNode* source, s32 index) : CEventListItem(source, index) {}
};

} // namespace qen
