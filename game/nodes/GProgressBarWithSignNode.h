#pragma once

#include "controls/ProgressBarNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

// The engine's progress bar with a "Sign" that rides on the far end of the
// knob. Inside "ScalingSignArea" the sign shows at full size; between its
// ends and those of "SlidingSignArea" it shrinks towards the bar's ends,
// its height all the way and its width below half, staying centred on its
// line. The three nodes are found among the bar's direct children, else
// the template root's, and watched, not held.
class GProgressBarWithSignNode : public ProgressBarNode {
    QEN_REFLECTIVE_CLASS(GProgressBarWithSignNode, ProgressBarNode, 2034, L"GProgressBarWithSignNode")
    QEN_NODE_CLONE(GProgressBarWithSignNode)

public:
    // Ends closer than this count as one, which would leave no span to
    // shrink over.
    static constexpr f32 kSameEdge = 1e-5f;

    using ProgressBarNode::ProgressBarNode;

    void onLoaded() override;
    // The bar's template, then the sign's nodes and the spans they give.
    void applyTemplate() override;
    // The knob as the bar places it, then the sign on its far end.
    void updateFromValue() override;

    // The sign's size at a knob end: 1 inside the scaling span, falling to
    // 0 at the ends of the sliding span.
    f32 signFactorAt(f32 knobEnd) const;

    BaseNode* getSign() const { return Sign.get(); }
    f32 getSlidingStart() const { return SlidingStart; }
    f32 getSlidingEnd() const { return SlidingEnd; }
    f32 getScalingStart() const { return ScalingStart; }
    f32 getScalingEnd() const { return ScalingEnd; }

private:
    // The three nodes among the direct children, the missing ones among
    // the template root's.
    void bindSignNodes(bool fromTemplate);

    NodeWatchPtr<BaseNode> SlidingSignArea;
    NodeWatchPtr<BaseNode> ScalingSignArea;
    NodeWatchPtr<BaseNode> Sign;
    f32 SlidingStart = 0.f;
    f32 SlidingEnd = 1.f;
    f32 ScalingEnd = 0.f;
    f32 ScalingStart = 1.f;
    f32 SignBaseY = 0.f;
    // Whether the spans between the areas' ends have a length to shrink
    // the sign over.
    bool ShrinksAtStart = true;
    bool ShrinksAtEnd = true;
};

} // namespace qen
