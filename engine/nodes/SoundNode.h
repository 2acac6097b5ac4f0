#pragma once

#include "core/containers/SNameId.h"
#include "core/refptr.h"
#include "scene/BaseNode.h"

namespace qen {

class CSoundCue;
class CSoundManager;

// Lets a scene play a sound cue without code: the scene file names the cue
// (SoundCueName) and switches it with Play, which states and animators can
// set like any other property. The node starts the cue once it is asked to
// play while it is in a scene and visible (at the latest at its next
// collection for drawing), fades it out over FadeOutTime when asked to
// stop or when it is destroyed, and draws nothing itself. Holds the cue
// instance it started last (one reference); the device's sound manager
// plays it.
class SoundNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(SoundNode,
                         BaseNode,
                         20,
                         L"SoundNode",
                         QEN_PROPERTY("SoundCueName", setSoundCueName, getSoundCueName),
                         QEN_PROPERTY("Play", setPlay, getPlay),
                         QEN_PROPERTY("FadeOutTime", setFadeOutTime, getFadeOutTime))
    QEN_NODE_CLONE(SoundNode)

public:
    explicit SoundNode(const SContentKey& key = SContentKey(),
                       BaseNode* parent = nullptr,
                       SceneManager* manager = nullptr);
    ~SoundNode() override;

    // --- BaseNode operations ----------------------------------------------

    // Brings the sound in line with the node, then lets the children collect.
    void collectRenderItems(RenderList& list) override;
    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    // --- The sound node's own operations ------------------------------------

    // In a scene and visible: with Play, starts the named cue unless an
    // instance is held (one that ended by itself included); without Play,
    // stops the held instance with the fade-out time.
    void update();

    // Stores the switch and updates; a visible node holding an instance
    // also stops it (false) or, when it no longer plays or is fading out,
    // starts a new one without fade-in (true).
    void setPlay(bool play);
    bool getPlay() const { return Play; }
    // A new cue: the held instance is stopped and let go, then update.
    void setSoundCueName(SNameId cue);
    SNameId getSoundCueName() const { return CueName; }
    // Milliseconds; a negative time is stored as 0 (stop at once).
    void setFadeOutTime(s32 milliseconds) { FadeOutTime = milliseconds > 0 ? milliseconds : 0; }
    s32 getFadeOutTime() const { return FadeOutTime; }

    // The instance started last; null for none. No reference for the caller.
    CSoundCue* getCueInstance() const { return Instance.get(); }

private:
    void stopInstance();

    SNameId CueName;
    core::refptr<CSoundCue> Instance;
    bool Play = false;
    s32 FadeOutTime = 0;
};

} // namespace qen
