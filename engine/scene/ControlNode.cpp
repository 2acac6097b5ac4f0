/*
 * Turns routed events into focus, hover, press and click flags, asks for matching visual states,
 * and keeps a part node with the look copied from a template. Focus and hover are announced
 * upward: the parent takes the flag too and tells its other children to drop theirs. A click spans
 * time: click() sets a latch and requests "Press", and the end of that state clears the latch and
 * leads to the clicked event. The part is not among the children, so work done on the children has
 * to visit it separately.
 */
#include "scene/ControlNode.h"

#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventControl.h"

namespace qen {

namespace {

// The saved key differs from the reflected property name "DefaultFocusObject"; reading and writing
// must use the same one.
const c8* const kDefaultFocusKey = "DefaultFocusObjectName";

// The name held under `key` as the text of any value; false when absent.
bool readName(const CProperties& in, const c8* key, SNameId& out) {
    // An absent key leaves `out` untouched, so the field keeps the value it had before reading.
    const s32 index = in.indexOf(key);
    if (index < 0)
        return false;
    out = SNameId(propertyValueToString(in.getValue(static_cast<u32>(index))));
    return true;
}

// The value under `key` as Data's content, its zero value for another
// class; false when absent.
template <class Data, class T>
bool readValue(const CProperties& in, const c8* key, T& out) {
    const s32 index = in.indexOf(key);
    if (index < 0)
        return false;
    // A present value of the wrong class still overwrites `out`. Example: "WantFocus" stored as
    // text gives false, although the field starts out true.
    const Data* typed = propertyCast<Data>(in.getValue(static_cast<u32>(index)));
    out = typed ? T(typed->value) : T();
    return true;
}

// An empty name is left out, which reads back as empty on a new control because readName() then
// changes nothing.
void writeName(CProperties& out, const c8* key, SNameId name) {
    if (!name.isEmpty())
        out.setString(key, name.getName());
}

// Posts `event` to `node` itself, bubbling, and drops the sender's reference.
void postToSelf(BaseNode* node, CEvent* event) {
    node->postEvent(node, ERM_BUBBLE, event);
    event->releaseRef();
}

} // namespace

ControlNode::ControlNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    addCategories(kControlCategories);
}

ControlNode::~ControlNode() {
    // The part is detached while this control is still a whole ControlNode, before the base
    // destructor runs.
    releaseTemplateRoot();
    focusedChild = nullptr;
}

// --- Template root ----------------------------------------------------------------

void ControlNode::ensureTemplateRoot() {
    // Callers may ask repeatedly; an existing part is kept together with its content.
    if (templateRoot)
        return;
    templateRoot = new ControlNode(SContentKey(getContentKey().manager, L"TemplateRoot"), nullptr, getSceneManager());
    templateRoot->setName(QEN_NAME_ID("TemplateRoot"));
    // The part flag has to be set before setParent(), since it decides how the parent adopts the
    // node. The count goes from 1 on creation to 2 on adoption and back to 1 after the release
    // below.
    templateRoot->setPartNode(true);
    // Adopting a part node takes the reference this control keeps; the
    // creation reference goes.
    templateRoot->setParent(this);
    templateRoot->releaseRef();
}

void ControlNode::releaseTemplateRoot() {
    if (!templateRoot)
        return;
    // The member is cleared first, so code that runs during the detach finds no template root
    // instead of one on its way out.
    ControlNode* root = templateRoot;
    templateRoot = nullptr;
    root->setParent(nullptr);
    root->releaseRef();
}

void ControlNode::applyTemplate() {
    // Without a manager or a collection the name merely stays stored; onAttachedToScene() and
    // onTemplatesChanged() come back here later and apply it then.
    SceneManager* manager = getSceneManager();
    if (!manager)
        return;
    TemplateCollectionNode* collection = manager->getTemplateCollection();
    if (!collection)
        return;
    ensureTemplateRoot();
    collection->applyTemplate(TemplateName, templateRoot);
    // The copied nodes are new under this parent, so their absolute transform and colour are
    // worked out before anything hit-tests or draws them.
    templateRoot->updateAbsoluteTransform();
    templateRoot->updateAbsoluteColor();
    CEventNodeTemplatesChanged* changed = new CEventNodeTemplatesChanged(collection);
    // Sent to the part's children so that controls inside the template apply their own templates.
    // The part itself is passed over: it is a ControlNode too, and its onTemplatesChanged() would
    // build another template root inside it.
    templateRoot->forwardToChildren(ERM_TUNNEL, changed);
    changed->releaseRef();
    // Last, because the fresh copy has not yet been asked to show the current focus, hover or
    // disabled look.
    updateVisualState();
}

BaseNode* ControlNode::findTemplateChild(SNameId name) const {
    return templateRoot ? templateRoot->findChildByName(name, 1) : nullptr;
}

void ControlNode::postValueChanged() {
    CEventControlValueChanged* changed = new CEventControlValueChanged(this);
    postEventToParent(ERM_BUBBLE, changed);
    changed->releaseRef();
}

void ControlNode::setTemplateName(SNameId name) {
    TemplateName = name;
    applyTemplate();
}

void ControlNode::setSceneManager(SceneManager* manager, SceneNode* scene) {
    // The base call deals with this node and its children; the part is kept apart from them and
    // would otherwise hold on to the old manager.
    BaseNode::setSceneManager(manager, scene);
    if (templateRoot)
        templateRoot->setSceneManager(manager, scene);
}

void ControlNode::updateAbsoluteTransform() {
    // Base first, since the part's absolute transform builds on this control's.
    BaseNode::updateAbsoluteTransform();
    if (templateRoot)
        templateRoot->updateAbsoluteTransform();
}

void ControlNode::updateAbsoluteColor() {
    BaseNode::updateAbsoluteColor();
    if (templateRoot)
        templateRoot->updateAbsoluteColor();
}

void ControlNode::stopChildStates(bool finish) {
    // The same condition as in getStatePart(): an empty part plays no states, so there is nothing
    // to stop.
    if (templateRoot && !templateRoot->getChildren().empty()) {
        if (NodeState* current = templateRoot->getCurrentState())
            current->stop(finish);
    }
    BaseNode::stopChildStates(finish);
}

// --- Copying and saving --------------------------------------------------------------

void ControlNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    // A source of another class gives only its BaseNode values. Copying from itself must stop
    // here, because releasing the template root below would destroy the look about to be cloned.
    const ControlNode* control = nodeCast<ControlNode>(source);
    if (!control || control == this)
        return;
    // Plain assignments, not the setters: setEnabled() would request a state and setTemplateName()
    // would apply a template before the look is cloned. Focus, hover, press and latch belong to
    // the moment and are not copied.
    Enabled = control->Enabled;
    PressMode = control->PressMode;
    WantFocus = control->WantFocus;
    HoverTrack = control->HoverTrack;
    IsFocusOnHover = control->IsFocusOnHover;
    DefaultFocusObject = control->DefaultFocusObject;
    NavLeftObjectName = control->NavLeftObjectName;
    NavRightObjectName = control->NavRightObjectName;
    NavDownObjectName = control->NavDownObjectName;
    NavUpObjectName = control->NavUpObjectName;
    TemplateName = control->TemplateName;
    // A copy carries its look with it, so it needs no template collection.
    releaseTemplateRoot();
    // A source without a look leaves the copy without one too.
    if (control->templateRoot) {
        ensureTemplateRoot();
        control->templateRoot->cloneChildrenAndStatesInto(templateRoot);
    }
}

void ControlNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    writeName(out, kDefaultFocusKey, DefaultFocusObject);
    writeName(out, "NavLeftObjectName", NavLeftObjectName);
    writeName(out, "NavRightObjectName", NavRightObjectName);
    writeName(out, "NavDownObjectName", NavDownObjectName);
    writeName(out, "NavUpObjectName", NavUpObjectName);
    writeName(out, "TemplateName", TemplateName);
    // Only values that differ from a new control's are written. Example: an enabled control with
    // PressMode 2 writes "PressMode" but no "Enabled", and reading it into a new control gives the
    // same values.
    if (!Enabled)
        out.setBool("Enabled", false);
    if (PressMode != 0)
        out.setInt("PressMode", static_cast<s32>(PressMode));
    if (!WantFocus)
        out.setBool("WantFocus", false);
    if (IsFocusOnHover)
        out.setBool("IsFocusOnHover", true);
    if (!HoverTrack)
        out.setBool("HoverTrack", false);
}

void ControlNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    readName(in, kDefaultFocusKey, DefaultFocusObject);
    readName(in, "NavLeftObjectName", NavLeftObjectName);
    readName(in, "NavRightObjectName", NavRightObjectName);
    readName(in, "NavDownObjectName", NavDownObjectName);
    readName(in, "NavUpObjectName", NavUpObjectName);
    readValue<CPropertyDataBool>(in, "WantFocus", WantFocus);
    readValue<CPropertyDataBool>(in, "IsFocusOnHover", IsFocusOnHover);
    readValue<CPropertyDataBool>(in, "HoverTrack", HoverTrack);
    // This goes through the virtual setter, so overrides and the visual state follow the loaded
    // value. Without the key nothing is called.
    bool enabled = Enabled;
    if (readValue<CPropertyDataBool>(in, "Enabled", enabled))
        setEnabled(enabled);
    // A value of another class reads as 0, which is EPM_RELEASE.
    s32 mode = 0;
    if (readValue<CPropertyDataInt>(in, "PressMode", mode))
        setPressModeValue(mode);
    // Last, so that a derived class binding its template parts sees every
    // other value already read.
    if (readName(in, "TemplateName", TemplateName))
        applyTemplate();
}

void ControlNode::setPressMode(u32 mode) {
    if (mode <= kMaxPressMode)
        PressMode = mode;
}

void ControlNode::setPressModeValue(s32 mode) {
    // Out-of-range values keep the old mode: -1 stops here, 4 stops in setPressMode(), and 0 to 3
    // are stored.
    if (mode >= 0)
        setPressMode(static_cast<u32>(mode));
}

// --- Events ------------------------------------------------------------------------------

const EventMap& ControlNode::getEventMap() {
    // Built on the first call and chained to the base class's map. The two press rows name their
    // event types because both handlers take a CEventControlTransfer, so the parameter type can't
    // tell them apart.
    static const EventMap map(BaseNode::getEventMap(),
                              {
                                  EventMap::row<&ControlNode::onHoverGained>(),
                                  EventMap::row<&ControlNode::onHoverLost>(),
                                  EventMap::row<&ControlNode::onFocusGained>(),
                                  EventMap::row<&ControlNode::onFocusLost>(),
                                  EventMap::row<&ControlNode::onPressGained>(EET_CONTROL_PRESS_GAINED),
                                  EventMap::row<&ControlNode::onPressLost>(EET_CONTROL_PRESS_LOST),
                                  EventMap::row<&ControlNode::onClickCompleted>(),
                                  EventMap::row<&ControlNode::onMouseMove>(),
                                  EventMap::row<&ControlNode::onMouseDown>(),
                                  EventMap::row<&ControlNode::onMouseUp>(),
                                  EventMap::row<&ControlNode::onKeyDown>(),
                                  EventMap::row<&ControlNode::onKeyUp>(),
                              });
    return map;
}

bool ControlNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool ControlNode::forwardToChildren(u32 mode, CEvent* event) {
    if (!event)
        return false;
    // Follows the null test because it reads the event. When it refuses, neither this control's
    // children nor anything deeper gets the input.
    if (!letsInputThrough(event))
        return false;
    return BaseNode::forwardToChildren(mode, event);
}

bool ControlNode::letsInputThrough(const CEvent* event) const {
    return !event->isOfType(EET_INPUT) || (isVisible() && canBeHit() && Enabled);
}

bool ControlNode::onAttachedToScene(CEventNodeAttachedToScene*) {
    // The scene manager may be known only now, so a template name set earlier takes effect here.
    applyTemplate();
    return false;
}

bool ControlNode::onTemplatesChanged(CEventNodeTemplatesChanged*) {
    applyTemplate();
    return false;
}

bool ControlNode::onLocaleChanged(CEventNodeLocaleChanged* event) {
    // Routed by hand because the part is not reached as a child.
    if (templateRoot)
        RouteEvent(templateRoot, ERM_TUNNEL, event);
    return false;
}

bool ControlNode::onStateStarted(CEventNodeStateStarted*) { return true; }

bool ControlNode::onStateFinished(CEventNodeStateFinished* event) {
    // The part's own finish is turned into a child-finished event and handled here, so the control
    // can wait for its look as it waits for its children.
    if (templateRoot && event->node == templateRoot) {
        // The template root counts as one more child that finished.
        CEventNodeChildStateFinished* relayed = new CEventNodeChildStateFinished(templateRoot, event->stateId);
        handleEvent(relayed);
        relayed->releaseRef();
        return true;
    }
    // The second half of click(). The latch is cleared before the done event goes out, so a
    // handler that answers it with another click() is accepted. The done event reaches
    // onClickCompleted(), which posts the clicked event.
    if (event->stateId == QEN_NAME_ID("Press").getId() && clickLatched) {
        clickLatched = false;
        enterAfterClickVisualState();
        CEventControlClickDone* done = new CEventControlClickDone(this);
        RouteEvent(this, ERM_BUBBLE, done);
        done->releaseRef();
        return true;
    }
    return false;
}

// --- Focus ---------------------------------------------------------------------------------

void ControlNode::setFocused(bool focus) {
    // This return ends the recursion: a child's gain makes the parent focused and the parent's
    // offer makes a child focused, and each call back finds the flag already set.
    if (focus == focused)
        return;
    if (focus) {
        // WantFocus blocks only gaining; a control that holds the focus can still lose it after
        // the flag is turned off.
        if (!WantFocus)
            return;
        // Set before any event is sent, since the parent and the default child may call back into
        // this control.
        focused = true;
        addCategories(EEC_KEYBOARD);
        // Example: A has the focus and its sibling B gains it. The parent remembers B, takes the
        // focus itself if it lacked it, and sends a focus move naming B, on which A lets go.
        CEventControlFocusGained* gained = new CEventControlFocusGained(nullptr, this);
        forwardToParent(ERM_BUBBLE, gained);
        gained->releaseRef();
        postToSelf(this, new CEventControlFocusIn(this));
        // A remembered child counts only while it is still directly below this control. If it is,
        // nothing is offered and it stays the focused child; otherwise a new one is sought.
        ControlNode* child = focusedChild.get();
        if (!child || child->getParent() != this)
            focusDefaultChild();
    } else {
        focused = false;
        removeCategories(EEC_KEYBOARD);
        postToSelf(this, new CEventControlFocusOut(this));
    }
    enterFocusVisualState();
}

bool ControlNode::isAncestorOf(const BaseNode* node) const {
    for (const BaseNode* walk = node; walk; walk = walk->getParent())
        if (walk == this)
            return true;
    return false;
}

bool ControlNode::onFocusGained(CEventControlFocusGained* event) {
    BaseNode* gained = event->gained;
    // A null `gained` is an offer from focusDefaultChild() and means whoever receives it.
    if (!gained || gained == this) {
        setFocused(true);
    } else if (isAncestorOf(gained)) {
        // Stored before setFocused(), which would otherwise find no focused child and offer the
        // focus to the default one.
        focusedChild = gained;
        setFocused(true);
        CEventControlFocusMoved* moved = new CEventControlFocusMoved(nullptr, gained);
        forwardToChildren(ERM_DIRECT, moved);
        moved->releaseRef();
    }
    return true;
}

bool ControlNode::onFocusLost(CEventControlFocusMoved* event) {
    // The winner ignores the move, and so does a control when the event names a different loser. A
    // null `lost` addresses every receiver but the winner. The move is not passed on, so a nested
    // child keeps its own flag.
    if (event->gained != this && (!event->lost || event->lost == this))
        setFocused(false);
    return false;
}

void ControlNode::focusDefaultChild() {
    // One offer serves both attempts. It names no node, so the receiver's onFocusGained() takes it
    // as its own.
    CEventControlFocusGained* offer = new CEventControlFocusGained(nullptr, nullptr);
    bool taken = false;
    if (!DefaultFocusObject.isEmpty()) {
        if (BaseNode* child = findChildByName(DefaultFocusObject, 1))
            taken = RouteEvent(child, ERM_DIRECT, offer);
    }
    // Reached when no default is named, when no direct child has that name, or when the named
    // child did not take the offer.
    if (!taken)
        forwardToChildren(ERM_DIRECT, offer);
    offer->releaseRef();
}

// --- Enabled, hover, press and click ----------------------------------------------------

void ControlNode::setEnabled(bool enabled) {
    // Focus is not given up on disabling; enterFocusVisualState() shows "FocusDisable" for that
    // case.
    Enabled = enabled;
    updateVisualState();
}

void ControlNode::setHoverTracking(bool track) { HoverTrack = track; }

void ControlNode::setHovered(bool hover) {
    if (hover == hovered)
        return;
    // Set before the events for the same reason as in setFocused(): the parent's answer can lead
    // back here.
    hovered = hover;
    if (hover) {
        CEventControlHoverGained* gained = new CEventControlHoverGained(this);
        forwardToParent(ERM_BUBBLE, gained);
        gained->releaseRef();
        postToSelf(this, new CEventControlHoverIn(this));
        // Focus is taken before the hover state is chosen, so the request below is for
        // "FocusHover" and not "NormalHover".
        if (IsFocusOnHover)
            setFocused(true);
    } else {
        postToSelf(this, new CEventControlHoverOut(this));
    }
    enterHoverVisualState();
}

bool ControlNode::onHoverGained(CEventControlHoverGained* event) {
    BaseNode* gained = event->gained;
    if (gained == this) {
        // Unlike a focus offer, a null `gained` does nothing here.
        setHovered(true);
    } else if (gained && isAncestorOf(gained)) {
        // A hovered descendant makes this control hovered too, and setHovered() then tells the
        // next parent. The move sent down clears the hover of the other children, while the one
        // that gained it ignores the event.
        setHovered(true);
        CEventControlHoverMoved* moved = new CEventControlHoverMoved(nullptr, gained);
        forwardToChildren(ERM_DIRECT, moved);
        moved->releaseRef();
    }
    return true;
}

bool ControlNode::onHoverLost(CEventControlHoverMoved* event) {
    // An unhovered control also stops the move from going deeper, so only hovered branches are
    // walked.
    if (event->gained == this || (event->lost && event->lost != this) || !hovered)
        return false;
    setHovered(false);
    // The hover left this whole subtree: a descendant that the mouse move
    // never reached (it stopped at the newly hovered control) drops it too.
    forwardToChildren(ERM_DIRECT, event);
    return false;
}

void ControlNode::setPressed(bool press) {
    if (press == pressed)
        return;
    pressed = press;
    if (press)
        postToSelf(this, new CEventControlPressed(this));
    else
        postToSelf(this, new CEventControlReleased(this));
    enterPressVisualState();
}

bool ControlNode::onPressGained(CEventControlTransfer* event) {
    if (event->gained == this)
        setPressed(true);
    return true;
}

bool ControlNode::onPressLost(CEventControlTransfer* event) {
    if (event->gained != this && (!event->lost || event->lost == this))
        setPressed(false);
    return false;
}

bool ControlNode::click() {
    // Refuses a second click until onStateFinished() has cleared the latch.
    if (clickLatched)
        return false;
    // Latched before the event and the state request. While it is set, focus, hover and press
    // changes request no state on an enabled control, so "Press" is not cut short.
    clickLatched = true;
    // Silently: the click stands for the release.
    pressed = false;
    postToSelf(this, new CEventControlClickStarted(this));
    enterClickVisualState();
    return true;
}

bool ControlNode::onClickCompleted(CEventControlClickDone*) {
    postToSelf(this, new CEventControlClicked(this));
    return true;
}

// --- Mouse and keys ------------------------------------------------------------------------

bool ControlNode::isHitAt(const core::vector2df& point) const {
    // The control has no area of its own: without a template root this is false, though a child
    // can still be hit.
    return isVisible() && canBeHit() && templateRoot && templateRoot->findHitNode(point);
}

bool ControlNode::isHitBy(const CEventMouseInput* event) {
    return findHitNode(core::vector2df(static_cast<f32>(event->x), static_cast<f32>(event->y))) != nullptr;
}

bool ControlNode::onMouseMove(CEventMouseInputMove* event) {
    // With tracking off the hover flag is left as it is, not cleared.
    if (!HoverTrack)
        return false;
    const bool hit = isHitBy(event);
    setHovered(hit);
    // A hit takes the event, so controls behind may never test this move; they lose their hover
    // through onHoverLost() instead.
    return hit;
}

bool ControlNode::onMouseDown(CEventMouseInputLeftDown* event) {
    if (!Enabled || !isHitBy(event))
        return false;
    // The press is claimed without any change of flags; the click comes with the button going up.
    if (PressMode == EPM_UP)
        return true;
    // Pressed comes before focused: enterFocusVisualState() returns early for a pressed control,
    // so "Pressed" is not replaced by "Focus".
    if (!clickLatched)
        setPressed(true);
    setFocused(true);
    // EPM_RELEASE skips this and stays pressed until the button goes up. In the other two modes
    // click() clears the pressed flag again.
    if (PressMode == EPM_DOWN || PressMode == EPM_DOWN_AND_UP)
        click();
    return true;
}

bool ControlNode::onMouseUp(CEventMouseInputLeftUp* event) {
    if (PressMode == EPM_DOWN)
        return false;
    if (Enabled && isHitBy(event)) {
        if (PressMode == EPM_RELEASE) {
            // A button pressed elsewhere and let go over this control makes no click, as the flag
            // was never set here. False is returned even after a click, so the event is not
            // claimed.
            if (pressed)
                click();
            return false;
        }
        // In these modes the button going up stands for the whole press, so the pressed event
        // precedes the click.
        setPressed(true);
        setFocused(true);
        click();
        return true;
    }
    // The button went up outside, or the control was disabled meanwhile: the press is dropped
    // without a click.
    setPressed(false);
    return false;
}

bool ControlNode::onKeyDown(CEventKeyInputDown* event) {
    // Selects which navigation name to read. The name is taken from the focused child, but is
    // looked up among this control's own children. Example: key 39 with A focused and A's
    // NavRightObjectName set to "B" focuses the child "B".
    SNameId ControlNode::*direction = nullptr;
    switch (event->keyCode) {
    case ECK_LEFT:
        direction = &ControlNode::NavLeftObjectName;
        break;
    case ECK_UP:
        direction = &ControlNode::NavUpObjectName;
        break;
    case ECK_RIGHT:
        direction = &ControlNode::NavRightObjectName;
        break;
    case ECK_DOWN:
        direction = &ControlNode::NavDownObjectName;
        break;
    default:
        return false;
    }
    const ControlNode* from = focusedChild.get();
    // Each failed step returns false, leaving the key unhandled.
    if (!from || (from->*direction).isEmpty())
        return false;
    ControlNode* target = nodeCast<ControlNode>(findChildByName(from->*direction, 1));
    if (!target || !target->WantFocus)
        return false;
    // The target's own announcement updates focusedChild and takes the focus from the previous
    // child.
    target->setFocused(true);
    return true;
}

bool ControlNode::onKeyUp(CEventKeyInputUp*) { return false; }

// --- Drawing ---------------------------------------------------------------------------------

BaseNode* ControlNode::getStatePart() const {
    return templateRoot && !templateRoot->getChildren().empty() ? templateRoot : nullptr;
}

void ControlNode::collectRenderItems(RenderList& list) {
    if (!isVisible())
        return;
    // Must come before the absolute transform is read for the list item below.
    updateDirty();
    // A clipped control adds one item for itself and leaves its content to render(); adding the
    // content here as well would draw it twice. With no part and no children it adds nothing.
    if (areChildrenClipped()) {
        if (templateRoot || !getChildren().empty())
            list.push_back({this, nullptr, getAbsoluteTransform()[14]});
        return;
    }
    collectPartRenderItems(list);
    for (BaseNode* child : getChildren())
        child->collectRenderItems(list);
}

void ControlNode::collectPartRenderItems(RenderList& list) {
    if (templateRoot)
        templateRoot->collectRenderItems(list);
}

void ControlNode::render(IVideoDriver* driver) {
    // Without clipping the content is already in the caller's list, so there is nothing to draw
    // here.
    if (!areChildrenClipped() || !driver)
        return;
    RenderList items;
    // The same order as in collectRenderItems(), parts before children, so clipping does not
    // change how the list is filled.
    collectPartRenderItems(items);
    for (BaseNode* child : getChildren())
        child->collectRenderItems(items);
    renderClipped(driver, items);
}

// --- Visual states ---------------------------------------------------------------------------

SNameId ControlNode::fallbackState(SNameId stateId) {
    // One call takes one step: "FocusDisable" gives "NormalDisable", which gives "Normal", which
    // has no row and gives the empty id. No chain of rows returns to its start; a new row must
    // keep that, or repeated lookups would not end.
    static const SStateFallback table[] = {
        {QEN_NAME_ID("Focus"), QEN_NAME_ID("Normal")},
        {QEN_NAME_ID("KillFocus"), QEN_NAME_ID("Normal")},
        {QEN_NAME_ID("NormalDisable"), QEN_NAME_ID("Normal")},
        {QEN_NAME_ID("FocusDisable"), QEN_NAME_ID("NormalDisable")},
        {QEN_NAME_ID("Pressed"), QEN_NAME_ID("Focus")},
        {QEN_NAME_ID("KillPressed"), QEN_NAME_ID("Focus")},
        {QEN_NAME_ID("Press"), QEN_NAME_ID("Focus")},
        {QEN_NAME_ID("NormalKillHover"), QEN_NAME_ID("Normal")},
        {QEN_NAME_ID("FocusHover"), QEN_NAME_ID("NormalHover")},
        {QEN_NAME_ID("FocusKillHover"), QEN_NAME_ID("Focus")},
    };
    return findFallback(table, stateId);
}

void ControlNode::requestVisualState(SNameId stateId, StateFallback fallback) { setState(stateId, fallback, 1); }

void ControlNode::updateVisualState() { enterFocusVisualState(); }

void ControlNode::enterFocusVisualState() {
    // Disabled wins over press and click. For an enabled control those two keep their look, and
    // the focus change shows only in a later request.
    if (!Enabled) {
        requestVisualState(focused ? QEN_NAME_ID("FocusDisable") : QEN_NAME_ID("NormalDisable"));
        return;
    }
    if (pressed || clickLatched)
        return;
    if (focused)
        requestVisualState(hovered ? QEN_NAME_ID("FocusHover") : QEN_NAME_ID("Focus"));
    else
        requestVisualState(hovered ? QEN_NAME_ID("NormalHover") : QEN_NAME_ID("KillFocus"));
}

void ControlNode::enterHoverVisualState() {
    if (!Enabled || clickLatched)
        return;
    if (hovered)
        requestVisualState(pressed   ? QEN_NAME_ID("Pressed")
                           : focused ? QEN_NAME_ID("FocusHover")
                                     : QEN_NAME_ID("NormalHover"));
    else
        requestVisualState(pressed   ? QEN_NAME_ID("KillPressed")
                           : focused ? QEN_NAME_ID("FocusKillHover")
                                     : QEN_NAME_ID("NormalKillHover"));
}

void ControlNode::enterPressVisualState() {
    if (pressed && !clickLatched)
        requestVisualState(QEN_NAME_ID("Pressed"));
}

void ControlNode::enterClickVisualState() { requestVisualState(QEN_NAME_ID("Press")); }

void ControlNode::enterAfterClickVisualState() {
    if (pressed)
        requestVisualState(QEN_NAME_ID("Pressed"));
    else if (hovered)
        requestVisualState(focused ? QEN_NAME_ID("FocusHover") : QEN_NAME_ID("NormalHover"));
    else
        requestVisualState(focused ? QEN_NAME_ID("FocusKillHover") : QEN_NAME_ID("NormalKillHover"));
}

} // namespace qen
