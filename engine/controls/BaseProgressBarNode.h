#pragma once

#include "controls/ValueRange.h"
#include "scene/ControlNode.h"

namespace qen {

// The common base of progress bars: a float value kept inside a range by
// its setters, each of which has the subclass redraw at once
// (updateFromValue). It draws nothing, reacts to no input beyond the
// control's, posts nothing and is never created or cloned on its own.
class BaseProgressBarNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(BaseProgressBarNode,
                         ControlNode,
                         16,
                         L"BaseProgressBarNode",
                         QEN_PROPERTY("MinValue", setMinValue, getMinValue),
                         QEN_PROPERTY("MaxValue", setMaxValue, getMaxValue),
                         QEN_PROPERTY("Value", setValue, getValue))
    // Abstract: no copy of it is ever made.
    ::qen::BaseNode* cloneNode(::qen::BaseNode* = nullptr, ::qen::SceneManager* = nullptr) const override {
        return nullptr;
    }

public:
    using ControlNode::ControlNode;

    // The value raised to the minimum, then lowered to the maximum; redraws
    // also when nothing changed.
    void setValue(f32 value);
    f32 getValue() const { return Range.value; }
    // Ignored unless below the maximum; raises the value when needed.
    void setMinValue(f32 value);
    f32 getMinValue() const { return Range.min; }
    // Ignored unless above the minimum; lowers the value when needed.
    void setMaxValue(f32 value);
    f32 getMaxValue() const { return Range.max; }

    // The value's place in the range, 0 to 1; 0 for an empty or reversed
    // range (which only a scene file can give).
    f32 getFraction() const { return Range.fraction(); }

    // Shows the current value; nothing here.
    virtual void updateFromValue() {}

    // The control's copy and, from a bar, the three values (no redraw).
    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    // The three values as read: neither clamped nor redrawn.
    void readProperties(const CProperties& in) override;

private:
    SValueRange Range;
};

} // namespace qen
