#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/events/EventMap.h"
#include "core/events/IEventHandler.h"

namespace qen {

class CSoundManager;
class IAudioDriver;
class IContentManager;
class ISound;
class IXMLReader;

// A named sound effect or piece of music: one or more sounds with a group,
// a volume, looping and fades. Sound packs make templates and register them
// with the sound manager; playing a cue clones its template into an
// instance, which picks one of its sounds (never the same twice in a row),
// fades it in and out and is announced by the manager when it has finished
// (CEventSoundCueFinished, offered to the cue's own handlers first). Holds
// one reference on each sound; the manager link is not owned.
class CSoundCue : public IEventHandler {
public:
    enum EFadeState : s32 { EFS_NONE = 0, EFS_FADING_IN = 1, EFS_FADING_OUT = 2 };
    // The current sound index when no sound plays.
    static constexpr u32 NoSound = 0xFFFFFFFFu;
    // The group id of cues that belong to no group but the master one.
    static constexpr s32 NoGroup = -1;
    // A cue stopped with a fade-out earlier than this stops at once.
    static constexpr u32 MinPlayedBeforeFadeOut = 50;

    explicit CSoundCue(u32 cueId);
    // A cue of one sound file, requested from the content manager (relative
    // to its current folder) when one is given.
    CSoundCue(IContentManager* contentManager, const core::stringw& soundPath, s32 groupId, u32 cueId);
    ~CSoundCue() override;

    CSoundCue(const CSoundCue&) = delete;
    CSoundCue& operator=(const CSoundCue&) = delete;

    static const EventMap& getEventMap();
    // The cue's own listeners see its events through the pre- and
    // post-handlers.
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }

    // Reads the attributes of the current SoundCue element and its Sound
    // children, up to the element's end tag. Bad values and missing files
    // are logged and leave the cue with fewer sounds (a cue without sounds
    // plays nothing).
    void readXml(IXMLReader* reader, IContentManager* contentManager);

    // 0 without a current sound, 1 when it is paused, else 2 (also when it
    // has just ended and the next update has not noticed yet).
    s32 getState() const;
    void setPaused(bool paused);
    // The current sound's play position in milliseconds; 0 without one.
    f32 getPlayPosition() const;
    // Effective volume = Vol x master volume x group volume, given to every
    // sound.
    void applyVolume();

    // A new instance of this template for the manager, one reference for
    // the caller.
    CSoundCue* cloneFromTemplate(CSoundManager* manager);
    // Plays an instance of this template, fading in over fadeIn ms when
    // positive; null when the manager refuses or no sound starts. The
    // manager's playing list owns the instance.
    CSoundCue* playInstance(s32 fadeIn);
    // Starts one of the sounds; false when none can start.
    bool start();
    // Advances fades and notices the end of the current sound.
    void update(u32 elapsedMs);
    // Fades out over fadeOut ms when positive (unless the cue has played
    // under 50 ms or is paused), else stops at once.
    void stop(s32 fadeOut);

    u32 getCueId() const { return CueId; }
    s32 getGroupId() const { return GroupId; }
    CSoundManager* getManager() const { return Manager; }
    void setManager(CSoundManager* manager) { Manager = manager; }
    f32 getEffectiveVolume() const { return EffectiveVolume; }
    s32 getFadeState() const { return FadeState; }
    s32 getFadePosition() const { return FadePosition; }
    s32 getFadeDuration() const { return FadeDuration; }
    u32 getPlayedMs() const { return Played; }
    u32 getCurrentSoundIndex() const { return CurrentSound; }
    // Takes a reference on the sound; null is ignored.
    void addSound(ISound* sound);
    u32 getSoundCount() const { return Sounds.size(); }
    // No reference for the caller; null past the end.
    ISound* getSound(u32 index) const { return index < Sounds.size() ? Sounds[index] : nullptr; }

    f32 Vol = 1.f;
    bool Loop = false;
    bool TrackPlayStates = false;

private:
    ISound* currentSound() const { return CurrentSound < Sounds.size() ? Sounds[CurrentSound] : nullptr; }
    void dropCurrentSound();
    // Starts a sound other than `previous` when there are several.
    bool startAvoiding(u32 previous);
    // Reads the Sound children up to the SoundCue end tag, loading them when
    // asked; the number of Sound elements.
    u32 readSounds(IXMLReader* reader, IContentManager* contentManager, bool loadSounds);

    CSoundManager* Manager = nullptr;
    u32 CueId;
    s32 GroupId = NoGroup;
    f32 EffectiveVolume = 1.f;
    u32 Played = 0;
    s32 FadeState = EFS_NONE;
    s32 FadePosition = 0;
    s32 FadeDuration = 0;
    core::array<ISound*> Sounds;
    u32 CurrentSound = NoSound;
};

} // namespace qen
