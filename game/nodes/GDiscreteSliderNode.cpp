/*
 * Turns a pointer position into one of the slider's steps, and a value back into a knob place and
 * a named state. The mouse handlers keep PressedInside for the length of a press, and
 * setValueFromPoint reads it to decide whether a point left of the area counts. That method
 * converts the point to area units, picks a value by knob type and hands it to setValue. placeKnob
 * then shows a value by state and by knob visibility.
 */
#include "game/nodes/GDiscreteSliderNode.h"

#include "device/events/CEventMouseInput.h"

namespace qen {

namespace {

// An offset whose fraction of the area lies above kStepThresholds[i] takes
// the step kStepValues[i]; below the last threshold the value is the
// minimum. The last threshold lets a point just left of the start count.
const f32 kStepThresholds[GDiscreteSliderNode::kSteps] = {0.79f, 0.59f, 0.39f, 0.19f, -0.001f};
const f32 kStepValues[GDiscreteSliderNode::kSteps] = {1.f, 0.8f, 0.6f, 0.4f, 0.2f};

// The knob travels from a fifth of the area before its start.
constexpr f32 kLeadFraction = 0.2f;
// One area length plus the lead, so that at fraction 1 the knob's far edge meets the area's end:
// with length 100 and knob 20, -20 + 1 * (120 - 20) = 80.
constexpr f32 kTravelFraction = 1.2f;
constexpr f32 kLeftHalf = 0.5f;

// Values above each threshold show the state beside it.
struct SStateThreshold {
    f32 above;
    const c8* state;
};
// Searched from the top, so the first match is the highest. Each bound lies one below a step of
// the 0 to 100 range, which absorbs float rounding: 60 passes 59 and gives State2.
const SStateThreshold kStateThresholds[] = {
    {99.f, "State4"},
    {79.f, "State3"},
    {59.f, "State2"},
    {39.f, "State1"},
};

} // namespace

SNameId GDiscreteSliderNode::stateForValue(f32 value) {
    for (const SStateThreshold& row : kStateThresholds)
        if (value > row.above)
            return SNameId(row.state);
    return QEN_NAME_ID("State0");
}

// --- Placement ----------------------------------------------------------------------

f32 GDiscreteSliderNode::knobOffsetForValue(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction, f32) const {
    const f32 position =
        areaStart - areaLength * kLeadFraction + fraction * (kTravelFraction * areaLength - knobLength);
    return (position - areaStart) / areaLength < kLeftHalf ? position + 1.f : position;
}

f32 GDiscreteSliderNode::valueForKnobOffset(f32 areaLength, f32, f32 position, f32) const {
    const f32 fraction = position / areaLength;
    f32 step = 0.f;
    // Thresholds fall, so the loop must stop at the first one passed. An offset of 45 in an area
    // of 100 fails 0.59, passes 0.39 and takes step 0.6, which is 60 in a range of 0 to 100.
    for (u32 i = 0; i < kSteps; ++i)
        if (fraction > kStepThresholds[i]) {
            step = kStepValues[i];
            break;
        }
    return getMinValue() + (getMaxValue() - getMinValue()) * step;
}

void GDiscreteSliderNode::placeKnob() {
    SliderNode::placeKnob();
    if (ControlNode* root = getTemplateRoot())
        root->setState(stateForValue(getValue()));
    // Values 0 and 20 both give State0, so only the knob's visibility tells them apart.
    if (BaseNode* knob = getKnob())
        knob->setVisible(getValue() >= kKnobShownMin);
}

bool GDiscreteSliderNode::toAreaSpace(const core::vector2df& point, core::vector2df& local) const {
    BaseNode* area = getSlidingArea();
    if (!area)
        return false;
    area->updateDirty();
    return area->absoluteToLocal(point, local);
}

void GDiscreteSliderNode::setValueFromPoint(const core::vector2df& point) {
    core::vector2df local;
    if (!getKnob() || !toAreaSpace(point, local))
        return;
    const core::vector3df& area = getSlidingArea()->getBounds();
    if (local.y < 0.f || local.y > area.y || local.x > area.x || (local.x < 0.f && !PressedInside))
        return;
    const bool horizontal = area.x >= area.y;
    const f32 length = horizontal ? area.x : area.y;
    const f32 along = horizontal ? local.x : local.y;
    f32 value = getValue();
    switch (getKnobType()) {
    case EKT_MOVING:
    case EKT_SCROLL_THUMB:
        value = valueForKnobOffset(length, 0.f, along, 0.f);
        break;
    case EKT_FILLING:
        // A zero length keeps the current value instead of dividing by it. The upper limit is one
        // delta below the maximum: with range 0 to 100 and delta 10, a point at the far end gives
        // 90.
        if (length != 0.f)
            value = along / length * (getMaxValue() - getMinValue()) + getMinValue();
        if (value < getMinValue())
            value = getMinValue();
        if (value > getMaxValue() - getDeltaValue())
            value = getMaxValue() - getDeltaValue();
        break;
    default:
        break;
    }
    setValue(value);
}

// --- Input -------------------------------------------------------------------------------------

void GDiscreteSliderNode::setPrevButtonHittable(bool hittable) {
    if (BaseNode* button = getPrevButton())
        button->setCanBeHit(hittable);
}

bool GDiscreteSliderNode::onMouseDown(CEventMouseInputLeftDown* event) {
    if (!ControlNode::onMouseDown(event))
        return false;
    const core::vector2df point(static_cast<f32>(event->x), static_cast<f32>(event->y));
    core::vector2df local;
    if (toAreaSpace(point, local) && local.x >= 0.f && local.x <= getSlidingArea()->getBounds().x)
        PressedInside = true;
    // A drag past the left end must not land on the previous button.
    followPointer(event);
    setPrevButtonHittable(false);
    return true;
}

bool GDiscreteSliderNode::onMouseMove(CEventMouseInputMove* event) {
    if (!ControlNode::onMouseMove(event))
        return false;
    if (isPressed())
        followPointer(event);
    return true;
}

bool GDiscreteSliderNode::onMouseUp(CEventMouseInputLeftUp* event) {
    // Both are undone before the base class is asked, so a release it refuses still ends the press
    // here.
    setPrevButtonHittable(true);
    PressedInside = false;
    return ControlNode::onMouseUp(event);
}

} // namespace qen
