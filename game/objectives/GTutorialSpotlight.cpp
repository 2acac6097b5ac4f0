/*
 * Moves the hole of a dimming overlay onto a target rectangle, at once or eased over time, and
 * shows a text bubble when it gets there. show() stores the centre and size, places the bubble,
 * picks the look and hands over to place(), which converts the request into the hole's own
 * corners. An animated request goes on to startMove(), which fills the two tweens that tick()
 * plays; both ways end in arrive(), which reveals a pending bubble. Centre and Size must be stored
 * before the bubble and the corners are worked out, as both are computed from them.
 */
#include "game/objectives/GTutorialSpotlight.h"

#include "audio/CSoundManager.h"
#include "core/containers/SNameId.h"
#include "core/threads/IScheduler.h"
#include "device/CQENDevice.h"
#include "game/app/GameNameConstants.h"
#include "game/nodes/GNineGridHoleNode.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "video/textures/AtlasTextureResource.h"

#include <cmath>

namespace qen {

namespace {

const SNameId kBorderState("Border");
const SNameId kNoBorderState("NoBorder");
const SNameId kRectState("Rect");
const SNameId kTextName("Text");
const SNameId kBackgroundName("Bg");

// The circle looks from the smallest up.
const SNameId kCircleStates[] = {
    SNameId("CircleSmall"), SNameId("CircleMedium"), SNameId("CircleBig"), SNameId("CircleGigant")};

void playCue(SNameId cue) {
    CQENDevice* device = getDevice();
    if (CSoundManager* sounds = device ? device->SoundManager.get() : nullptr)
        sounds->playCue(cue.getId());
}

// Whether the rectangle (tl, br) lies inside (outerTl, outerBr), edges
// included.
bool liesInside(const core::vector2df& tl,
                const core::vector2df& br,
                const core::vector2df& outerTl,
                const core::vector2df& outerBr) {
    return outerTl.x <= tl.x && outerTl.y <= tl.y && br.x <= outerBr.x && br.y <= outerBr.y;
}

} // namespace

// For an unscaled, unrotated node at absolute (100, 50), the absolute point (130, 70) becomes (30,
// 20).
core::vector3df toNodeSpace(const BaseNode& node, const core::vector3df& absolute) {
    core::matrix4 inverse;
    if (!node.getAbsoluteTransform().getInverse(inverse))
        return absolute;
    return inverse.transformVect(absolute);
}

// Eases x and y separately with the same t. The result is kept in Current and returned by
// reference, so the next call overwrites what an earlier caller still refers to.
const core::vector2df& STweenVector2d::evaluate(f32 t) {
    if (Easing)
        Current = core::vector2df(Easing(t, From.x, Delta.x), Easing(t, From.y, Delta.y));
    return Current;
}

GTutorialSpotlight::GTutorialSpotlight(GNineGridHoleNode* hole,
                                       BaseNode* guideline,
                                       BaseNode* referenceNode,
                                       const core::vector2df& offset)
    : Offset(offset) {
    setInterval(kTickIntervalMs);
    Hole.share(hole);
    Guideline.share(guideline);
    ReferenceNode.share(referenceNode);
    if (hole)
        hole->setVisible(false);
    if (guideline)
        guideline->setVisible(false);
}

GTutorialSpotlight::~GTutorialSpotlight() {
    if (Hole)
        Hole->setVisible(false);
    if (Guideline)
        Guideline->setVisible(false);
    setScheduler(nullptr);
}

void GTutorialSpotlight::show(const core::vector2df& centre,
                              const core::vector2df& size,
                              bool border,
                              const core::stringw& guidelineText,
                              const core::vector2df& guidelinePosition,
                              bool animated) {
    if (!Hole)
        return;
    Size = size;
    Centre = centre;
    playCue(GameNameConstants::Tutorial);
    if (Guideline && ReferenceNode)
        placeGuideline(guidelineText, guidelinePosition);
    Hole->setOwnState(border ? kBorderState : kNoBorderState);

    s32 shape = ES_RECTANGLE;
    // The comparison is strict: 100 by 115 differs by 15 and makes a circle, 100 by 120 differs by
    // exactly 20 and makes a rectangle.
    if (std::fabs(size.x - size.y) < kCircleTolerance) {
        chooseCircleState(size);
        shape = ES_CIRCLE;
    } else {
        Hole->setOwnState(kRectState);
    }
    if (Shape != ES_NONE && Shape != shape) {
        // A new look jumps into place: morphing one into the other shows.
        Hole->setOwnState(GameNameConstants::Hide);
        animated = false;
    } else {
        Hole->setOwnState(GameNameConstants::Show);
    }
    Shape = shape;
    place(animated);
}

void GTutorialSpotlight::placeGuideline(const core::stringw& text, const core::vector2df& position) {
    Guideline->setVisible(false);
    GuidelinePending = !text.empty();
    core::vector2df point = position;
    if (point.x == 0.f && point.y == 0.f)
        point = core::vector2df(Centre.x, Centre.y + Size.y * 0.5f);

    auto* label = dynamic_cast<TextNode*>(Guideline->findChildByName(kTextName, 1));
    // The text has to be set before the width is computed below, because the widest line is
    // measured from it.
    if (label)
        label->setText(text);
    BaseNode* background = Guideline->findChildByName(kBackgroundName, 1);
    // Without a background there is no width to centre or clamp by, so the guideline keeps its
    // former position; it still appears on arrival if its text is not empty.
    if (!background)
        return;
    const f32 labelX = label ? label->getPosition().x : 0.f;
    // The gap left of the label is counted twice, giving equal margins on both sides. With the
    // background at x 0, the label at 20 and a widest line of 160, the width is 20 * 2 + 160 =
    // 200.
    const f32 width = (labelX - background->getPosition().x) * 2.f + (label ? label->getWidestLine() : 0.f);
    const core::vector3df& bounds = background->getBounds();
    background->setBounds(core::vector3df(width, bounds.y, bounds.z));

    // Centres the bubble on the point, one unit above the hole in z. The spot starts in the
    // coordinates of the hole's parent, so it goes through absolute space before it can be
    // compared with the reference node's width.
    core::vector3df spot(point.x - width * 0.5f, point.y, Hole->getPosition().z + 1.f);
    if (BaseNode* parent = Hole->getParent())
        spot = parent->getAbsoluteTransform().transformVect(spot);
    spot = toNodeSpace(*ReferenceNode, spot);
    // With a limit of 800 and a width of 200, a spot at 650 would end at 850 and is pulled back to
    // 600.
    const f32 limit = ReferenceNode->getBounds().x;
    if (spot.x < 0.f)
        spot.x = 0.f;
    else if (spot.x + width > limit)
        spot.x = limit - width;
    Guideline->setPosition(spot);
}

void GTutorialSpotlight::chooseCircleState(const core::vector2df& size) {
    for (SNameId state : kCircleStates) {
        // The frame is read again on each pass because the state set in the pass before can change
        // it. The look steps up only while the request exceeds the current image in both
        // dimensions: 150 by 120 steps past a 100 by 100 image and stops at one of 200 by 200.
        const AtlasTextureResource* frame = Hole->getAtlasTexture();
        if (!frame)
            continue;
        const core::size2df image = frame->getFullSize();
        if (!(size.x > image.Width && size.y > image.Height))
            return;
        Hole->setOwnState(state);
    }
}

void GTutorialSpotlight::place(bool animated) {
    if (!Hole)
        return;
    const core::vector3df& position = Hole->getPosition();
    const core::vector2df& pivot = Hole->getPivotPoint();
    // Takes the target from the parent's coordinates into the hole node's own. A centre of (400,
    // 300) and a size of (100, 60), with the node at (10, 0) and a zero pivot, give corners (340,
    // 270) and (440, 330).
    const core::vector2df topLeft(Centre.x - Size.x * 0.5f - position.x + pivot.x,
                                  Centre.y - Size.y * 0.5f - position.y + pivot.y);
    const core::vector2df bottomRight = topLeft + Size;
    if (animated) {
        startMove(Hole->getHoleTopLeft(), Hole->getHoleBottomRight(), topLeft, bottomRight);
    } else {
        Hole->setHoleTopLeft(topLeft);
        Hole->setHoleBottomRight(bottomRight);
        Hole->setOwnState(GameNameConstants::Show);
        arrive();
    }
    Hole->setVisible(true);
}

void GTutorialSpotlight::startMove(const core::vector2df& fromTopLeft,
                                   const core::vector2df& fromBottomRight,
                                   core::vector2df toTopLeft,
                                   core::vector2df toBottomRight) {
    SceneManager* manager = Hole ? Hole->getSceneManager() : nullptr;
    if (!manager)
        return;
    setScheduler(static_cast<TimerClient*>(manager)->getScheduler());

    const core::vector2df startTopLeft = fromTopLeft + Offset;
    const core::vector2df startBottomRight = fromBottomRight + Offset;
    toTopLeft += Offset;
    toBottomRight += Offset;
    TargetTopLeft = toTopLeft;
    TargetBottomRight = toBottomRight;
    Hole->setHoleTopLeft(startTopLeft);
    Hole->setHoleBottomRight(startBottomRight);

    s32 duration = kShiftMs;
    s32 easing = kShiftEasing;
    // Shared edges count as inside, so a move to the very same rectangle takes the shrink timing;
    // this test therefore has to be read before the grow test. Both rectangles carry the same
    // Offset, which leaves the choice unaffected.
    if (liesInside(toTopLeft, toBottomRight, startTopLeft, startBottomRight)) {
        duration = kShrinkMs;
        easing = kShrinkEasing;
    } else if (liesInside(startTopLeft, startBottomRight, toTopLeft, toBottomRight)) {
        duration = kGrowMs;
        easing = kGrowEasing;
    }
    MoveRemaining = duration;
    MoveDuration = duration;
    const EasingFunction curve = getEasingFunction(easing);
    TopLeftTween = {startTopLeft, toTopLeft - startTopLeft, startTopLeft, curve};
    BottomRightTween = {startBottomRight, toBottomRight - startBottomRight, startBottomRight, curve};
}

bool GTutorialSpotlight::tick(u32 elapsed) {
    if (!Hole)
        return false;
    MoveRemaining -= static_cast<s32>(elapsed);
    if (MoveRemaining > 0) {
        // The fraction of the move already played: 30 ms into a 550 ms shift, 520 remain and t is
        // 30 / 550, about 0.055. The division is sound because all three durations are positive.
        const f32 t = static_cast<f32>(MoveDuration - MoveRemaining) / static_cast<f32>(MoveDuration);
        Hole->setHoleTopLeft(TopLeftTween.evaluate(t));
        Hole->setHoleBottomRight(BottomRightTween.evaluate(t));
        return true;
    }
    // The last step writes the stored targets instead of evaluating the curves, so a late tick
    // that overshoots the duration still lands exactly.
    Hole->setHoleTopLeft(TargetTopLeft);
    Hole->setHoleBottomRight(TargetBottomRight);
    arrive();
    Hole->setOwnState(GameNameConstants::Show);
    return false;
}

void GTutorialSpotlight::arrive() {
    if (GuidelinePending && Guideline) {
        Guideline->setVisible(true);
        Guideline->setOwnState(GameNameConstants::Appear);
    }
}

void GTutorialSpotlight::setVisible(bool visible) {
    if (Hole) {
        Hole->setVisible(visible);
        if (!visible) {
            // Since startMove() begins from the hole's current corners, the next animated show
            // after hiding grows or travels out of this point.
            Hole->setHoleBottomRight(core::vector2df());
            Hole->setHoleTopLeft(core::vector2df());
        }
    }
    if (Guideline)
        Guideline->setVisible(visible);
}

} // namespace qen
