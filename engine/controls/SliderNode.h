#pragma once

#include "controls/ValueRange.h"
#include "core/refptr.h"
#include "scene/ControlNode.h"

namespace qen {

class CEventControlClickStarted;
class CEventControlClicked;

// A value control: a float Value between MinValue and MaxValue, shown by a
// knob in a sliding area and changed by clicking or dragging in the area,
// by the arrows, Home and End (steps of DeltaValue) and by a previous and a
// next button. Every change the user makes tells the parent (EET_CONTROL_VALUE_CHANGED);
// setters called from code tell nobody.
//
// The parts are the template root's direct children "SlidingArea", "Knob",
// "PrevButton" and "NextButton" (any node class; the knob is the area's
// sibling), held with one reference each from one template application to
// the next; a missing part leaves only its feature idle. The slider is
// horizontal when its area is at least as wide as high. The knob moves
// (KnobType 0), fills the area up to the value (1) or is a scroll thumb
// that also shows the visible part of the range (2).
class SliderNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(SliderNode,
                         ControlNode,
                         18,
                         L"SliderNode",
                         QEN_PROPERTY("MinValue", setMinValue, getMinValue),
                         QEN_PROPERTY("MaxValue", setMaxValue, getMaxValue),
                         QEN_PROPERTY("Value", setValue, getValue),
                         QEN_PROPERTY_FIELD("DeltaValue", DeltaValue),
                         QEN_PROPERTY_FIELD("KnobType", KnobType))
    QEN_NODE_CLONE(SliderNode)

public:
    // The knob types.
    enum E_KNOB_TYPE : s32 {
        EKT_MOVING = 0,
        EKT_FILLING = 1,
        EKT_SCROLL_THUMB = 2,
    };
    // A scroll thumb is never shorter than this, however small the visible
    // part of the range.
    static constexpr f32 kMinThumbLength = 25.f;
    static constexpr f32 kDefaultDeltaValue = 5.f;

    using ControlNode::ControlNode;
    ~SliderNode() override;

    // The value clamped to the range (raised to the minimum, then lowered
    // to the maximum); the knob follows. Posts nothing.
    void setValue(f32 value);
    f32 getValue() const { return Range.value; }
    // Ignored unless below the maximum; raises the value when needed.
    void setMinValue(f32 value);
    f32 getMinValue() const { return Range.min; }
    // Ignored unless above the minimum; lowers the value when needed.
    void setMaxValue(f32 value);
    f32 getMaxValue() const { return Range.max; }
    // The part of the range visible at once (a page), for scroll thumbs.
    void setVisibleRange(f32 range);
    f32 getVisibleRange() const { return visibleRange; }
    void setDeltaValue(f32 delta) { DeltaValue = delta; }
    f32 getDeltaValue() const { return DeltaValue; }
    void setKnobType(s32 type) { KnobType = type; }
    s32 getKnobType() const { return KnobType; }

    // The value's place in the range, 0 to 1; 0 for an empty or reversed
    // range.
    f32 getFraction() const { return Range.fraction(); }
    // The visible range's share of the range, at most 1; 0 for an empty or
    // reversed range.
    f32 getVisibleRatio() const { return Range.share(visibleRange); }
    // Horizontal when the sliding area is at least as wide as high; false
    // without an area.
    bool isHorizontal() const;

    // --- Placement (the game's discrete slider replaces these) ------------

    // Positions and sizes the knob for the value; nothing until both the
    // area and the knob are bound.
    virtual void placeKnob();
    // The value for a window point inside the sliding area (its edges
    // count), then the knob is placed; points outside change nothing.
    virtual void setValueFromPoint(const core::vector2df& point);
    // Where a moving knob starts along the area.
    virtual f32 knobOffsetForValue(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction, f32 ratio) const;
    // The value for a point `position` along the area, measured from its
    // start: a click centres a moving knob on the point.
    virtual f32 valueForKnobOffset(f32 areaLength, f32 knobLength, f32 position, f32 ratio) const;

    // --- Control operations --------------------------------------------------

    // The control's template, then the parts are bound anew and the knob
    // placed. Only with a scene manager.
    void applyTemplate() override;
    // A taken press sets the value from the point.
    bool onMouseDown(CEventMouseInputLeftDown* event) override;
    // While pressed and over the slider, the value follows the mouse.
    bool onMouseMove(CEventMouseInputMove* event) override;
    // End, Home and the arrows along the slider's axis; other keys go to
    // focus navigation.
    bool onKeyDown(CEventKeyInputDown* event) override;
    // The children, then the previous and next buttons and the knob; the
    // knob does not end the forwarding of moves and presses, which the
    // slider drags with.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // Not handled.
    virtual bool onChildClickStarted(CEventControlClickStarted* event);
    // The previous and next buttons step the value; the click rises on.
    virtual bool onChildClicked(CEventControlClicked* event);

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    // The bound parts; null while absent.
    BaseNode* getSlidingArea() const { return slidingArea.get(); }
    BaseNode* getKnob() const { return knob.get(); }
    BaseNode* getPrevButton() const { return prevButton.get(); }
    BaseNode* getNextButton() const { return nextButton.get(); }

protected:
    // Takes the value the user chose, already clamped or set as it stands,
    // places the knob and tells the parent when the value changed.
    void takeUserValue(f32 value);
    // -1 for the key that decreases the value along the slider's axis, 1
    // for the one that increases it, 0 for any other key or without an area.
    s32 keyStep(u32 keyCode) const;
    // The value from the event's point; the parent hears of a change.
    void followPointer(const CEventMouseInput* event);

private:
    core::refptr<BaseNode> slidingArea;
    core::refptr<BaseNode> knob;
    core::refptr<BaseNode> nextButton;
    core::refptr<BaseNode> prevButton;
    SValueRange Range;
    f32 visibleRange = 0.f;
    f32 DeltaValue = kDefaultDeltaValue;
    s32 KnobType = EKT_MOVING;
};

} // namespace qen
