/*
 * Eases a node's size or position from the value found at construction to that value plus a delta.
 * The duration is the length of the delta divided by a fixed speed, so longer changes take longer.
 * A running animator can absorb a newer one for the same node: it changes its delta and duration
 * but keeps its start and elapsed time. Once the time is up, tick sets the exact end value and
 * returns false.
 */
#include "game/objectives/GGoalAnimators.h"

#include "core/math/Easing.h"
#include "nodes/TextNode.h"

namespace qen {

namespace {

const SNameId kBackgroundName("Bg");
const SNameId kArrowName("Arrow");
const SNameId kTextName("Text");

// The share of the animation done. A duration at or below zero (a zero
// delta, a merge that cancelled out) is done at once instead of dividing
// by it.
f32 progressOf(f32 elapsedSeconds, f32 duration) { return duration > 0.f ? elapsedSeconds / duration : 1.f; }

} // namespace

// --- Resize ------------------------------------------------------------------------

GGoalResizeAnimator::GGoalResizeAnimator(BaseNode* node, f32 width, f32 height) {
    Node = node;
    // Without a node, tick reports the end at once and both kinds of merge are refused.
    if (!node)
        return;
    Background = node->findChildByName(kBackgroundName, 2);
    Arrow = node->findChildByName(kArrowName, 2);
    Text = node->findChildByName(kTextName, 2);
    StartSize = node->getBounds();
    SizeDelta = core::vector3df(width - StartSize.x, height - StartSize.y, 0.f);
    // Growing from 100 to 170 at the same height is a delta of 70, which takes one second at
    // kSpeed.
    Duration = SizeDelta.getLength() / kSpeed;
    if (Background && Text) {
        const core::vector3df& backgroundPosition = Background->getPosition();
        const core::vector3df& textPosition = Text->getPosition();
        TextOffset = core::vector2df(textPosition.x - backgroundPosition.x, textPosition.y - backgroundPosition.y);
        const core::vector3df& backgroundSize = Background->getBounds();
        const core::vector3df& textSize = Text->getBounds();
        // The margins are taken once and kept. A background 200 wide with a text 150 wide at
        // offset 20 leaves 30 on the right; at width 260, applySize makes the text 260 - 20 - 30 =
        // 210 wide.
        TextMarginRight = backgroundSize.x - textSize.x - TextOffset.x;
        TextMarginBottom = backgroundSize.y - textSize.y - TextOffset.y;
    }
}

bool GGoalResizeAnimator::tick(u32 elapsedMs) {
    if (!Node || !Background)
        return false;
    ElapsedSeconds += static_cast<f32>(elapsedMs) * 0.001f;
    const f32 t = progressOf(ElapsedSeconds, Duration);
    // The end size is set directly, so a long last tick cannot overshoot. It also brings back the
    // starting z, which the steps in between set to 0.
    if (t >= 1.f) {
        const core::vector3df end = StartSize + SizeDelta;
        applySize(end.x, end.y, end.z);
        return false;
    }
    applySize(
        easeByIndex(kEasing, t, StartSize.x, SizeDelta.x), easeByIndex(kEasing, t, StartSize.y, SizeDelta.y), 0.f);
    return true;
}

void GGoalResizeAnimator::applySize(f32 width, f32 height, f32 depth) {
    const core::vector3df size(width, height, depth);
    Node->setBounds(size);
    Background->setBounds(size);
    const core::vector3df& backgroundPosition = Background->getPosition();
    if (Arrow) {
        const f32 arrowDepth = Arrow->getPosition().z;
        Arrow->setPosition(core::vector3df(
            backgroundPosition.x + width - Arrow->getBounds().x, backgroundPosition.y + height, arrowDepth));
    }
    if (Text) {
        Text->setPosition(core::vector3df(
            backgroundPosition.x + TextOffset.x, backgroundPosition.y + TextOffset.y, Text->getPosition().z));
        Text->setBounds(
            core::vector3df(width - TextOffset.x - TextMarginRight, height - TextOffset.y - TextMarginBottom, depth));
        // Lays the text out again for its new width.
        Text->setWordWrap(Text->getWordWrap());
    }
}

bool GGoalResizeAnimator::mergeResize(const GGoalResizeAnimator& other) {
    if (!Node || other.getNode() != Node.get())
        return false;
    // The other measured its delta from the size reached so far; this one
    // keeps its own start, so it heads for the other's end size.
    const core::vector3df target = other.getStartSize() + other.getSizeDelta();
    // Started at 100 and now at 150, a new resize to 180 has a delta of 30; the delta here becomes
    // 80, counted from 100. If the time spent already exceeds the new duration, the next tick goes
    // straight to the end.
    SizeDelta = core::vector3df(target.x - StartSize.x, target.y - StartSize.y, 0.f);
    Duration = SizeDelta.getLength() / kSpeed;
    return true;
}

// --- Move ------------------------------------------------------------------------------

GGoalMoveAnimator::GGoalMoveAnimator(BaseNode* node, const core::vector2df& delta, E_KIND kind)
    : Kind(kind), Delta(delta) {
    Node = node;
    // speed() reads Kind, which the initializer list has already set.
    Duration = Delta.getLength() / speed();
    if (!node)
        return;
    StartPosition = node->getPosition();
    // This takes effect on construction, so it holds even when the animator is then merged into
    // another and deleted.
    node->setCanBeHit(kind == EK_FAST);
}

bool GGoalMoveAnimator::tick(u32 elapsedMs) {
    if (!Node)
        return false;
    ElapsedSeconds += static_cast<f32>(elapsedMs) * 0.001f;
    const f32 t = progressOf(ElapsedSeconds, Duration);
    if (t >= 1.f) {
        // The line returns to its own depth here; the kind's depth applies only while it is
        // moving.
        Node->setPosition(core::vector3df(StartPosition.x + Delta.x, StartPosition.y + Delta.y, StartPosition.z));
        return false;
    }
    const s32 easing = Kind == EK_FAST ? kFastEasing : kSlowEasing;
    Node->setPosition(core::vector3df(easeByIndex(easing, t, StartPosition.x, Delta.x),
                                      easeByIndex(easing, t, StartPosition.y, Delta.y),
                                      Kind == EK_FAST ? kFastDepth : kSlowDepth));
    return true;
}

bool GGoalMoveAnimator::mergeMove(const GGoalMoveAnimator& other) {
    if (!Node || other.getNode() != Node.get())
        return false;
    // Moves of -120 and -80 become one of -200 from the first start, which takes half a second at
    // the fast speed. The kind stays that of this animator.
    Delta += other.getDelta();
    Duration = Delta.getLength() / speed();
    return true;
}

} // namespace qen
