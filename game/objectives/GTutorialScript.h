#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"

namespace qen {

class BaseNode;
class GGameLevelScene;
class GTutorialAction;
class IEventHandler;
class IXMLReader;

// One pointing arrow of a hint: at a marker node, or at a position when no
// marker is named. Only the rotation's z is used, in degrees within
// [0, 360].
struct STutorialArrow {
    SNameId Marker;
    core::vector3df Position;
    core::vector3df Rotation;
    f32 Shift = 0.f;
};

// One step of a tutorial: what its windows show, where the spotlight hole and
// the arrows go, and the actions that end it. The hint owns its actions.
class GTutorialHint : public virtual CRefCounted {
public:
    GTutorialHint() = default;
    ~GTutorialHint() override;

    GTutorialHint(const GTutorialHint&) = delete;
    GTutorialHint& operator=(const GTutorialHint&) = delete;

    // Reads the Hint element the reader stands on, up to its end tag.
    void readXml(IXMLReader& reader);
    // Append the Arrow and Action children up to the end tags Arrows and
    // Actions; an Action whose Type names no kind is dropped.
    void readArrows(IXMLReader& reader);
    void readActions(IXMLReader& reader);

    void setTarget(IEventHandler* target);
    void update(s32 elapsedMs);
    // Done when the named objective's completion differs from the one the
    // hint is meant for (asked only with a level), else when one of its
    // actions is done.
    bool isDone(const GGameLevelScene* level) const;

    // Takes over the caller's reference; null is ignored.
    void appendAction(GTutorialAction* action);

    bool Tip = false;
    bool MessageBox = false;
    bool Tamsola = true;
    bool Quest = false;
    bool Darkening = false;
    bool SmallWindow = false;
    core::array<core::stringw> Texts;
    core::array<core::stringw> QuestTexts;
    core::stringc ImageFilename;
    s32 TextBgType = 0;
    core::stringw TamsolaState;
    core::stringw TamsolaAlign;
    core::stringw WindowAlign;
    core::stringw CharacterLeft;
    core::stringw CharacterRight;
    SNameId ObjectiveName;
    bool ObjectiveComplete = false;
    bool HidePressMsg = false;
    core::array<STutorialArrow> Arrows;
    core::array<GTutorialAction*> Actions;
    SNameId HoleMarker;
    core::vector2df HolePosition;
    core::vector2df HoleSize;
    core::stringw GuidelineText;
    core::vector2df GuidelinePosition;
    bool HoleBorder = false;
    bool ShowMapButton = false;

private:
    void readHole(const IXMLReader& reader);
    void releaseActions();
};

// A tutorial: its hints in file order, whether skipping is locked, and the
// marker nodes that hints and arrows name (one reference each while held).
class GTutorialScript : public virtual CRefCounted {
public:
    GTutorialScript() = default;
    ~GTutorialScript() override;

    GTutorialScript(const GTutorialScript&) = delete;
    GTutorialScript& operator=(const GTutorialScript&) = delete;

    // Replaces the hints and the lock by those of the Tutorial element at or
    // after the reader's position; the node map stays.
    void readXml(IXMLReader& reader);
    // Appends a tip in the small window with the one text (and that right
    // character when given).
    void addTextHint(const core::stringw& text, const core::stringw& characterRight = core::stringw());

    void setNodeMap(const core::map<SNameId, BaseNode*>& nodes);
    void releaseNodes();
    // The marker's absolute translation moved by its pivot point (z of the
    // translation); zero for a name not in the map.
    core::vector3df getMarkerPosition(SNameId name) const;

    const core::array<GTutorialHint*>& getHints() const { return Hints; }
    bool isSkipLocked() const { return LockSkip; }

private:
    void releaseHints();

    core::map<SNameId, BaseNode*> NodeMap;
    core::array<GTutorialHint*> Hints;
    bool LockSkip = false;
};

// The numbers of a position text: each begins at a '-' or a digit, other
// characters are skipped; "100,200", "100 200" and "x100 y200" all give 100
// and 200. Fills at most `count` values and leaves the rest untouched.
u32 scanTutorialNumbers(const core::stringw& text, f32* values, u32 count);
// Every number of such a text, in order.
core::array<f32> scanAllTutorialNumbers(const core::stringw& text);

// Brings an arrow angle into [0, 360]: 360 stays, -90 becomes 270.
f32 normalizeArrowRotation(f32 degrees);

} // namespace qen
