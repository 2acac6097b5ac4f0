/*
 * Blocks the mouse everywhere except over a rectangular hole and draws a nine-grid around that
 * hole. The corners serve both uses: getHoleRect hands them to the grid as its inner points, and
 * isHitAt tests pointer positions against them after the hit shifts have narrowed them. Mouse
 * events come in through handleEvent and the event map, and each handler lets blocks decide. Only
 * the move handler keeps state between events, to report crossings of the border once. Code that
 * changes a corner has to mark the quads dirty, or the picture and the hit area part ways.
 */
#include "game/nodes/GNineGridHoleNode.h"

#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "device/events/CEventMouseInput.h"
#include "video/textures/AtlasTextureResource.h"

#include <algorithm>

namespace qen {

namespace {

const c8* const kHoleTopLeftKey = "HoleTopLeft";
const c8* const kHoleBottomRightKey = "HoleBottomRight";
const c8* const kHitShiftTopLeftKey = "HitShiftTopLeft";
const c8* const kHitShiftBottomRightKey = "HitShiftBottomRight";

// Caps from above only. A negative shift goes through and widens the pass-through area: with a
// hole 200 wide, a left shift of -10 moves that edge 20 units outwards.
core::vector2df limitShift(const core::vector2df& shift) {
    return core::vector2df(std::min(shift.x, GNineGridHoleNode::kMaxHitShift),
                           std::min(shift.y, GNineGridHoleNode::kMaxHitShift));
}

bool isZero(const core::vector2df& value) { return value.x == 0.f && value.y == 0.f; }

// Posts the event to the overlay itself; it rises to the ancestors, since
// the overlay takes neither kind.
template <class Event>
void postToItself(BaseNode* overlay) {
    Event* event = new Event(overlay);
    overlay->postEvent(overlay, ERM_BUBBLE, event);
    // Gives up the creation reference, so the event must not be touched here after this.
    event->releaseRef();
}

} // namespace

GNineGridHoleNode::GNineGridHoleNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : NineGridSpriteNode(key, parent, manager) {
    addCategories(EEC_MOUSE);
}

// --- The hole ---------------------------------------------------------------------------

void GNineGridHoleNode::setHoleTopLeft(const core::vector2df& point) {
    if (point.x == HoleTopLeft.x && point.y == HoleTopLeft.y)
        return;
    HoleTopLeft = point;
    markQuadsDirty();
}

void GNineGridHoleNode::setHoleBottomRight(const core::vector2df& point) {
    if (point.x == HoleBottomRight.x && point.y == HoleBottomRight.y)
        return;
    HoleBottomRight = point;
    markQuadsDirty();
}

// Unlike the corners, the shifts enter only the hit test and never the drawn grid, so no quads are
// marked.
void GNineGridHoleNode::setHitShiftTopLeft(const core::vector2df& shift) { HitShiftTopLeft = limitShift(shift); }

void GNineGridHoleNode::setHitShiftBottomRight(const core::vector2df& shift) {
    HitShiftBottomRight = limitShift(shift);
}

// The corners go over unsorted and unchecked; keeping the top left above and before the bottom
// right is up to whoever sets them.
void GNineGridHoleNode::getHoleRect(SGrid& grid) {
    grid.points[1] = HoleTopLeft;
    grid.points[2] = HoleBottomRight;
}

bool GNineGridHoleNode::isHitAt(const core::vector2df& point) const {
    const AtlasTextureResource* frame = getAtlasTexture();
    // An overlay that cannot be seen does not block: without a frame, without its driver texture
    // or with a nearly transparent tint, input reaches the nodes below.
    if (!isVisible() || !canBeHit() || getTintColor().getAlpha() <= kHitAlphaThreshold || !frame ||
        !frame->getImageTexture() || !frame->getDriverTexture())
        return false;
    core::vector2df local;
    if (!absoluteToLocal(point, local))
        return false;
    // For a hole from x 100 to 300 with shifts of 10 and 25, left is 100 + 200 * 10 / 100 = 120
    // and right is 300 - 200 * 25 / 100 = 250. Shifts that add up to 100 or more along an axis
    // leave no point between the edges, so the whole hole blocks.
    const f32 width = HoleBottomRight.x - HoleTopLeft.x;
    const f32 height = HoleBottomRight.y - HoleTopLeft.y;
    const f32 left = HoleTopLeft.x + width * HitShiftTopLeft.x / 100.f;
    const f32 right = HoleBottomRight.x - width * HitShiftBottomRight.x / 100.f;
    const f32 top = HoleTopLeft.y + height * HitShiftTopLeft.y / 100.f;
    const f32 bottom = HoleBottomRight.y - height * HitShiftBottomRight.y / 100.f;
    // The comparisons are strict, so a point exactly on a narrowed edge, such as x = 120 above,
    // still blocks.
    const bool inHole = left < local.x && local.x < right && top < local.y && local.y < bottom;
    return !inHole;
}

// --- Input ------------------------------------------------------------------------------

bool GNineGridHoleNode::blocks(const CEventMouseInput& event) {
    const core::vector2df point(static_cast<f32>(event.x), static_cast<f32>(event.y));
    return isVisible() && canBeHit() && findHitNode(point) != nullptr;
}

// Posts only when the answer of blocks changes, so moves that stay on one side post nothing. The
// flag is set after the post, so isPointerInside gives the old answer until postEvent returns. An
// overlay hidden under a resting pointer keeps the flag until the next move reaches it.
bool GNineGridHoleNode::onMouseMove(CEventMouseInputMove* event) {
    if (blocks(*event)) {
        if (!PointerInside) {
            postToItself<GEventHoleOverlayEnter>(this);
            PointerInside = true;
        }
        return true;
    }
    if (PointerInside) {
        postToItself<GEventHoleOverlayLeave>(this);
        PointerInside = false;
    }
    return false;
}

bool GNineGridHoleNode::onMouseDown(CEventMouseInputLeftDown* event) { return blocks(*event); }

bool GNineGridHoleNode::onMouseUp(CEventMouseInputLeftUp* event) { return blocks(*event); }

const EventMap& GNineGridHoleNode::getEventMap() {
    static const EventMap map(BaseNode::getEventMap(),
                              {
                                  EventMap::row<&GNineGridHoleNode::onMouseMove>(),
                                  EventMap::row<&GNineGridHoleNode::onMouseUp>(),
                                  EventMap::row<&GNineGridHoleNode::onMouseDown>(),
                              });
    return map;
}

bool GNineGridHoleNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

// --- Saving -----------------------------------------------------------------------------

void GNineGridHoleNode::readProperties(const CProperties& in) {
    NineGridSpriteNode::readProperties(in);
    readPresent(in, kHoleTopLeftKey, HoleTopLeft);
    readPresent(in, kHoleBottomRightKey, HoleBottomRight);
    readPresent(in, kHitShiftTopLeftKey, HitShiftTopLeft);
    readPresent(in, kHitShiftBottomRightKey, HitShiftBottomRight);
    // The corners were read straight into the fields, past the setters and their marking, so the
    // quads are marked once here.
    markQuadsDirty();
}

void GNineGridHoleNode::writeProperties(CProperties& out) const {
    NineGridSpriteNode::writeProperties(out);
    const struct {
        const c8* key;
        const core::vector2df& value;
    } rows[] = {{kHoleTopLeftKey, HoleTopLeft},
                {kHoleBottomRightKey, HoleBottomRight},
                {kHitShiftTopLeftKey, HitShiftTopLeft},
                {kHitShiftBottomRightKey, HitShiftBottomRight}};
    for (const auto& row : rows)
        if (!isZero(row.value))
            out.setVector2d(row.key, row.value);
}

void GNineGridHoleNode::copyValuesFrom(const BaseNode* source) {
    NineGridSpriteNode::copyValuesFrom(source);
    const GNineGridHoleNode* other = nodeCast<GNineGridHoleNode>(source);
    // A source of another class gives only what the base copies. PointerInside is not taken over,
    // since it tells where the pointer was for the other node.
    if (other && other != this) {
        HoleTopLeft = other->HoleTopLeft;
        HoleBottomRight = other->HoleBottomRight;
        HitShiftTopLeft = other->HitShiftTopLeft;
        HitShiftBottomRight = other->HitShiftBottomRight;
    }
    markQuadsDirty();
}

} // namespace qen
