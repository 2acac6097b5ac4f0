/*
 * Keeps a list's item records apart from the nodes that show them and gives list classes the
 * plumbing between the two. The records are owned through raw pointers, while the element nodes
 * live in a container that is a part node, so manager, transform, colour and rendering are passed
 * on to it by hand. Applying a template binds the buttons, the slider and the element model;
 * events then go to the children, these parts and finally the elements. A subclass supplies
 * rebuildElements and overrides the child event handlers it needs.
 */
#include "controls/BaseListNode.h"

#include "controls/ControlParts.h"
#include "controls/SliderNode.h"
#include "core/properties/PropertyReading.h"
#include "scene/events/CEventControl.h"

namespace qen {

BaseListNode::BaseListNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {
    setFocusOnHover(true);
    // The container is created without a parent and marked as a part before setParent, so that it
    // is adopted as a part and not as an ordinary child. Its count goes from 1 to 2 on adoption
    // and back to 1 below.
    elementContainer = new BaseNode(SContentKey(key.manager, L""), nullptr, manager);
    elementContainer->setPartNode(true);
    // Adopting a part node takes the reference the list keeps; the creation
    // reference goes.
    elementContainer->setParent(this);
    elementContainer->releaseRef();
}

BaseListNode::~BaseListNode() {
    // The field is cleared before the container is detached, so the overrides that test it skip
    // the container from here on. The final release gives back the reference held since
    // construction.
    BaseNode* container = elementContainer;
    elementContainer = nullptr;
    container->setParent(nullptr);
    container->releaseRef();
    releaseItems();
}

// Deleting a record drops its references to images and objects. Pointers obtained from getItem
// dangle afterwards.
void BaseListNode::releaseItems() {
    for (SListItem* item : items)
        delete item;
    items.clear();
}

void BaseListNode::setOrientation(s32 orientation) {
    // The range test relies on the orientations being numbered without gaps from 0 to 3: both -1
    // and 4 become vertical. The rebuild runs even when the value stays the same.
    Orientation = orientation >= ELO_VERTICAL && orientation <= ELO_GRID_BY_ROWS ? orientation : ELO_VERTICAL;
    rebuildElements();
}

// --- Items ---------------------------------------------------------------------------------

SListItem* BaseListNode::getItem(s32 index) const {
    // The bounds check the other item getters build on: with three items, -1 and 3 both give null.
    return index >= 0 && index < static_cast<s32>(items.size()) ? items[static_cast<u32>(index)] : nullptr;
}

// The pointer is borrowed: the record keeps its reference, so a caller that outlives the item
// needs one of its own.
CRefCounted* BaseListNode::getItemData(s32 index) const {
    const SListItem* item = getItem(index);
    return item ? item->itemData.get() : nullptr;
}

bool BaseListNode::isItemEnabled(s32 index) const {
    const SListItem* item = getItem(index);
    return item && item->enabled;
}

bool BaseListNode::isItemChecked(s32 index) const {
    const SListItem* item = getItem(index);
    return item && item->checked;
}

SNameId BaseListNode::getItemTemplateName(s32 index) const {
    const SListItem* item = getItem(index);
    return item ? item->templateName : SNameId();
}

// Only direct children of the container count; a node deeper inside an element gives -1. The
// const_cast just matches the array's element type for the comparison.
s32 BaseListNode::elementIndexOf(const BaseNode* node) const {
    if (!node || node->getParent() != elementContainer)
        return -1;
    return elementContainer->getChildren().linearSearch(const_cast<BaseNode*>(node));
}

// --- Template and events ----------------------------------------------------------------------

void BaseListNode::applyTemplate() {
    if (!getSceneManager())
        return;
    // The control's template comes first, because the parts are looked up in the template it has
    // just applied.
    ControlNode::applyTemplate();
    elementTemplate = findTemplatePart<BaseNode>(QEN_NAME_ID("Element"));
    prevButton = findTemplatePart<BaseNode>(QEN_NAME_ID("PrevButton"));
    nextButton = findTemplatePart<BaseNode>(QEN_NAME_ID("NextButton"));
    slider = findTemplatePart<SliderNode>(QEN_NAME_ID("Slider"));
    if (elementTemplate) {
        // Only ever copied.
        elementTemplate->setVisible(false);
        elementTemplate->setCanBeHit(false);
    }
}

bool BaseListNode::forwardToChildren(u32 mode, CEvent* event) {
    // Keys never reach the slider: they move the list's selection.
    BaseNode* scrollBar = event && !event->isOfType(EET_KEY_INPUT) ? slider.get() : nullptr;
    if (forwardToChildrenAndParts(*this, mode, event, {prevButton.get(), nextButton.get(), scrollBar}))
        return true;
    // The call above returns false both when no part took the event and when input is blocked, so
    // the gate has to be tested again before the elements are offered anything.
    if (!event || !letsInputThrough(event))
        return false;
    // A copy: an element's handling may rebuild the elements.
    const core::array<BaseNode*> elements(elementContainer->getChildren());
    // Each element is held for the whole pass, so one that a rebuild drops can still be asked for
    // its parent below.
    for (BaseNode* element : elements)
        element->grab();
    bool handled = false;
    // An element that an earlier handler took out of the container is skipped, and the first one
    // to handle the event ends the loop.
    for (u32 i = 0; i < elements.size() && !handled; ++i)
        handled = elements[i]->getParent() == elementContainer && routeToChild(elements[i], mode, event);
    for (BaseNode* element : elements)
        element->releaseRef();
    return handled;
}

// Built once, on the first call, and chained to the control's map. The rows name virtual methods,
// so a subclass that overrides a handler is reached without adding a row.
const EventMap& BaseListNode::getEventMap() {
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&BaseListNode::onChildClickStarted>(),
                                  EventMap::row<&BaseListNode::onChildClicked>(),
                                  EventMap::row<&BaseListNode::onChildHovered>(),
                                  EventMap::row<&BaseListNode::onChildUnhovered>(),
                                  EventMap::row<&BaseListNode::onChildValueChanged>(),
                              });
    return map;
}

bool BaseListNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool BaseListNode::onChildClickStarted(CEventControlClickStarted*) { return false; }
bool BaseListNode::onChildClicked(CEventControlClicked*) { return false; }
bool BaseListNode::onChildHovered(CEventControlHoverIn*) { return false; }
bool BaseListNode::onChildUnhovered(CEventControlHoverOut*) { return false; }
bool BaseListNode::onChildValueChanged(CEventControlValueChanged*) { return false; }

// --- The element container ----------------------------------------------------------------------

void BaseListNode::setSceneManager(SceneManager* manager, SceneNode* scene) {
    // The guard covers the time when no container exists, before it is made and after the
    // destructor has let go of it.
    ControlNode::setSceneManager(manager, scene);
    if (elementContainer)
        elementContainer->setSceneManager(manager, scene);
}

void BaseListNode::updateAbsoluteTransform() {
    // The list's own transform is brought up to date first, since the container's is derived from
    // its parent's.
    ControlNode::updateAbsoluteTransform();
    if (elementContainer)
        elementContainer->updateAbsoluteTransform();
}

void BaseListNode::updateAbsoluteColor() {
    ControlNode::updateAbsoluteColor();
    if (elementContainer)
        elementContainer->updateAbsoluteColor();
}

void BaseListNode::collectPartRenderItems(RenderList& list) {
    ControlNode::collectPartRenderItems(list);
    elementContainer->collectRenderItems(list);
}

// --- Copying and saving -------------------------------------------------------------------------

void BaseListNode::copyValuesFrom(const BaseNode* source) {
    ControlNode::copyValuesFrom(source);
    // A list copied onto itself must stop here: releaseItems would empty the very array that is
    // then read.
    const BaseListNode* other = nodeCast<BaseListNode>(source);
    if (!other || other == this)
        return;
    // The fields are assigned directly and not through setOrientation, so the copy rebuilds no
    // elements at this point.
    SelectedItem = other->SelectedItem;
    Circular = other->Circular;
    Orientation = other->Orientation;
    IsSelectWhileListingOn = other->IsSelectWhileListingOn;
    releaseItems();
    // The records copy their references: each copy holds its own.
    for (const SListItem* item : other->items)
        items.push_back(new SListItem(*item));
}

void BaseListNode::writeProperties(CProperties& out) const {
    // Only values that differ from a new list's are written; Circular starts as true, so it
    // appears only when false.
    ControlNode::writeProperties(out);
    if (SelectedItem != 0)
        out.setInt("SelectedItem", SelectedItem);
    if (!Circular)
        out.setBool("Circular", false);
    if (Orientation != ELO_VERTICAL)
        out.setInt("Orientation", Orientation);
    if (IsSelectWhileListingOn)
        out.setBool("IsSelectWhileListingOn", true);
}

void BaseListNode::readProperties(const CProperties& in) {
    ControlNode::readProperties(in);
    readPresent(in, "Circular", Circular);
    // Orientation goes through its setter, which replaces an unknown value and rebuilds the
    // elements. A property that is absent keeps the current value.
    s32 orientation = Orientation;
    if (readPresent(in, "Orientation", orientation))
        setOrientation(orientation);
    readPresent(in, "IsSelectWhileListingOn", IsSelectWhileListingOn);
}

} // namespace qen
