#pragma once

#include "controls/SliderNode.h"

namespace qen {

// A slider whose value snaps to fifths of its range and whose look is one of
// five named states ("State0" to "State4", played on the template root)
// rather than a freely moving knob. Clicks give the upper five steps; the
// lowest value is reached only by a press that starts inside the sliding
// area and is dragged past its left end, and the knob hides there. The
// state thresholds assume the range 0 to 100. The rest (keys, the previous
// and next buttons, the value-changed events) is the slider's.
class GDiscreteSliderNode : public SliderNode {
    QEN_REFLECTIVE_CLASS(GDiscreteSliderNode, SliderNode, 2065, L"GDiscreteSliderNode")
    QEN_NODE_CLONE(GDiscreteSliderNode)

public:
    // The step fractions and the offset fractions above which each is taken;
    // below the last the value is the minimum.
    static constexpr u32 kSteps = 5;
    // The knob is hidden below this value.
    static constexpr f32 kKnobShownMin = 0.01f;

    using SliderNode::SliderNode;

    // The slider's placement, then the state of the value and the knob
    // shown from kKnobShownMin on.
    void placeKnob() override;
    // As the slider's, but a press that began inside the area also takes
    // points left of it.
    void setValueFromPoint(const core::vector2df& point) override;
    // A fifth of the area before its start to its end; one pixel further
    // right in the left half.
    f32 knobOffsetForValue(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction, f32 ratio) const override;
    // The step of the offset's fraction of the area; the knob's length
    // plays no part.
    f32 valueForKnobOffset(f32 areaLength, f32 knobLength, f32 position, f32 ratio) const override;

    bool onMouseDown(CEventMouseInputLeftDown* event) override;
    bool onMouseMove(CEventMouseInputMove* event) override;
    bool onMouseUp(CEventMouseInputLeftUp* event) override;

    // Whether the current press began inside the sliding area.
    bool isPressedInside() const { return PressedInside; }

    // The state shown for a value of the 0 to 100 range.
    static SNameId stateForValue(f32 value);

private:
    // The point in the sliding area's units; false without an area or
    // when its transform cannot be inverted.
    bool toAreaSpace(const core::vector2df& point, core::vector2df& local) const;
    void setPrevButtonHittable(bool hittable);

    bool PressedInside = false;
};

} // namespace qen
