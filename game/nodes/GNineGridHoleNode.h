#pragma once

#include "core/events/CEvent.h"
#include "core/math/Vector2d.h"
#include "game/app/events/GameEventTypes.h"
#include "nodes/NineGridSpriteNode.h"

namespace qen {

class BaseNode;
class CEventMouseInput;
class CEventMouseInputLeftDown;
class CEventMouseInputLeftUp;
class CEventMouseInputMove;

// Posted by a GNineGridHoleNode to itself, rising to its ancestors, when the
// pointer comes onto the part of the overlay that blocks input. Carries the
// overlay without a reference.
class GEventHoleOverlayEnter : public CEvent {
    QEN_EVENT_REFLECTION(GET_HOLE_OVERLAY_ENTER, EET_GAME)

    explicit GEventHoleOverlayEnter(BaseNode* overlay = nullptr) : CEvent(EEC_GAME), Overlay(overlay) {}

    BaseNode* Overlay;
};

// The pointer left the blocking part (into the hole, or off every part).
class GEventHoleOverlayLeave : public CEvent {
    QEN_EVENT_REFLECTION(GET_HOLE_OVERLAY_LEAVE, EET_GAME)

    explicit GEventHoleOverlayLeave(BaseNode* overlay = nullptr) : CEvent(EEC_GAME), Overlay(overlay) {}

    BaseNode* Overlay;
};

// The tutorial's spotlight: a nine-grid frame whose inner grid lines are the
// corners of a rectangular hole, so that the centre cell covers the hole and
// the border cells everything around it. Button presses outside the hole
// are swallowed, those inside pass to the nodes below; the whole screen
// outside the node counts as outside the hole. The pass-through area can be
// narrowed by the hit shifts, in percent of the hole's size.
//
// The tutorial moves the hole each frame while it animates; an unchanged
// corner costs nothing.
class GNineGridHoleNode : public NineGridSpriteNode {
    QEN_REFLECTIVE_CLASS(GNineGridHoleNode,
                         NineGridSpriteNode,
                         2046,
                         L"GNineGridHoleNode",
                         QEN_PROPERTY("HoleTopLeft", setHoleTopLeft, getHoleTopLeft),
                         QEN_PROPERTY("HoleBottomRight", setHoleBottomRight, getHoleBottomRight),
                         QEN_PROPERTY("HitShiftTopLeft", setHitShiftTopLeft, getHitShiftTopLeft),
                         QEN_PROPERTY("HitShiftBottomRight", setHitShiftBottomRight, getHitShiftBottomRight))
    QEN_NODE_CLONE(GNineGridHoleNode)

public:
    // A hit shift above this percentage is taken as this.
    static constexpr f32 kMaxHitShift = 100.f;

    explicit GNineGridHoleNode(const SContentKey& key = SContentKey(),
                               BaseNode* parent = nullptr,
                               SceneManager* manager = nullptr);

    // Corners of the hole in node units; a new value marks the quads.
    void setHoleTopLeft(const core::vector2df& point);
    const core::vector2df& getHoleTopLeft() const { return HoleTopLeft; }
    void setHoleBottomRight(const core::vector2df& point);
    const core::vector2df& getHoleBottomRight() const { return HoleBottomRight; }

    // Moves the pass-through area's left and top (right and bottom) edges
    // inwards; each component is kept at most kMaxHitShift.
    void setHitShiftTopLeft(const core::vector2df& shift);
    const core::vector2df& getHitShiftTopLeft() const { return HitShiftTopLeft; }
    void setHitShiftBottomRight(const core::vector2df& shift);
    const core::vector2df& getHitShiftBottomRight() const { return HitShiftBottomRight; }

    // Whether the last mouse move was over the blocking part.
    bool isPointerInside() const { return PointerInside; }

    // Hit everywhere but strictly inside the narrowed hole.
    bool isHitAt(const core::vector2df& point) const override;

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    // Scene files store the vectors as they stand, without the limit.
    void readProperties(const CProperties& in) override;

    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

protected:
    void getHoleRect(SGrid& grid) override;

    virtual bool onMouseMove(CEventMouseInputMove* event);
    virtual bool onMouseDown(CEventMouseInputLeftDown* event);
    virtual bool onMouseUp(CEventMouseInputLeftUp* event);

private:
    // Whether the overlay or one of its children takes the event's point.
    bool blocks(const CEventMouseInput& event);

    bool PointerInside = false;
    core::vector2df HoleTopLeft;
    core::vector2df HoleBottomRight;
    core::vector2df HitShiftTopLeft;
    core::vector2df HitShiftBottomRight;
};

} // namespace qen
