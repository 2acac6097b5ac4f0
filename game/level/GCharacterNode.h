#pragma once

#include "core/containers/Array.h"
#include "core/math/Rect.h"
#include "core/math/Vector2d.h"
#include "game/level/GObjectNode.h"

namespace qen {

// A level object that walks a polyline path at a constant speed, turning
// towards its way by playing one of eight direction states on itself and
// its "Body" child, and keeping its depth by its position so that units
// lower on the screen are drawn in front. Workers and story characters
// derive from it. It ticks on its level's own scheduler: disabling that
// scheduler freezes it, while the level's paused flag does not.
//
// Directions are numbered counter-clockwise from screen right (screen y
// pointing down): 0 Right, 1 RightUp, 2 Up, 3 LeftUp, 4 Left, 5 LeftDown,
// 6 Down, 7 RightDown.
class GCharacterNode : public GObjectNode {
    QEN_REFLECTIVE_CLASS(GCharacterNode, GObjectNode, 2058, L"GCharacterNode")
    QEN_NODE_CLONE(GCharacterNode)

public:
    static constexpr s32 kDirectionCount = 8;
    static constexpr s32 kDefaultSpeed = 350;
    static constexpr f32 kDepthPerX = 0.0001f;

    explicit GCharacterNode(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
    ~GCharacterNode() override;

    // --- Node operations ------------------------------------------------------

    // Every state the character plays also reaches its Body.
    void setState(SNameId stateId, StateFallback fallback = nullptr, s32 depth = 1) override;
    void onLoaded() override {}
    // Also the speed of a GCharacterNode source.
    void copyValuesFrom(const BaseNode* source) override;
    // Applies the template and binds its direct child "Body".
    void applyTemplate() override;
    // Walks on by the elapsed time.
    bool update(u32 elapsed) override;
    // Also attaches the 30 ms tick to the level scene's own scheduler.
    void setLevel(GGameLevelScene* level) override;
    bool tick(u32 elapsed) override {
        update(elapsed);
        return true;
    }

    // --- Walking ----------------------------------------------------------------

    // The own Position and the Body's size (the own one without a Body).
    virtual core::rectf getWalkBounds() const;
    // Takes a path of at least two points and puts the character on its
    // start; keepOrder for paths that run destination first, as the level's
    // do, else the path is taken in walking order. False (and no walk) for
    // a shorter path, after both hooks ran.
    virtual bool setPath(const core::array<core::vector2df>& path, bool keepOrder);
    // Turns by the eight "Move..." states.
    virtual void useMoveAnimations();
    virtual void setSpeed(s32 unitsPerSecond) { Speed = unitsPerSecond; }
    s32 getSpeed() const { return Speed; }
    // Plays the direction state of the vector unless it plays already.
    virtual void faceDirection(const core::vector2df& direction);
    virtual void onWalkStarted() {}
    virtual void onWalkFinished() {}
    // Whether the character can show the animation in that direction.
    virtual bool hasDirectionAnimation(s32 direction, SNameId animation) const;

    // Asks the level for a path between the points and walks it.
    bool walkTo(const core::vector2df& from, const core::vector2df& to, bool smooth);
    // Empties the path and plays "Stand".
    void stop();
    // The direction whose 45-degree sector holds the vector's angle; when
    // that one lacks the animation, the nearer available one on either side
    // (a tie keeps the earlier). -1 when none is available.
    s32 directionIndex(const core::vector2df& direction, SNameId animation) const;

    const core::array<core::vector2df>& getPath() const { return Path; }
    bool isWalking() const { return Path.size() >= 2; }
    s32 getCurrentDirection() const { return CurrentDirection; }
    SNameId getCurrentDirectionState() const { return CurrentDirectionState; }
    BaseNode* getBody() const { return Body; }

protected:
    // Stops where the character stands: no state is played and no hook runs.
    void clearPath() { Path.set_used(0); }

private:
    // Moves to a point with the depth of the position.
    void placeAt(const core::vector2df& point);

    const SNameId* DirectionStates = nullptr;
    s32 Speed = kDefaultSpeed;
    // The destination first; the last point is the current segment's start.
    core::array<core::vector2df> Path;
    f32 SegmentDistance = 0.f;
    SNameId CurrentDirectionState;
    s32 CurrentDirection = -1;
    BaseNode* Body = nullptr;
};

} // namespace qen
