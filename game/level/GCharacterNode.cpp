/*
 * Moves a character along a list of points and picks the state that shows its direction. setPath
 * stores the points destination first, so the passed ones come off the end of the array, then
 * places and turns the character. Each tick runs update, which adds distance, drops finished
 * segments and places the character between the two last points; at the destination stop plays
 * "Stand" and calls the finish hook. No direction state is played until useMoveAnimations has set
 * the table of states.
 */
#include "game/level/GCharacterNode.h"

#include "core/threads/CScheduler.h"
#include "game/app/GLevelConfiguration.h"
#include "game/level/GGameLevelScene.h"

#include <cmath>

namespace qen {

namespace {

const SNameId kBodyName("Body");
const SNameId kStand("Stand");

const SNameId* moveStates() {
    static const SNameId states[GCharacterNode::kDirectionCount] = {
        SNameId("MoveRight"),
        SNameId("MoveRightUp"),
        SNameId("MoveUp"),
        SNameId("MoveLeftUp"),
        SNameId("MoveLeft"),
        SNameId("MoveLeftDown"),
        SNameId("MoveDown"),
        SNameId("MoveRightDown"),
    };
    return states;
}

// The sectors of the directions, in degrees: upper bounds and centres,
// right again at the end.
constexpr f32 kSectorUpper[] = {22.5f, 67.5f, 112.5f, 157.5f, 202.5f, 247.5f, 292.5f, 337.5f, 360.f};
constexpr f32 kSectorCentre[] = {0.f, 45.f, 90.f, 135.f, 180.f, 225.f, 270.f, 315.f, 360.f};
constexpr f32 kTwoPi = 6.2831855f;
constexpr f32 kDegreesPerRadian = 57.295776f;

} // namespace

GCharacterNode::GCharacterNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GObjectNode(key, parent, manager) {}

GCharacterNode::~GCharacterNode() { Path.clear(); }

void GCharacterNode::setState(SNameId stateId, StateFallback fallback, s32 depth) {
    GObjectNode::setState(stateId, fallback, depth);
    if (Body)
        Body->setState(stateId, fallback, depth);
}

void GCharacterNode::copyValuesFrom(const BaseNode* source) {
    GObjectNode::copyValuesFrom(source);
    if (const GCharacterNode* character = nodeCast<GCharacterNode>(source))
        Speed = character->Speed;
}

void GCharacterNode::applyTemplate() {
    // Body is a plain pointer into the template, so it is cleared before the template is applied.
    // Without a scene manager it stays null and states go to the character alone.
    Body = nullptr;
    if (!getSceneManager())
        return;
    GObjectNode::applyTemplate();
    if (BaseNode* root = getTemplateRoot())
        Body = root->findChildByName(kBodyName, 1);
}

void GCharacterNode::setLevel(GGameLevelScene* level) {
    GObjectNode::setLevel(level);
    TimerClient::setScheduler(level ? level->SceneNode::getScheduler() : nullptr);
}

core::rectf GCharacterNode::getWalkBounds() const {
    const core::vector3df size = Body ? Body->getBounds() : getBounds();
    const core::vector3df& position = getPosition();
    return core::rectf(position.x, position.y, position.x + size.x, position.y + size.y);
}

void GCharacterNode::useMoveAnimations() { DirectionStates = moveStates(); }

bool GCharacterNode::hasDirectionAnimation(s32, SNameId) const { return true; }

// --- Paths -----------------------------------------------------------------------

void GCharacterNode::placeAt(const core::vector2df& point) {
    // The depth is the lower edge plus a tiny share of x, which separates characters standing at
    // the same height. At x 200, y 300 and height 100 it is 0.02 + 300 + 100 = 400.02.
    setPosition(core::vector3df(point.x, point.y, point.x * kDepthPerX + point.y + getBounds().y));
}

bool GCharacterNode::setPath(const core::array<core::vector2df>& path, bool keepOrder) {
    // Forgetting the last state makes faceDirection play one for the new walk, even when it heads
    // the same way as the one before.
    CurrentDirectionState = SNameId();
    if (path.size() < 2) {
        onWalkStarted();
        onWalkFinished();
        return false;
    }
    Path.set_used(0);
    if (keepOrder) {
        Path = path;
    } else {
        // Walking order A, B, C is stored as C, B, A.
        for (u32 i = path.size(); i-- > 0;)
            Path.push_back(path[i]);
    }
    SegmentDistance = 0.f;
    const u32 last = Path.size() - 1;
    placeAt(Path[last]);
    faceDirection(Path[last - 1] - Path[last]);
    onWalkStarted();
    return true;
}

bool GCharacterNode::walkTo(const core::vector2df& from, const core::vector2df& to, bool smooth) {
    useMoveAnimations();
    GGameLevelScene* level = getLevel();
    if (!level)
        return false;
    core::array<core::vector2df> path;
    level->findWalkPath(from, to, path, smooth);
    if (!setPath(path, true))
        return false;
    // A step of no time places the character and drops leading segments of zero length, since 0 >=
    // 0 holds in update's loop.
    update(0);
    return true;
}

void GCharacterNode::stop() {
    Path.set_used(0);
    setState(kStand, nullptr, 1);
    // Recorded here as well, so the next faceDirection sees a different state and plays its own.
    CurrentDirectionState = kStand;
    // The hook runs last, with the path already empty, so an override may set a new path; update
    // returns right after stop and does not disturb it.
    onWalkFinished();
}

bool GCharacterNode::update(u32 elapsed) {
    if (Path.size() < 2)
        return true;
    u32 ms = elapsed;
    const GLevelConfiguration* configuration = getLevelConfiguration();
    if (getLevel() && configuration) {
        const f32 scaled = static_cast<f32>(elapsed) * configuration->ModifierValues.WorkerDeliveryTimeM;
        const u32 truncated = scaled > 0.f ? static_cast<u32>(scaled) : 0u;
        // A scaled time that truncates to 0 is ignored and the plain time used, so a tiny factor
        // cannot freeze the walk. 30 ms at 0.5 gives 15; at 0.01 it gives 0 and stays 30.
        if (truncated != 0)
            ms = truncated;
    }
    SegmentDistance += static_cast<f32>(Speed) * (static_cast<f32>(ms) * 0.001f);

    core::vector2df a = Path[Path.size() - 1];
    core::vector2df b = Path[Path.size() - 2];
    f32 length = (b - a).getLength();
    // What is left over carries into the next segment, and one long step may pass several. With
    // lengths 10 and 20 and a distance of 25, the character ends 15 into the second.
    while (SegmentDistance >= length) {
        SegmentDistance -= length;
        Path.erase(Path.size() - 1);
        if (Path.size() < 2) {
            placeAt(Path[0]);
            stop();
            return true;
        }
        a = Path[Path.size() - 1];
        b = Path[Path.size() - 2];
        length = (b - a).getLength();
        faceDirection(b - a);
    }
    core::vector2df way = b - a;
    if (length > 0.f)
        way = way * (1.f / length);
    placeAt(a + way * SegmentDistance);
    return true;
}

// --- Turning -----------------------------------------------------------------------

void GCharacterNode::faceDirection(const core::vector2df& direction) {
    if (!DirectionStates)
        return;
    const s32 d = directionIndex(direction, SNameId());
    CurrentDirection = d;
    if (d < 0 || d >= kDirectionCount)
        return;
    const SNameId state = DirectionStates[d];
    if (state == CurrentDirectionState)
        return;
    CurrentDirectionState = state;
    setState(state, nullptr, 1);
}

s32 GCharacterNode::directionIndex(const core::vector2df& direction, SNameId animation) const {
    // Screen y points down, so it is negated to make angles run counter-clockwise: (0, -1) gives
    // 90 degrees, direction 2.
    f32 angle = std::atan2(-direction.y, direction.x);
    if (angle < 0.f)
        angle += kTwoPi;
    angle *= kDegreesPerRadian;
    angle = angle < 0.f ? 0.f : (angle > 360.f ? 360.f : angle);
    s32 best = -1;
    // One step more than there are directions, because Right covers both ends of the circle. An
    // angle of 350 passes 315 and is matched at index 8, which is direction 0 again.
    for (s32 i = 0; i <= kDirectionCount; ++i) {
        const s32 d = i % kDirectionCount;
        if (!hasDirectionAnimation(d, animation))
            continue;
        if (kSectorUpper[i] > angle) {
            if (best < 0)
                return d;
            // best is the last available direction whose sector ends at or below the angle. At 50
            // degrees without direction 1, Right is 50 away and Up is 40, so Up is chosen.
            return std::fabs(kSectorCentre[best] - angle) > std::fabs(kSectorCentre[i] - angle)
                       ? d
                       : best % kDirectionCount;
        }
        best = i;
    }
    // Reached when no available sector ends above the angle, as for exactly 360, where best is 8
    // and the remainder gives 0.
    return best < 0 ? -1 : best % kDirectionCount;
}

} // namespace qen
