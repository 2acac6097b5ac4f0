/*
 * Keeps a progress value within its limits and triggers the subclass's redraw through the setters,
 * while copying and loading change the range silently.
 */
#include "controls/BaseProgressBarNode.h"

namespace qen {

void BaseProgressBarNode::setValue(f32 value) {
    Range.value = Range.clamp(value);
    updateFromValue();
}

void BaseProgressBarNode::setMinValue(f32 value) {
    // setMin reports whether it accepted the limit, so a refused one causes no redraw; setMaxValue
    // works alike.
    if (Range.setMin(value))
        updateFromValue();
}

void BaseProgressBarNode::setMaxValue(f32 value) {
    if (Range.setMax(value))
        updateFromValue();
}

void BaseProgressBarNode::copyValuesFrom(const BaseNode* source) {
    ControlNode::copyValuesFrom(source);
    if (const BaseProgressBarNode* bar = nodeCast<BaseProgressBarNode>(source))
        Range = bar->Range;
}

void BaseProgressBarNode::writeProperties(CProperties& out) const {
    ControlNode::writeProperties(out);
    Range.write(out);
}

void BaseProgressBarNode::readProperties(const CProperties& in) {
    ControlNode::readProperties(in);
    Range.read(in);
}

} // namespace qen
