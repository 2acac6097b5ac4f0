#pragma once

#include "core/containers/SNameId.h"
#include "core/properties/PropertyContainer.h"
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
class CEventMouseInputLeftDown;
class CEventMouseInputLeftUp;
class CEventMouseInputMove;

// The interactive node: keyboard focus, hover, press and click, navigation
// between sibling controls and a look copied from a named template into the
// part node "TemplateRoot". It draws nothing itself; its look is its
// children plus that part, which the control owns (one reference). Buttons,
// lists, sliders and every scene derive from it. Keyboard events reach it
// only while it holds the focus (the keyboard bit of its event mask).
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
    static constexpr u32 kMaxPressMode = 3;

    explicit ControlNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~ControlNode() override;

    // --- BaseNode operations ----------------------------------------------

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
    // (event 60), posts 61 and hands the focus on to the default child.
    // Losing clears the bit and posts 63. The current value does nothing.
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

    // The state a visual child plays when it lacks the one asked for; the
    // empty id for none. Passed with every visual-state request.
    static SNameId fallbackState(SNameId stateId);

protected:
    // Asks the children (and the template root) to enter a visual state.
    void requestVisualState(SNameId stateId);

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
