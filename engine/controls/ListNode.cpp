/*
 * Shows a scrolling window onto a list of item records through a grid of element nodes cloned from
 * one template, and turns keys, clicks, hovers and slider moves into scrolling, selection and
 * events. TopItem is the item in the first element, and columns and rows size the window; the
 * index rules translate between items and elements with these. Applying the template finds the
 * text and image parts, builds the grid and then scrolls, in that order. scrollTo clamps TopItem,
 * refills the elements from the records, then reapplies the selection and the slider.
 */
#include "controls/ListNode.h"

#include "controls/CheckBoxNode.h"
#include "controls/SliderNode.h"
#include "controls/events/CEventList.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/properties/PropertyReading.h"
#include "device/events/CEventKeyInput.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

#include <algorithm>
#include <cstdio>

namespace qen {

namespace {

// More items than this are never made, whatever a file or caller asks.
constexpr s32 kMaxItemsCount = 1 << 20;
// More elements than this come from broken sizes, not from a screen.
constexpr s32 kMaxElementCount = 4096;

// How many elements of `size` fit into `length`, truncated; 0 for a size
// or length that is not positive (or not a number).
s32 elementsFitting(f32 length, f32 size) {
    // The negated test also catches NaN, which fails every ordered comparison; the test on the
    // count works the same way.
    if (!(size > 0.f))
        return 0;
    const f32 count = length / size;
    if (!(count >= 1.f))
        return 0;
    // The cap comes before the cast, since converting a float beyond the integer's range is
    // undefined. A length of 100 and a size of 30 give 3.33, so 3.
    return count >= static_cast<f32>(kMaxElementCount) ? kMaxElementCount : static_cast<s32>(count);
}

const core::stringw& emptyText() {
    static const core::stringw empty;
    return empty;
}

} // namespace

// --- Items -------------------------------------------------------------------------------------

void ListNode::setItemsCount(s32 count) {
    if (count < 0)
        count = 0;
    if (count > kMaxItemsCount) {
        core::log(ELL_WARNING, "ListNode: %d items asked for, keeping %d", count, kMaxItemsCount);
        count = kMaxItemsCount;
    }
    const u32 wanted = static_cast<u32>(count);
    // The list owns its records through plain pointers, so each is deleted before its slot goes.
    // Trimming from the end keeps the other items' indexes.
    while (items.size() > wanted) {
        delete items.getLast();
        items.erase(items.size() - 1);
    }
    if (items.size() < wanted) {
        items.setCapacity(wanted);
        while (items.size() < wanted)
            items.push_back(new SListItem());
    }
    // Runs even when the count is unchanged. It also brings the selection into the new range: with
    // 5 items left, a selection of 7 becomes 4, or 2 in a circular list, and that change is
    // posted.
    scrollTo(TopItem);
}

// Changes the record only; the elements show the text after the next updateElements.
void ListNode::setItemText(s32 item, s32 column, const core::stringw& text) {
    SListItem* record = getItem(item);
    if (!record || column < 0)
        return;
    // Columns may be set in any order: column 2 of an item without texts adds three entries,
    // leaving columns 0 and 1 empty.
    while (static_cast<s32>(record->texts.size()) <= column)
        record->texts.push_back(core::stringw());
    record->texts[static_cast<u32>(column)] = text;
}

// The reference is to the record's own string or to the shared empty one, so copy it before
// changing the item's texts or the item count.
const core::stringw& ListNode::getItemText(s32 item, s32 column) const {
    const SListItem* record = getItem(item);
    if (!record || column < 0 || column >= static_cast<s32>(record->texts.size()))
        return emptyText();
    return record->texts[static_cast<u32>(column)];
}

// Replaces column 0 and the count; the other columns and the images of items that remain are kept.
// setItemsCount already refreshes the elements, but with the old texts, hence the second pass.
void ListNode::setStrings(const core::array<core::stringw>& strings) {
    setItemsCount(static_cast<s32>(strings.size()));
    // The second bound matters when setItemsCount capped the count below the number of strings.
    for (u32 i = 0; i < strings.size() && i < items.size(); ++i)
        setItemText(static_cast<s32>(i), 0, strings[i]);
    updateElements();
}

core::array<core::stringw> ListNode::getStrings() const {
    core::array<core::stringw> strings(items.size());
    for (u32 i = 0; i < items.size(); ++i)
        strings.push_back(getItemText(static_cast<s32>(i), 0));
    return strings;
}

// --- Index rules ---------------------------------------------------------------------------------

ListNode::SLineMetrics ListNode::getLineMetrics() const {
    // A line is a column of the grid when filling by columns, a row when filling by rows, and a
    // single item in a plain list.
    SLineMetrics metrics;
    switch (getOrientation()) {
    case ELO_HORIZONTAL:
        metrics.itemsPerLine = 1;
        metrics.visibleLines = columns;
        break;
    case ELO_GRID_BY_COLUMNS:
        metrics.itemsPerLine = rows;
        metrics.visibleLines = columns;
        break;
    case ELO_GRID_BY_ROWS:
        metrics.itemsPerLine = columns;
        metrics.visibleLines = rows;
        break;
    default:
        metrics.itemsPerLine = 1;
        metrics.visibleLines = rows;
        break;
    }
    const s32 n = getItemsCountValue();
    const s32 p = metrics.itemsPerLine;
    // Rounds up so that a partly filled last line counts: 10 items at 3 per line give 12 / 3 = 4.
    // A grid without cells has no lines, which also avoids dividing by zero.
    metrics.totalLines = p > 0 ? (n + p - 1) / p : 0;
    return metrics;
}

// A circular list counts round, another one stops at the nearest end: with 10 items, 12 gives 2 or
// 9, and -3 gives 7 or 0. An empty list also gives 0, which is no item, so the result must still
// be compared with the count.
s32 ListNode::wrapIndex(s32 index) const {
    const s32 n = getItemsCountValue();
    if (n == 0)
        return 0;
    if (index >= 0) {
        if (index < n)
            return index;
        return isCircular() ? index % n : n - 1;
    }
    if (!isCircular())
        return 0;
    // The remainder of a negative index is negative or zero: -3 becomes 10 - 3 = 7, while -10
    // leaves 0 and needs its own case, or the result would be n.
    const s32 remainder = index % n;
    return remainder == 0 ? 0 : n + remainder;
}

s32 ListNode::clampTopItem(s32 index) const {
    if (isCircular())
        return wrapIndex(index);
    if (columns * rows == 0 || items.empty() || index < 0)
        return 0;
    const SLineMetrics metrics = getLineMetrics();
    // The last top item is the one that still fills the window with lines: 10 items in rows of 3
    // make 4 lines, and with 2 visible the limit is (4 - 2) * 3 = 6. The outer max covers lists
    // shorter than the window.
    return std::min(index, std::max(0, (metrics.totalLines - metrics.visibleLines) * metrics.itemsPerLine));
}

// The result can be negative or past the last element for an item outside the window, so callers
// check it against the element count.
s32 ListNode::itemToElementIndex(s32 item) const {
    const s32 n = getItemsCountValue();
    if (n == 0)
        return -1;
    const s32 e = getElementCount();
    if (TopItem + e < n || (TopItem <= item && item < n))
        return item - TopItem;
    // The window wraps past the end to the first items.
    if (item < 0)
        return -1;
    // With 10 items, 4 elements and top item 8, the window shows 8, 9, 0, 1: wrapped is 12 % 10 =
    // 2, so item 0 is at 0 + 4 - 2 = 2 and item 1 at 3.
    const s32 wrapped = (TopItem + e) % n;
    return item < wrapped ? item + e - wrapped : -1;
}

// Gives -1 only for an empty list, as wrapIndex lands on an existing item otherwise.
s32 ListNode::elementItem(s32 element) const {
    const s32 item = wrapIndex(TopItem + element);
    return item < getItemsCountValue() ? item : -1;
}

// --- Elements ----------------------------------------------------------------------------------------

BaseNode* ListNode::getElementNode(s32 index) const {
    const core::array<BaseNode*>& elements = getElementContainer()->getChildren();
    return index >= 0 && index < static_cast<s32>(elements.size()) ? elements[static_cast<u32>(index)] : nullptr;
}

s32 ListNode::getElementCount() const { return static_cast<s32>(getElementContainer()->getChildren().size()); }

core::vector2df ListNode::getElementSize() const {
    const BaseNode* element = getElementTemplate();
    return element ? core::vector2df(element->getBounds().x, element->getBounds().y) : core::vector2df();
}

void ListNode::computeGrid() {
    columns = 0;
    rows = 0;
    if (!getElementTemplate())
        return;
    const core::vector2df element = getElementSize();
    columns = elementsFitting(getBounds().x, element.x);
    rows = elementsFitting(getBounds().y, element.y);
    // A plain list keeps one cell across its direction even if the element is larger than the list
    // there.
    if (getOrientation() == ELO_HORIZONTAL)
        rows = 1;
    else if (getOrientation() == ELO_VERTICAL)
        columns = 1;
    if (columns * rows > kMaxElementCount) {
        core::log(ELL_WARNING, "ListNode: a grid of %d x %d elements, keeping %d", columns, rows, kMaxElementCount);
        // Columns win over rows: 100 x 50 would be 5000 elements, so 4096 / 100 leaves 40 rows.
        // The product was positive, so columns is not zero here.
        rows = kMaxElementCount / columns;
    }
}

void ListNode::rebuildElements() {
    computeGrid();
    BaseNode* container = getElementContainer();
    // An element's index is its position among the container's children, so the old ones must go
    // before the new ones are cloned in.
    container->removeAllChildren();
    if (BaseNode* element = getElementTemplate()) {
        const s32 count = columns * rows;
        for (s32 i = 0; i < count; ++i) {
            BaseNode* copy = element->cloneNode(container);
            if (!copy)
                continue;
            c8 name[32];
            std::snprintf(name, sizeof(name), "Element%d", static_cast<int>(i));
            copy->setName(SNameId(name));
            copy->setVisible(true);
            copy->setCanBeHit(true);
        }
    }
    layoutElements();
}

void ListNode::layoutElements() {
    const s32 count = columns * rows;
    // A failed clone leaves fewer elements than cells, and the loops below would then reach a null
    // node.
    if (count == 0 || getElementCount() < count)
        return;
    const core::vector2df size = getElementSize();
    const s32 orientation = getOrientation();
    if (orientation == ELO_VERTICAL || orientation == ELO_HORIZONTAL) {
        const bool vertical = orientation == ELO_VERTICAL;
        const f32 step = vertical ? size.y : size.x;
        f32 offset = 0.f;
        for (s32 i = 0; i < count; ++i) {
            getElementNode(i)->setPosition(vertical ? core::vector3df(0.f, offset, 0.f)
                                                    : core::vector3df(offset, 0.f, 0.f));
            offset += step;
            // The gap follows an element, not an item, so it stays in place while the list
            // scrolls. With step 20, index 1 and width 0.5 the elements start at 0, 20 and 50.
            // Grids have no gap.
            if (i == SeparationItemIndex)
                offset += step * SeparatorWidth;
        }
        return;
    }
    for (s32 c = 0; c < columns; ++c) {
        for (s32 r = 0; r < rows; ++r) {
            // In a grid of 3 columns and 2 rows, element 3 is at column 1, row 1 when filled by
            // columns, and at column 0, row 1 when filled by rows.
            const s32 index = orientation == ELO_GRID_BY_COLUMNS ? c * rows + r : r * columns + c;
            getElementNode(index)->setPosition(
                core::vector3df(static_cast<f32>(c) * size.x, static_cast<f32>(r) * size.y, 0.f));
        }
    }
}

void ListNode::showItem(BaseNode* element, const SListItem& item) {
    ControlNode* control = nodeCast<ControlNode>(element);
    if (control)
        control->setTemplateName(item.templateName);
    const core::array<BaseNode*>& parts = element->getChildren();
    // textParts and imageParts hold child positions found in the element template, so they fit
    // only elements with the same child order; a missing part or one of another class is skipped.
    for (u32 k = 0; k < textParts.size(); ++k) {
        if (textParts[k] >= parts.size())
            continue;
        TextNode* text = nodeCast<TextNode>(parts[textParts[k]]);
        if (!text)
            continue;
        // The k-th text part shows column k. Missing texts are written as empty because the
        // element may still show another item's text.
        text->setText(k < item.texts.size() ? item.texts[k] : emptyText());
        // Setting the wrap again lays the new text out.
        text->setWordWrap(text->getWordWrap());
    }
    for (u32 k = 0; k < imageParts.size(); ++k) {
        if (imageParts[k] >= parts.size())
            continue;
        if (SpriteNode* sprite = nodeCast<SpriteNode>(parts[imageParts[k]]))
            sprite->setAtlasTexture(k < item.images.size() ? item.images[k].get() : nullptr);
    }
    if (control)
        control->setEnabled(item.enabled);
}

void ListNode::updateElements() {
    const s32 n = getItemsCountValue();
    const s32 selected = itemToElementIndex(SelectedItem);
    // Indexes are checked on every pass: an element's handlers may change
    // the elements.
    for (s32 b = 0; b < getElementCount(); ++b) {
        BaseNode* element = getElementNode(b);
        s32 item = b + TopItem;
        if (item >= n) {
            // Wrapping needs more items than elements, or one item would appear twice; otherwise
            // the spare elements are hidden.
            if (isCircular() && getElementCount() < n) {
                item %= n;
            } else {
                element->setVisible(false);
                continue;
            }
        }
        element->setVisible(true);
        const SListItem& record = *items[static_cast<u32>(item)];
        showItem(element, record);
        if (b == selected)
            element->setState(QEN_NAME_ID("Focus"), nullptr, 1);
        // The record is the source of the check mark; onChildClicked writes a user's change back
        // to it, so it survives scrolling.
        if (auto* box = nodeCast<CheckBoxNode>(element->findChildByName(QEN_NAME_ID("CheckBox"), 1)))
            box->setChecked(record.checked);
    }
    layoutElements();
    updateSlider();
    updateScrollButtons();
}

// --- Scrolling and selection ---------------------------------------------------------------------

void ListNode::scrollTo(s32 topItem) {
    // When all items fit there is nothing to scroll, so the top item is 0 even in a circular list.
    TopItem = getElementCount() >= getItemsCountValue() ? 0 : clampTopItem(topItem);
    updateElements();
    // Passing false matters: setSelectedItem calls scrollTo when asked to scroll, and the two
    // would otherwise call each other again.
    setSelectedItem(SelectedItem, false);
    updateSlider();
}

// The slider counts lines, not items: with 3 items per line, 4 lines, 2 visible and top item 6,
// its value is 2, its maximum 4 and its delta 2. Without lines it keeps its old values.
void ListNode::updateSlider() {
    SliderNode* bar = getSlider();
    if (!bar)
        return;
    const SLineMetrics metrics = getLineMetrics();
    if (metrics.itemsPerLine == 0 || metrics.visibleLines == 0 || metrics.totalLines == 0)
        return;
    bar->setMinValue(0.f);
    bar->setMaxValue(static_cast<f32>(metrics.totalLines));
    bar->setValue(static_cast<f32>(TopItem / metrics.itemsPerLine));
    bar->setDeltaValue(static_cast<f32>(metrics.visibleLines));
}

void ListNode::updateScrollButtons() {
    if (isCircular())
        return;
    if (auto* prev = nodeCast<ControlNode>(getPrevButton()))
        prev->setEnabled(TopItem != 0);
    // Next is enabled while the top item could still grow: with 10 items in 4 rows, top item 6 is
    // the last, as 7 is clamped back to 6.
    if (auto* next = nodeCast<ControlNode>(getNextButton()))
        next->setEnabled(clampTopItem(TopItem + 1) != TopItem);
}

// Inside the window the selected element takes the focus if the list has it; outside, the focused
// child loses it, and the window follows only when scroll is set.
void ListNode::setSelectedItem(s32 item, bool scroll) {
    const s32 previous = SelectedItem;
    SelectedItem = wrapIndex(item);
    const s32 element = itemToElementIndex(SelectedItem);
    if (element < 0 || element >= getElementCount()) {
        if (ControlNode* focused = getFocusedChild())
            focused->setFocused(false);
        if (scroll)
            scrollTo(SelectedItem);
    } else if (isFocused()) {
        ControlNode* shown = nodeCast<ControlNode>(getElementNode(element));
        if (shown && !shown->isFocused())
            shown->setFocused(true);
    }
    // When scrollTo calls back into this method, SelectedItem already has its new value, so only
    // the outer call posts the event.
    if (SelectedItem != previous)
        postListEvent(new CEventListSelectionChanged(this, SelectedItem));
}

void ListNode::focusDefaultChild() { setSelectedItem(SelectedItem, true); }

// Takes over the caller's reference from new; the event must not be used afterwards.
void ListNode::postListEvent(CEvent* event) {
    postEventToParent(ERM_BUBBLE, event);
    event->releaseRef();
}

// --- Input -----------------------------------------------------------------------------------------

bool ListNode::onKeyDown(CEventKeyInputDown* event) {
    s32 step = 0;
    const s32 orientation = getOrientation();
    const bool vertical = orientation != ELO_HORIZONTAL;
    const bool horizontal = orientation != ELO_VERTICAL;
    // In a grid the arrows across the filling direction jump a line.
    const s32 lineAcross = orientation == ELO_GRID_BY_COLUMNS ? rows : 1;
    const s32 lineDown = orientation == ELO_GRID_BY_ROWS ? columns : 1;
    switch (event->keyCode) {
    case ECK_LEFT:
        step = horizontal ? -lineAcross : 0;
        break;
    case ECK_RIGHT:
        step = horizontal ? lineAcross : 0;
        break;
    case ECK_UP:
        step = vertical ? -lineDown : 0;
        break;
    case ECK_DOWN:
        step = vertical ? lineDown : 0;
        break;
    default:
        break;
    }
    if (step != 0) {
        // At the end of a list that is not circular the target equals the selection, and the key
        // goes on to the base class.
        const s32 target = wrapIndex(SelectedItem + step);
        if (target != SelectedItem) {
            setSelectedItem(target, true);
            return true;
        }
    }
    return BaseListNode::onKeyDown(event);
}

// Sets SelectedItem directly, so no selection-changed event is posted; onChildClicked compares the
// values afterwards and reports the change. Clicking the selected item again still posts the item
// click.
void ListNode::clickElement(s32 element, SNameId clicked) {
    const s32 item = elementItem(element);
    if (item < 0)
        return;
    SelectedItem = item;
    postListEvent(new CEventListItemClicked(this, item, clicked));
}

bool ListNode::onChildClickStarted(CEventControlClickStarted* event) { return elementIndexOf(event->control) >= 0; }

bool ListNode::onChildClicked(CEventControlClicked* event) {
    BaseNode* clicked = event->control;
    // Must come before the button tests: a null control would compare equal to a button that the
    // template lacks.
    if (!clicked)
        return false;
    const s32 selectedBefore = SelectedItem;
    const s32 topBefore = TopItem;
    const s32 orientation = getOrientation();
    // The buttons scroll by one line, so a grid stays aligned to whole rows or columns.
    const s32 step = orientation == ELO_GRID_BY_COLUMNS ? rows : orientation == ELO_GRID_BY_ROWS ? columns : 1;
    const bool prev = clicked == getPrevButton();
    if (prev || clicked == getNextButton()) {
        const s32 top = clampTopItem(TopItem + (prev ? -step : step));
        scrollTo(top);
        if (isSelectWhileListingOn())
            setSelectedItem(top, false);
    } else if (const s32 element = elementIndexOf(clicked); element >= 0) {
        clickElement(element, clicked->getName());
    } else if (const s32 owner = elementIndexOf(clicked->getParent()); owner >= 0) {
        // The click came from a direct child of an element. A check box with the expected name
        // changes only the record's mark; another child counts as a click on the item, posted with
        // the child's name.
        const CheckBoxNode* box = nodeCast<CheckBoxNode>(clicked);
        if (box && clicked->getName() == QEN_NAME_ID("CheckBox")) {
            const s32 item = elementItem(owner);
            if (SListItem* record = getItem(item)) {
                record->checked = box->isChecked();
                postListEvent(new CEventListItemChecked(this, item, record->checked));
            }
        } else {
            clickElement(owner, clicked->getName());
        }
    } else {
        return false;
    }
    // Covers both branches that move the window or the selection; a check mark alone changes
    // neither value.
    if (SelectedItem != selectedBefore || TopItem != topBefore)
        postValueChanged();
    return true;
}

bool ListNode::onChildHovered(CEventControlHoverIn* event) {
    const s32 element = elementIndexOf(event->gained);
    if (element < 0)
        return false;
    const s32 item = elementItem(element);
    if (item >= 0)
        postListEvent(new CEventListItemHoverIn(this, item));
    return true;
}

bool ListNode::onChildUnhovered(CEventControlHoverOut* event) {
    const s32 element = elementIndexOf(event->lost);
    if (element < 0)
        return false;
    const s32 item = elementItem(element);
    if (item >= 0)
        postListEvent(new CEventListItemHoverOut(this, item));
    return true;
}

bool ListNode::onChildValueChanged(CEventControlValueChanged* event) {
    SliderNode* bar = getSlider();
    if (!bar || event->control != bar)
        return false;
    // The slider's range is the list's lines, unless a file gave it a
    // value no line number can hold.
    const f32 value = bar->getValue();
    const s32 line = value >= 0.f && value < static_cast<f32>(kMaxItemsCount) ? static_cast<s32>(value) : 0;
    const s64 first = static_cast<s64>(line) * getLineMetrics().itemsPerLine;
    const s32 top = first < kMaxItemsCount ? static_cast<s32>(first) : kMaxItemsCount;
    scrollTo(top);
    if (isSelectWhileListingOn())
        setSelectedItem(top, false);
    return true;
}

// --- Template, copying and saving ------------------------------------------------------------------

void ListNode::applyTemplate() {
    if (!getSceneManager())
        return;
    // The base class goes first, since the element template is looked up after it. The part lists
    // are cleared before that lookup, so positions from the old template do not linger.
    BaseListNode::applyTemplate();
    imageParts.clear();
    textParts.clear();
    const BaseNode* element = getElementTemplate();
    if (!element)
        return;
    const core::array<BaseNode*>& parts = element->getChildren();
    for (u32 i = 0; i < parts.size(); ++i) {
        if (parts[i]->getName() == QEN_NAME_ID("Image") && nodeCast<SpriteNode>(parts[i]))
            imageParts.push_back(i);
        else if (parts[i]->getName() == QEN_NAME_ID("Text") && nodeCast<TextNode>(parts[i]))
            textParts.push_back(i);
    }
    rebuildElements();
    // Scrolling again rather than only refreshing: the top item was clamped
    // for the grid of before, which a new template changes (a list read
    // from a file had none at all).
    scrollTo(TopItem);
}

void ListNode::copyValuesFrom(const BaseNode* source) {
    BaseListNode::copyValuesFrom(source);
    const ListNode* other = nodeCast<ListNode>(source);
    if (!other || other == this)
        return;
    // Copied without clamping, as this list's grid may differ; scrollTo in applyTemplate fits it
    // later.
    TopItem = other->TopItem;
    SeparationItemIndex = other->SeparationItemIndex;
    SeparatorWidth = other->SeparatorWidth;
}

void ListNode::writeProperties(CProperties& out) const {
    BaseListNode::writeProperties(out);
    if (TopItem != 0)
        out.setInt("TopItem", TopItem);
    if (!items.empty()) {
        out.setInt("ItemsCount", getItemsCountValue());
        // getStrings yields column 0 only, so the further columns are not written here.
        out.set("Strings", PropertyValueTraits<core::array<core::stringw>>::make(getStrings()).get());
    }
    if (SeparationItemIndex >= 0)
        out.setInt("SeparationItemIndex", SeparationItemIndex);
    if (SeparatorWidth > kSeparatorEpsilon || SeparatorWidth < -kSeparatorEpsilon)
        out.setFloat("SeparatorWidth", SeparatorWidth);
}

void ListNode::readProperties(const CProperties& in) {
    BaseListNode::readProperties(in);
    s32 number = 0;
    // The count is read first because wrapIndex turns any selection into 0 while the list is
    // empty. The strings come later and set the count again to their own number.
    if (readPresent(in, "ItemsCount", number))
        setItemsCount(number);
    if (readPresent(in, "SelectedItem", number))
        setSelectedItem(number, true);
    if (readPresent(in, "TopItem", number))
        scrollTo(number);
    core::array<core::stringw> strings;
    if (readPresent(in, "Strings", strings))
        setStrings(strings);
    // Stored directly, so the gap shows from the next layoutElements on.
    readPresent(in, "SeparationItemIndex", SeparationItemIndex);
    readPresent(in, "SeparatorWidth", SeparatorWidth);
}

} // namespace qen
