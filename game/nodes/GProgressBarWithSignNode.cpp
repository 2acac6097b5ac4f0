/*
 * Moves a sign along with the right end of the knob and shrinks it near both ends of its range.
 * applyTemplate turns the two areas into four x values and the sign's resting y; updateFromValue
 * then works from those numbers, so an area moved later has no effect until the template is
 * applied again. The base class has to place the knob first, since the sign's position and scale
 * both follow from where the knob ends.
 */
#include "game/nodes/GProgressBarWithSignNode.h"

#include "game/nodes/GPartNodes.h"

#include <cmath>

namespace qen {

namespace {

// Below this size the sign shrinks in width as well as in height.
constexpr f32 kFullWidthFactor = 0.5f;

} // namespace

void GProgressBarWithSignNode::bindSignNodes(bool fromTemplate) {
    SlidingSignArea = findOwnOrTemplatePart(*this, QEN_NAME_ID("SlidingSignArea"), fromTemplate);
    ScalingSignArea = findOwnOrTemplatePart(*this, QEN_NAME_ID("ScalingSignArea"), fromTemplate);
    Sign = findOwnOrTemplatePart(*this, QEN_NAME_ID("Sign"), fromTemplate);
}

void GProgressBarWithSignNode::onLoaded() {
    ProgressBarNode::onLoaded();
    bindSignNodes(false);
}

void GProgressBarWithSignNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ProgressBarNode::applyTemplate();
    bindSignNodes(true);
    if (const BaseNode* scaling = ScalingSignArea.get()) {
        ScalingStart = scaling->getPosition().x;
        ScalingEnd = ScalingStart + scaling->getBounds().x;
    }
    if (const BaseNode* sliding = SlidingSignArea.get()) {
        SlidingStart = sliding->getPosition().x;
        SlidingEnd = SlidingStart + sliding->getBounds().x;
    }
    if (const BaseNode* sign = Sign.get())
        SignBaseY = sign->getPosition().y;
    // A span of no length leaves nothing to shrink over: on that side the
    // sign keeps its full size.
    ShrinksAtStart = std::fabs(ScalingStart - SlidingStart) >= kSameEdge;
    // The numbers set here are placeholders. signFactorAt may still enter the branch for this
    // side, but the flag keeps the factor at 1 and avoids dividing by a span of no length.
    if (!ShrinksAtStart) {
        ScalingStart = 1.f;
        SlidingStart = 0.f;
    }
    ShrinksAtEnd = std::fabs(SlidingEnd - ScalingEnd) >= kSameEdge;
    if (!ShrinksAtEnd) {
        SlidingEnd = 1.f;
        ScalingEnd = 0.f;
    }
    updateFromValue();
}

// With a sliding span of 0..200 and a scaling span of 50..150, a knob end of 25 gives 25 / 50 =
// 0.5 and one of 175 gives 1 - 25 / 50 = 0.5. At 210 the result is -0.2, which the clamp turns
// into 0.
f32 GProgressBarWithSignNode::signFactorAt(f32 knobEnd) const {
    f32 factor = 1.f;
    if (knobEnd < ScalingStart) {
        if (ShrinksAtStart)
            factor = (knobEnd - SlidingStart) / (ScalingStart - SlidingStart);
    } else if (knobEnd > ScalingEnd) {
        if (ShrinksAtEnd)
            factor = 1.f - (knobEnd - ScalingEnd) / (SlidingEnd - ScalingEnd);
    }
    return factor < 0.f ? 0.f : (factor > 1.f ? 1.f : factor);
}

void GProgressBarWithSignNode::updateFromValue() {
    ProgressBarNode::updateFromValue();
    BaseNode* sign = Sign.get();
    const BaseNode* knob = getKnob();
    if (!sign || !knob)
        return;
    const f32 knobEnd = knob->getPosition().x + knob->getBounds().x;
    const f32 factor = signFactorAt(knobEnd);
    sign->setScale(core::vector3df(factor < kFullWidthFactor ? factor : 1.f, factor, 1.f));
    // Half the height lost to scaling is added to y: bounds 40 high at a factor of 0.5 shift the
    // sign by 10.
    const f32 y = (1.f - factor) * sign->getBounds().y * 0.5f + SignBaseY;
    sign->setPosition(core::vector3df(knobEnd, y, sign->getPosition().z));
}

} // namespace qen
