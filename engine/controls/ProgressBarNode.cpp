/*
 * Turns the bar's value into the place or the length of a knob along a sliding area. onLoaded
 * binds the two parts without drawing; applyTemplate binds them again, then draws through
 * updateFromValue.
 */
#include "controls/ProgressBarNode.h"

namespace qen {

void ProgressBarNode::updateFromValue() {
    BaseNode* area = slidingArea.get();
    BaseNode* bar = knob.get();
    if (!area || !bar)
        return;
    const f32 fraction = getFraction();
    const core::vector3df& areaPosition = area->getPosition();
    const core::vector3df& areaBounds = area->getBounds();
    const bool horizontal = areaBounds.x >= areaBounds.y;
    core::vector3df position = bar->getPosition();
    // With an area 200 long starting at 10 and a fraction of 0.25, the filling knob starts at 10
    // and is 50 long.
    if (KnobType == kFillingKnob) {
        core::vector3df bounds = bar->getBounds();
        if (horizontal) {
            position.x = areaPosition.x;
            bounds.x = areaBounds.x * fraction;
        } else {
            position.y = areaPosition.y;
            bounds.y = areaBounds.y * fraction;
        }
        bar->setBounds(bounds);
    } else if (horizontal) {
        // The knob's own length is taken off the travel, so at fraction 1 its end meets the area's
        // end: area 200, knob 20 and fraction 0.5 give an offset of 90.
        position.x = areaPosition.x + (areaBounds.x - bar->getBounds().x) * fraction;
    } else {
        position.y = areaPosition.y + (areaBounds.y - bar->getBounds().y) * fraction;
    }
    bar->setPosition(position);
}

void ProgressBarNode::onLoaded() {
    slidingArea = findChildByName(QEN_NAME_ID("SlidingArea"), 1);
    knob = findChildByName(QEN_NAME_ID("Knob"), 1);
}

void ProgressBarNode::applyTemplate() {
    if (!getSceneManager())
        return;
    BaseProgressBarNode::applyTemplate();
    const ControlNode* root = getTemplateRoot();
    const SNameId areaName = QEN_NAME_ID("SlidingArea");
    const SNameId knobName = QEN_NAME_ID("Knob");
    slidingArea = findChildByName(areaName, 1);
    knob = findChildByName(knobName, 1);
    // Each part falls back on its own, so the bar's own area can work with the template's knob.
    if (!slidingArea && root)
        slidingArea = root->findChildByName(areaName, 1);
    if (!knob && root)
        knob = root->findChildByName(knobName, 1);
    updateFromValue();
}

} // namespace qen
