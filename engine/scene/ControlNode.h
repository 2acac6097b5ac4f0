#pragma once

#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/properties/PropertyContainer.h"
#include "core/refptr.h"
#include "scene/BaseNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CEventControlClickDone;
class CEventControlFocusGained;
class CEventControlFocusMoved;
class CEventControlHoverGained;
class CEventControlHoverMoved;
class CEventControlTransfer;
class CEventKeyInputDown;
class CEventKeyInputUp;
class CEventMouseInput;
class CEventMouseInputLeftDown;
class CEventMouseInputLeftUp;
class CEventMouseInputMove;

// The engine key codes the controls react to.
enum E_CONTROL_KEY_CODE : u32 {
    ECK_BACKSPACE = 8,
    ECK_ENTER = 13,
    ECK_END = 35,
    ECK_HOME = 36,
    ECK_LEFT = 37,
    ECK_UP = 38,
    ECK_RIGHT = 39,
    ECK_DOWN = 40,
    ECK_DELETE = 46,
};

// When the mouse makes a click (ControlNode's PressMode).
enum E_PRESS_MODE : u32 {
    // Button down presses; button up over the still pressed control clicks.
    EPM_RELEASE = 0,
    // Button down presses and clicks; button up does nothing.
    EPM_DOWN = 1,
    // Button down is only taken; button up over the control clicks.
    EPM_UP = 2,
    // Both: button down clicks, and button up again once the first click
    // has finished.
    EPM_DOWN_AND_UP = 3,
};

// The interactive node: keyboard focus, hover, press and click, navigation
// between sibling controls and a look copied from a named template into the
// part node "TemplateRoot". It draws nothing itself; its look is its
// children plus that part, which the control owns (one reference). Buttons,
// lists, sliders and every scene derive from it. Keyboard events reach it
// only while it holds the focus (the keyboard bit of its event mask). Input
// is hit-tested against the transforms of the last frame drawn: a mouse
// move costs each control it passes one hit test of its subtree.
class ControlNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(ControlNode,
                         BaseNode,
                         6,
                         L"ControlNode",
                         QEN_PROPERTY("DefaultFocusObject", setDefaultFocusObject, getDefaultFocusObject),
                         QEN_PROPERTY("NavLeftObjectName", setNavLeftObjectName, getNavLeftObjectName),
                         QEN_PROPERTY("NavRightObjectName", setNavRightObjectName, getNavRightObjectName),
                         QEN_PROPERTY("NavDownObjectName", setNavDownObjectName, getNavDownObjectName),
                         QEN_PROPERTY("NavUpObjectName", setNavUpObjectName, getNavUpObjectName),
                         QEN_PROPERTY("TemplateName", setTemplateName, getTemplateName),
                         QEN_PROPERTY("Enabled", setEnabled, isEnabled),
                         QEN_PROPERTY("PressMode", setPressModeValue, getPressModeValue),
                         QEN_PROPERTY_FIELD("WantFocus", WantFocus),
                         QEN_PROPERTY_FIELD("IsFocusOnHover", IsFocusOnHover),
                         QEN_PROPERTY_FIELD("HoverTrack", HoverTrack))
    QEN_NODE_CLONE(ControlNode)

public:
    // The categories a control adds to a node's: mouse input and node events.
    static constexpr u32 kControlCategories = EEC_MOUSE | EEC_NODE;
    // The highest press mode; see setPressMode.
    static constexpr u32 kMaxPressMode = EPM_DOWN_AND_UP;

    explicit ControlNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~ControlNode() override;

    // --- BaseNode operations ----------------------------------------------

    // The template root first, then the children; with ChildrenClipped one
    // item for the control, which render() draws clipped to its bounds.
    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    // Visible, hittable and hit somewhere in the template root's subtree.
    bool isHitAt(const core::vector2df& point) const override;
    void copyValuesFrom(const BaseNode* source) override;
    void setSceneManager(SceneManager* manager, SceneNode* scene) override;
    void stopChildStates(bool finish) override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    // Input events reach the children only while the control is visible,
    // hittable and enabled; everything else always does.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    bool onAttachedToScene(CEventNodeAttachedToScene* event) override;
    bool onTemplatesChanged(CEventNodeTemplatesChanged* event) override;
    bool onLocaleChanged(CEventNodeLocaleChanged* event) override;
    bool onStateStarted(CEventNodeStateStarted* event) override;
    bool onStateFinished(CEventNodeStateFinished* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // --- The control's own operations -------------------------------------

    // Gaining needs WantFocus: adds the keyboard bit, tells the parent
    // (EET_CONTROL_FOCUS_GAINED), posts EET_CONTROL_FOCUS_IN and hands the focus on to the default child.
    // Losing clears the bit and posts EET_CONTROL_FOCUS_OUT. The current value does nothing.
    virtual void setFocused(bool focus);
    // Stores the flag and re-enters the visual state, changed or not.
    virtual void setEnabled(bool enabled);
    virtual void setHoverTracking(bool track);
    virtual void setHovered(bool hover);
    virtual void setPressed(bool press);
    // Starts a click: false while the previous one's "Press" still plays.
    virtual bool click();
    // Copies the template named by TemplateName from the scene manager's
    // collection into the template root. Nothing without a scene manager.
    virtual void applyTemplate();
    virtual void enterClickVisualState();
    virtual void enterAfterClickVisualState();
    virtual void enterPressVisualState();
    virtual void enterHoverVisualState();
    virtual void enterFocusVisualState();
    virtual void updateVisualState();
    // Offers the focus to the default child, else to the children last
    // first until one takes it.
    virtual void focusDefaultChild();
    virtual bool onHoverGained(CEventControlHoverGained* event);
    virtual bool onHoverLost(CEventControlHoverMoved* event);
    virtual bool onFocusGained(CEventControlFocusGained* event);
    virtual bool onFocusLost(CEventControlFocusMoved* event);
    virtual bool onPressGained(CEventControlTransfer* event);
    virtual bool onPressLost(CEventControlTransfer* event);
    virtual bool onClickCompleted(CEventControlClickDone* event);
    virtual bool onMouseMove(CEventMouseInputMove* event);
    virtual bool onMouseDown(CEventMouseInputLeftDown* event);
    virtual bool onMouseUp(CEventMouseInputLeftUp* event);
    virtual bool onKeyDown(CEventKeyInputDown* event);
    // Not handled; subclasses fall back on it.
    virtual bool onKeyUp(CEventKeyInputUp* event);

    // --- Attributes ----------------------------------------------------------

    // Stores the name and applies the template at once.
    void setTemplateName(SNameId name);
    SNameId getTemplateName() const { return TemplateName; }
    // Values above kMaxPressMode are ignored.
    void setPressMode(u32 mode);
    u32 getPressMode() const { return PressMode; }

    void setDefaultFocusObject(SNameId name) { DefaultFocusObject = name; }
    SNameId getDefaultFocusObject() const { return DefaultFocusObject; }
    void setNavLeftObjectName(SNameId name) { NavLeftObjectName = name; }
    SNameId getNavLeftObjectName() const { return NavLeftObjectName; }
    void setNavRightObjectName(SNameId name) { NavRightObjectName = name; }
    SNameId getNavRightObjectName() const { return NavRightObjectName; }
    void setNavDownObjectName(SNameId name) { NavDownObjectName = name; }
    SNameId getNavDownObjectName() const { return NavDownObjectName; }
    void setNavUpObjectName(SNameId name) { NavUpObjectName = name; }
    SNameId getNavUpObjectName() const { return NavUpObjectName; }

    bool isEnabled() const { return Enabled; }
    bool isFocused() const { return focused; }
    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }
    bool isClickLatched() const { return clickLatched; }
    bool getWantFocus() const { return WantFocus; }
    void setWantFocus(bool want) { WantFocus = want; }
    bool isFocusOnHover() const { return IsFocusOnHover; }
    void setFocusOnHover(bool focusOnHover) { IsFocusOnHover = focusOnHover; }
    bool isHoverTracking() const { return HoverTrack; }

    // The part node holding the copied template; null before one was made.
    ControlNode* getTemplateRoot() const { return templateRoot; }
    // The direct child control that last took the focus inside this one.
    ControlNode* getFocusedChild() const { return focusedChild.get(); }

    // False for an input event while the control is hidden, unhittable or
    // disabled: such a control keeps input from everything inside it,
    // children and parts alike.
    bool letsInputThrough(const CEvent* event) const;

    // The state a visual child plays when it lacks the one asked for; the
    // empty id for none. Passed with every visual-state request.
    static SNameId fallbackState(SNameId stateId);

protected:
    // One row of a visual-state fallback table.
    struct SStateFallback {
        SNameId state;
        SNameId fallback;
    };
    // The fallback of the state in the table; the empty id for none.
    template <size_t N>
    static SNameId findFallback(const SStateFallback (&table)[N], SNameId stateId) {
        for (const SStateFallback& row : table)
            if (row.state == stateId)
                return row.fallback;
        return SNameId();
    }

    // Asks the children (and the template root) to enter a visual state.
    void requestVisualState(SNameId stateId, StateFallback fallback = &ControlNode::fallbackState);
    // The template root's direct child of that name when it is a T (or a
    // kind of it), with a reference for the caller; null without one.
    template <class T>
    core::refptr<T> findTemplatePart(SNameId name) const {
        T* part = nodeCast<T>(findTemplateChild(name));
        if (part)
            part->grab();
        return core::refptr<T>(part);
    }
    // The template root's direct child of that name, of any class; null
    // without one. No reference for the caller.
    BaseNode* findTemplateChild(SNameId name) const;
    // Tells the parent that user input changed the control's value: event
    // EET_CONTROL_VALUE_CHANGED, posted to the parent, bubbling.
    void postValueChanged();
    // The template root while it holds a template: it plays the control's
    // states as one more child.
    BaseNode* getStatePart() const override;
    // Whether the event's point hits the control or a node below it.
    bool isHitBy(const CEventMouseInput* event);
    // The part nodes drawn along with the children: the template root.
    // Controls with parts of their own add theirs after it.
    virtual void collectPartRenderItems(RenderList& list);

private:
    // The row accessors of "PressMode": a value that is not an int counts
    // as 0, and the value travels as an int.
    void setPressModeValue(s32 mode);
    s32 getPressModeValue() const { return static_cast<s32>(PressMode); }

    // Makes the template root part node when there is none yet.
    void ensureTemplateRoot();
    void releaseTemplateRoot();
    // True when `node` is this control or lies below it.
    bool isAncestorOf(const BaseNode* node) const;

    SNameId DefaultFocusObject;
    SNameId NavLeftObjectName;
    SNameId NavRightObjectName;
    SNameId NavDownObjectName;
    SNameId NavUpObjectName;
    SNameId TemplateName;
    ControlNode* templateRoot = nullptr;
    NodeWatchPtr<ControlNode> focusedChild;
    bool WantFocus = true;
    bool focused = false;
    bool Enabled = true;
    bool HoverTrack = true;
    bool hovered = false;
    bool IsFocusOnHover = false;
    bool pressed = false;
    bool clickLatched = false;
    u32 PressMode = 0;
};

} // namespace qen
