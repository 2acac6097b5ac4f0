#pragma once

#include "controls/BaseProgressBarNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

// The engine's progress bar: a "Knob" node inside a "SlidingArea" node,
// moved along the area in proportion to the value, or grown from the
// area's start like a fill (KnobType 1). The bar's own direct children of
// those names come first, else the template root's. The parts are watched,
// not held: they belong to the bar or its template.
class ProgressBarNode : public BaseProgressBarNode {
    QEN_REFLECTIVE_CLASS(
        ProgressBarNode, BaseProgressBarNode, 17, L"ProgressBarNode", QEN_PROPERTY_FIELD("KnobType", KnobType))
    QEN_NODE_CLONE(ProgressBarNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    // KnobType of a knob that grows with the value; any other moves.
    static constexpr s32 kFillingKnob = 1;

    using BaseProgressBarNode::BaseProgressBarNode;

    // Places or sizes the knob for the value along the area's longer side;
    // nothing until both parts are bound.
    void updateFromValue() override;
    // The control's template, then the parts are bound anew and the bar
    // redrawn. Only with a scene manager.
    void applyTemplate() override;
    // Binds the parts among the bar's own children.
    void onLoaded() override;

    void setKnobType(s32 type) { KnobType = type; }
    s32 getKnobType() const { return KnobType; }

    // The bound parts; null while absent.
    BaseNode* getSlidingArea() const { return slidingArea.get(); }
    BaseNode* getKnob() const { return knob.get(); }

private:
    NodeWatchPtr<BaseNode> slidingArea;
    NodeWatchPtr<BaseNode> knob;
    s32 KnobType = 0;
};

} // namespace qen
