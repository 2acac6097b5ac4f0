/*
 * Keeps one held cue instance in line with the node's Play switch, cue name and visibility. The
 * setters and each visible collection go through update, which starts a cue only while no instance
 * is held. Restarting a held instance is left to setPlay, so a cue that ends by itself stays
 * silent until Play is set again.
 */
#include "nodes/SoundNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/properties/CProperties.h"
#include "device/CQENDevice.h"
#include "nodes/NodeProperties.h"

namespace qen {

namespace {

// CSoundCue::getState of an instance whose sound plays.
constexpr s32 kCuePlaying = 2;

CSoundManager* deviceSoundManager() { return getDevice()->SoundManager.get(); }

} // namespace

SoundNode::SoundNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

SoundNode::~SoundNode() {
    // The stop needs the held instance, so it must come before the reference is dropped.
    stopInstance();
    Instance = nullptr;
}

void SoundNode::stopInstance() {
    if (Instance)
        Instance->stop(FadeOutTime);
}

void SoundNode::update() {
    if (!getSceneManager() || !isVisible())
        return;
    // The instance stays held after the stop, which lets a later setPlay(true) start a new one
    // from it.
    if (!Play) {
        stopInstance();
        return;
    }
    // Without the test for a held instance, every collection would start the cue again.
    if (CueName.isEmpty() || Instance)
        return;
    if (CSoundManager* sounds = deviceSoundManager())
        Instance.share(sounds->playCue(CueName.getId(), false, 0));
}

void SoundNode::setPlay(bool play) {
    Play = play;
    update();
    if (!isVisible() || !Instance)
        return;
    if (!play) {
        stopInstance();
        return;
    }
    // A cue fading out still plays, but the node was asked to sound again.
    const bool sounding = Instance->getState() == kCuePlaying && Instance->getFadeState() != CSoundCue::EFS_FADING_OUT;
    if (sounding)
        return;
    // A null result keeps the instance held so far.
    if (CSoundCue* again = Instance->playInstance(0))
        Instance.share(again);
}

void SoundNode::setSoundCueName(SNameId cue) {
    if (cue == CueName)
        return;
    // The order matters: the stop needs the old instance, and update starts nothing until Instance
    // is empty.
    stopInstance();
    Instance = nullptr;
    CueName = cue;
    update();
}

void SoundNode::collectRenderItems(RenderList& list) {
    if (!isVisible())
        return;
    updateDirty();
    update();
    BaseNode::collectRenderItems(list);
}

void SoundNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const SoundNode* other = nodeCast<SoundNode>(source);
    if (!other || other == this)
        return;
    CueName = other->CueName;
    // The fade time comes before setPlay, which may stop an instance with it.
    setFadeOutTime(other->FadeOutTime);
    setPlay(other->Play);
}

void SoundNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (!CueName.isEmpty())
        out.setString("SoundCueName", CueName.getName());
    if (FadeOutTime != 0)
        out.setInt("FadeOutTime", FadeOutTime);
    out.setBool("Play", Play);
}

void SoundNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    // On a fresh node setPlay finds no cue name yet and only stores the switch; setSoundCueName
    // below then starts the cue through update.
    bool play = false;
    if (readPresent(in, "Play", play))
        setPlay(play);
    SNameId cue;
    if (readPresent(in, "SoundCueName", cue))
        setSoundCueName(cue);
    s32 fadeOut = 0;
    if (readPresent(in, "FadeOutTime", fadeOut))
        setFadeOutTime(fadeOut);
}

} // namespace qen
