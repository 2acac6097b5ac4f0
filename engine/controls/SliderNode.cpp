/*
 * Keeps a value in a range and converts both ways between it and the knob's place along the
 * sliding area. Pointer input goes through followPointer and setValueFromPoint, keys and step
 * buttons through takeUserValue; both paths compare the value before and after and post a change
 * only when it differs. The plain setters share the same placement, placeKnob, but stay silent.
 * Until applyTemplate has bound the area and the knob, the value is kept but nothing is drawn and
 * the pointer changes nothing.
 */
#include "controls/SliderNode.h"

#include "controls/ControlParts.h"
#include "core/events/RouteEvent.h"
#include "core/math/Rounding.h"
#include "core/properties/PropertyReading.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "scene/events/CEventControl.h"

#include <algorithm>
#include <cmath>

namespace qen {

SliderNode::~SliderNode() = default;

// --- Value and range ----------------------------------------------------------------

void SliderNode::setValue(f32 value) {
    Range.value = Range.clamp(value);
    placeKnob();
}

void SliderNode::setMinValue(f32 value) {
    if (Range.setMin(value))
        placeKnob();
}

void SliderNode::setMaxValue(f32 value) {
    if (Range.setMax(value))
        placeKnob();
}

void SliderNode::setVisibleRange(f32 range) {
    visibleRange = range;
    placeKnob();
}

bool SliderNode::isHorizontal() const {
    if (!slidingArea)
        return false;
    const core::vector3df& bounds = slidingArea->getBounds();
    return bounds.x >= bounds.y;
}

// Doesn't clamp, so a caller must pass a value that is already clamped or is a limit of the range.
void SliderNode::takeUserValue(f32 value) {
    const f32 before = Range.value;
    Range.value = value;
    placeKnob();
    if (Range.value != before)
        postValueChanged();
}

// --- Placement ----------------------------------------------------------------------------

f32 SliderNode::knobOffsetForValue(f32 areaStart, f32 areaLength, f32 knobLength, f32 fraction, f32 ratio) const {
    // A ratio of 1 means the whole range is visible: there is nothing to scroll, and the division
    // below would be by zero.
    if (ratio == 1.f)
        return areaStart;
    // The highest scroll value is the maximum less the visible part, so the fraction is stretched
    // to let that value reach the end. For a range of 0 to 100 with 20 visible, value 80 gives 0.8
    // / 0.8 = 1, the full travel.
    return areaStart + (areaLength - knobLength) * fraction / (1.f - ratio);
}

// Undoes knobOffsetForValue within the travel, after taking off half the knob. With area 200, knob
// 20, ratio 0 and a range of 0 to 100, point 100 gives start 90 of travel 180, so value 50.
f32 SliderNode::valueForKnobOffset(f32 areaLength, f32 knobLength, f32 position, f32 ratio) const {
    const f32 travel = areaLength - knobLength;
    const f32 start = position - knobLength / 2.f;
    f32 fraction = 0.f;
    if (start <= 0.f)
        fraction = 0.f;
    else if (start >= travel)
        fraction = 1.f;
    else if (travel != 0.f)
        fraction = start * (1.f - ratio) / travel;
    return Range.min + (Range.max - Range.min) * fraction;
}

void SliderNode::placeKnob() {
    if (!slidingArea || !knob)
        return;
    const bool horizontal = isHorizontal();
    const core::vector3df& areaPosition = slidingArea->getPosition();
    const core::vector3df& areaBounds = slidingArea->getBounds();
    const f32 start = horizontal ? areaPosition.x : areaPosition.y;
    const f32 length = horizontal ? areaBounds.x : areaBounds.y;
    core::vector3df position = knob->getPosition();
    core::vector3df bounds = knob->getBounds();
    // These refer into the local copies, so the switch below serves both directions; the knob
    // itself changes only at the two setters at the end.
    f32& knobStart = horizontal ? position.x : position.y;
    f32& knobLength = horizontal ? bounds.x : bounds.y;
    const f32 fraction = getFraction();
    const f32 ratio = getVisibleRatio();

    switch (KnobType) {
    case EKT_MOVING:
        knobStart = knobOffsetForValue(start, length, knobLength, fraction, ratio);
        break;
    case EKT_FILLING:
        knobStart = start;
        knobLength = length * fraction;
        break;
    case EKT_SCROLL_THUMB:
        knobStart = start + length * fraction;
        // With an area of 200, a visible share of 0.25 gives a thumb of 50, while 0.05 would give
        // 10 and is raised to 25.
        knobLength = std::max(kMinThumbLength, ratio * length);
        break;
    // An unknown knob type leaves the knob exactly as it was.
    default:
        return;
    }
    // Whole pixels, so that the knob's edges stay sharp.
    position.x = core::roundToPixel(position.x);
    position.y = core::roundToPixel(position.y);
    knob->setBounds(bounds);
    knob->setPosition(position);
}

void SliderNode::setValueFromPoint(const core::vector2df& point) {
    if (!slidingArea || !knob)
        return;
    // Brings the area up to date first, so the point is converted with its current placement.
    slidingArea->updateDirty();
    core::vector2df local;
    if (!slidingArea->absoluteToLocal(point, local))
        return;
    const core::vector3df& area = slidingArea->getBounds();
    if (local.x < 0.f || local.x > area.x || local.y < 0.f || local.y > area.y)
        return;

    const bool horizontal = isHorizontal();
    const f32 length = horizontal ? area.x : area.y;
    const f32 along = horizontal ? local.x : local.y;
    const core::vector3df& knobBounds = knob->getBounds();
    const f32 knobLength = horizontal ? knobBounds.x : knobBounds.y;
    // Starting from the current value means that an unknown knob type, or a filled area of zero
    // length, keeps it.
    f32 value = Range.value;
    switch (KnobType) {
    case EKT_MOVING:
    case EKT_SCROLL_THUMB:
        value = valueForKnobOffset(length, knobLength, along, getVisibleRatio());
        break;
    case EKT_FILLING:
        // The fill ends at the pointer: 50 along an area of 200 with a range of 0 to 100 gives 25.
        if (length != 0.f)
            value = along / length * (Range.max - Range.min) + Range.min;
        if (value < Range.min)
            value = Range.min;
        // Keeps the visible part inside the range: with 20 visible, a point worth 95 becomes 80.
        // If the visible part is longer than the range, this falls below the minimum and the clamp
        // in setValue raises it again.
        if (value + visibleRange > Range.max)
            value = Range.max - visibleRange;
        break;
    default:
        break;
    }
    setValue(value);
}

void SliderNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ControlNode::applyTemplate();
    slidingArea = findTemplatePart<BaseNode>(QEN_NAME_ID("SlidingArea"));
    knob = findTemplatePart<BaseNode>(QEN_NAME_ID("Knob"));
    nextButton = findTemplatePart<BaseNode>(QEN_NAME_ID("NextButton"));
    prevButton = findTemplatePart<BaseNode>(QEN_NAME_ID("PrevButton"));
    // Shows a value that was set before the parts existed.
    placeKnob();
}

// --- Input -------------------------------------------------------------------------------------

void SliderNode::followPointer(const CEventMouseInput* event) {
    // setValueFromPoint posts nothing itself, so the change is detected here. A point outside the
    // area leaves the value equal and the parent hears nothing.
    const f32 before = Range.value;
    setValueFromPoint(core::vector2df(static_cast<f32>(event->x), static_cast<f32>(event->y)));
    if (Range.value != before)
        postValueChanged();
}

bool SliderNode::onMouseDown(CEventMouseInputLeftDown* event) {
    // The base class decides first; a press it refuses must not move the value.
    if (!ControlNode::onMouseDown(event))
        return false;
    followPointer(event);
    return true;
}

bool SliderNode::onMouseMove(CEventMouseInputMove* event) {
    if (!ControlNode::onMouseMove(event))
        return false;
    // Moves without a press are still reported as handled, but leave the value alone.
    if (isPressed())
        followPointer(event);
    return true;
}

// Arrows of the other axis give 0, so onKeyDown passes them on and focus can leave the slider
// sideways to its axis.
s32 SliderNode::keyStep(u32 keyCode) const {
    if (!slidingArea)
        return 0;
    const bool horizontal = isHorizontal();
    if (keyCode == (horizontal ? ECK_LEFT : ECK_DOWN))
        return -1;
    if (keyCode == (horizontal ? ECK_RIGHT : ECK_UP))
        return 1;
    return 0;
}

// An arrow is taken only while the value can still move that way. At the maximum, the increasing
// arrow falls through to the base class, whereas End and Home are taken even when they change
// nothing.
bool SliderNode::onKeyDown(CEventKeyInputDown* event) {
    const s32 step = keyStep(event->keyCode);
    const f32 value = Range.value;
    if (event->keyCode == ECK_END)
        takeUserValue(Range.max);
    else if (event->keyCode == ECK_HOME)
        takeUserValue(std::min(Range.min, Range.max));
    else if (step < 0 && value > Range.min)
        takeUserValue(Range.clamp(value - DeltaValue));
    else if (step > 0 && value < Range.max)
        takeUserValue(Range.clamp(value + DeltaValue));
    else
        return ControlNode::onKeyDown(event);
    return true;
}

bool SliderNode::forwardToChildren(u32 mode, CEvent* event) {
    if (forwardToChildrenAndParts(*this, mode, event, {prevButton.get(), nextButton.get()}))
        return true;
    // The knob comes last and sees only events that the children and the step buttons left
    // unhandled.
    if (!event || !knob || !letsInputThrough(event) || !routeToChild(knob.get(), mode, event))
        return false;
    // The slider itself drags with moves and presses, whatever the knob did.
    const u32 type = event->getTypeId();
    return type != EET_MOUSE_INPUT_MOVE && type != EET_MOUSE_INPUT_LEFT_DOWN;
}

const EventMap& SliderNode::getEventMap() {
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&SliderNode::onChildClickStarted>(),
                                  EventMap::row<&SliderNode::onChildClicked>(),
                              });
    return map;
}

bool SliderNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool SliderNode::onChildClickStarted(CEventControlClickStarted*) { return false; }

bool SliderNode::onChildClicked(CEventControlClicked* event) {
    BaseNode* clicked = event->control;
    if (!clicked)
        return false;
    // Clamped before it is taken: with a maximum of 100 and a step of 5, a click at 98 gives 100,
    // and the next click leaves 100 and posts nothing.
    if (prevButton && clicked == prevButton.get())
        takeUserValue(Range.clamp(Range.value - DeltaValue));
    else if (nextButton && clicked == nextButton.get())
        takeUserValue(Range.clamp(Range.value + DeltaValue));
    return false;
}

// --- Copying and saving ---------------------------------------------------------------------

void SliderNode::copyValuesFrom(const BaseNode* source) {
    ControlNode::copyValuesFrom(source);
    const SliderNode* slider = nodeCast<SliderNode>(source);
    if (!slider || slider == this)
        return;
    // The bound parts are not copied, since they belong to the source's template; this slider
    // finds its own in applyTemplate. The fields are assigned directly, so the knob doesn't move
    // here.
    Range = slider->Range;
    DeltaValue = slider->DeltaValue;
    KnobType = slider->KnobType;
}

void SliderNode::writeProperties(CProperties& out) const {
    ControlNode::writeProperties(out);
    Range.write(out);
    // Defaults are left out of the file, so changing kDefaultDeltaValue also changes sliders saved
    // with the old default.
    if (DeltaValue != kDefaultDeltaValue)
        out.setFloat("DeltaValue", DeltaValue);
    if (KnobType != EKT_MOVING)
        out.setInt("KnobType", KnobType);
}

void SliderNode::readProperties(const CProperties& in) {
    ControlNode::readProperties(in);
    // Stored as read: a file may hold a value outside its range, which the
    // next change corrects.
    Range.read(in);
    // A missing key leaves the field as it is, which matches the defaults that writeProperties
    // omits when the slider is new.
    readPresent(in, "DeltaValue", DeltaValue);
    readPresent(in, "KnobType", KnobType);
}

} // namespace qen
