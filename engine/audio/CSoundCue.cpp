/*
 * Uses one class for two roles: a template, filled from XML or from a single path, and the playing
 * instances cloned from it. playInstance asks the manager, clones, starts a sound, sets up the
 * fade-in and hands the instance to the manager's playing list. From then on update has to be
 * called with the elapsed milliseconds, since fades advance and the end of a sound is noticed only
 * there. CurrentSound ties the methods together: it indexes Sounds while a sound is current and is
 * NoSound otherwise, which makes update, stop and setPaused do nothing.
 */
#include "audio/CSoundCue.h"

#include "audio/CContentProcessorSound.h"
#include "audio/CSoundManager.h"
#include "audio/IAudioDriver.h"
#include "audio/ISound.h"
#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/containers/CNameRegistry.h"
#include "core/io/IFileSystem.h"
#include "core/math/CRandomGenerator.h"
#include "core/xml/IXMLReader.h"

#include <cmath>

namespace qen {

namespace {

// StreamingType values of a cue: the driver decides, all stream, none does.
constexpr s32 StreamingByThreshold = 0;
constexpr s32 StreamingAlways = 1;
constexpr s32 StreamingNever = 2;
constexpr u32 StreamNone = 0xFFFFFFFFu;

// The sound comes with a reference that the caller has to release; null without a manager.
ISound* requestSound(IContentManager* manager, const core::stringw& path) {
    return manager ? takeContentAs<ISound>(manager->getContent(ECT_SOUND, path, true)) : nullptr;
}

// Without the engine services or their generator the draw is 0, so cues still play, with a
// predictable choice of sound.
u32 nextRandom() {
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    return random ? random->nextUInt32() : 0;
}

const c8* cueName(u32 cueId) { return CNameRegistry::instance().getName(cueId).c_str(); }

// A group id as written: an integer of -1 or more. Anything else is a fault
// of the data, not a group to create.
bool readGroupId(const core::stringw& text, s32& groupId) {
    if (text.empty()) {
        groupId = CSoundCue::NoGroup;
        return true;
    }
    const wchar_t* c = text.c_str();
    const bool negative = *c == L'-';
    if (negative)
        ++c;
    if (*c == 0)
        return false;
    s64 value = 0;
    for (; *c; ++c) {
        // The limit is tested before the multiplication, so value is at most 2147483647 there and
        // the product fits an s64 however long the text is.
        if (*c < L'0' || *c > L'9' || value > 0x7FFFFFFF)
            return false;
        value = value * 10 + (*c - L'0');
    }
    value = negative ? -value : value;
    // "-1" passes and "-2" is refused. groupId is written only on success, so the caller has to
    // set a fallback itself.
    if (value < CSoundCue::NoGroup || value > 0x7FFFFFFF)
        return false;
    groupId = static_cast<s32>(value);
    return true;
}

} // namespace

CSoundCue::CSoundCue(u32 cueId) : CueId(cueId) {
    setCategoryMask(EEC_SOUND);
    applyVolume();
}

CSoundCue::CSoundCue(IContentManager* contentManager, const core::stringw& soundPath, s32 groupId, u32 cueId)
    : CSoundCue(cueId) {
    GroupId = groupId;
    if (contentManager) {
        if (ISound* sound = requestSound(contentManager, soundPath)) {
            addSound(sound);
            // addSound took the cue's own reference, so the one that came with the request is
            // given back.
            sound->releaseRef();
        }
    }
    applyVolume();
}

CSoundCue::~CSoundCue() {
    for (ISound* sound : Sounds)
        sound->releaseRef();
}

const EventMap& CSoundCue::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(), {});
    return map;
}

void CSoundCue::addSound(ISound* sound) {
    if (!sound)
        return;
    sound->grab();
    Sounds.push_back(sound);
}

void CSoundCue::readXml(IXMLReader* reader, IContentManager* contentManager) {
    if (!reader)
        return;
    const bool groupKnown = readGroupId(reader->getAttributeValue(L"GroupID"), GroupId);
    if (!groupKnown) {
        core::log(ELL_WARNING,
                  L"Sound cue %s has an unknown group \"%ls\"; it stays silent",
                  cueName(CueId),
                  reader->getAttributeValue(L"GroupID").c_str());
        GroupId = NoGroup;
    }
    Vol = reader->getAttributeValueAsFloat(L"Vol", 1.f);
    Loop = reader->getAttributeValue(L"Loop") == L"true";
    TrackPlayStates = reader->getAttributeValue(L"TrackPlayStates") == L"true";

    // The cue's streaming rule applies while its own sounds load.
    IAudioDriver* driver = CContentProcessorSound::findDriver(contentManager);
    s32 streamingType = StreamingByThreshold;
    u32 savedThreshold = 0;
    if (driver) {
        // The threshold belongs to the driver and would affect other sounds too, so it is changed
        // only around readSounds and put back afterwards. An unknown StreamingType leaves it as it
        // is.
        savedThreshold = driver->getStreamingThreshold();
        streamingType = reader->getAttributeValueAsInt(L"StreamingType", StreamingByThreshold);
        if (streamingType == StreamingAlways)
            driver->setStreamingThreshold(0);
        else if (streamingType == StreamingNever)
            driver->setStreamingThreshold(StreamNone);
    }
    // A self-closing element has no children and no end tag to look for.
    const u32 soundElements = reader->isEmptyElement() ? 0 : readSounds(reader, contentManager, groupKnown);
    // Elements are counted, not loaded sounds: a cue with an unknown group or missing files does
    // not get this warning on top of its own.
    if (soundElements == 0)
        core::log(ELL_WARNING, "Sound cue %s has no sounds; it stays silent", cueName(CueId));
    if (driver && streamingType != StreamingByThreshold)
        driver->setStreamingThreshold(savedThreshold);
    applyVolume();
}

u32 CSoundCue::readSounds(IXMLReader* reader, IContentManager* contentManager, bool loadSounds) {
    u32 soundElements = 0;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT_END && reader->getNodeName() == L"SoundCue")
            break;
        if (type != EXNT_ELEMENT || reader->getNodeName() != L"Sound")
            continue;
        ++soundElements;
        // With an unknown group the elements are still walked, so that the reader stops at this
        // cue's end tag and whatever follows is read from the right place.
        if (!loadSounds)
            continue;
        const core::stringw path = reader->getAttributeValue(L"Filename");
        if (ISound* sound = requestSound(contentManager, path)) {
            addSound(sound);
            sound->releaseRef();
            continue;
        }
        // A driver that makes no sounds (the silent one) is no fault of the
        // data; a file that is not there is.
        auto* contents = dynamic_cast<CContentManager*>(contentManager);
        IFileSystem* files = contents ? contents->getFileSystem() : nullptr;
        const core::stringw fullPath = contentManager ? contentManager->makePathAbsolute(path) : path;
        if (files && !files->fileExists(fullPath, true))
            core::log(ELL_WARNING, L"Sound cue %s: no sound file %ls", cueName(CueId), fullPath.c_str());
    }
    return soundElements;
}

s32 CSoundCue::getState() const {
    const ISound* sound = currentSound();
    if (!sound)
        return 0;
    return sound->getState() == ESS_PAUSED ? 1 : 2;
}

void CSoundCue::setPaused(bool paused) {
    if (ISound* sound = currentSound())
        sound->setPaused(paused);
}

f32 CSoundCue::getPlayPosition() const {
    const ISound* sound = currentSound();
    return sound ? sound->getPlayPosition() : 0.f;
}

void CSoundCue::applyVolume() {
    EffectiveVolume = Vol;
    if (Manager) {
        EffectiveVolume *= Manager->getGroupVolume(NoGroup);
        // The master volume is stored under NoGroup; without this test a cue that has no group
        // would be scaled by it twice. Vol 0.8, master 0.5 and group 0.5 give 0.2.
        if (GroupId != NoGroup)
            EffectiveVolume *= Manager->getGroupVolume(GroupId);
    }
    for (ISound* sound : Sounds)
        sound->setVolume(EffectiveVolume);
}

CSoundCue* CSoundCue::cloneFromTemplate(CSoundManager* manager) {
    auto* instance = new CSoundCue(CueId);
    instance->Manager = manager;
    instance->GroupId = GroupId;
    instance->Vol = Vol;
    instance->Loop = Loop;
    instance->TrackPlayStates = TrackPlayStates;
    for (ISound* sound : Sounds) {
        // The instance gets clones, not the template's own sounds. A sound that cannot be cloned
        // is left out, so an instance can have fewer sounds than its template.
        if (ISound* copy = sound->clone()) {
            instance->addSound(copy);
            copy->releaseRef();
        }
    }
    // Comes last because it needs the manager, the group, Vol and the sounds in place.
    instance->applyVolume();
    return instance;
}

CSoundCue* CSoundCue::playInstance(s32 fadeIn) {
    if (!Manager || !Manager->canPlay(this))
        return nullptr;
    CSoundCue* instance = cloneFromTemplate(Manager);
    if (!instance->start()) {
        instance->releaseRef();
        return nullptr;
    }
    if (fadeIn > 0) {
        instance->FadeState = EFS_FADING_IN;
        instance->FadeDuration = fadeIn;
        instance->FadePosition = 0;
        // start has succeeded, so there is a current sound. applyVolume gave it the full volume
        // during cloning; it is silenced here and update raises it from 0.
        instance->currentSound()->setVolume(0.f);
    }
    // Has to follow start, since setPaused acts only on a current sound. A cue played into a
    // paused group thus begins paused.
    if (Manager->getGroup(GroupId).paused)
        instance->setPaused(true);
    Manager->addPlaying(instance);
    // The playing list keeps the instance from here on; the returned pointer carries no reference
    // for the caller.
    instance->releaseRef();
    return instance;
}

// A fresh instance has NoSound here and so draws from all its sounds.
bool CSoundCue::start() { return startAvoiding(CurrentSound); }

bool CSoundCue::startAvoiding(u32 previous) {
    const u32 count = Sounds.size();
    if (count == 0)
        return false;
    u32 index = 0;
    if (count == 1) {
        Sounds[0]->setLooping(Loop);
    } else {
        // The previous sound is left out of the draw, and the last one takes
        // its place, so the others stay equally likely.
        const u32 choices = previous < count ? count - 1 : count;
        // With 4 sounds and previous 1 the draw gives 0, 1 or 2, and 1 turns into 3, which leaves
        // 0, 2 and 3. With previous 3 no draw can match it. NoSound is not below count, so all 4
        // take part.
        index = nextRandom() % choices;
        if (index == previous)
            index = count - 1;
    }
    // CurrentSound changes only once the sound plays; a failed start leaves it as it was.
    if (!Sounds[index]->play())
        return false;
    CurrentSound = index;
    return true;
}

// The end of the sound is looked for only while no fade runs; a fade-in has to finish first, and a
// fade-out drops the sound itself.
void CSoundCue::update(u32 elapsedMs) {
    ISound* sound = currentSound();
    if (!sound)
        return;
    // Counts only while a sound is current; stop compares it with MinPlayedBeforeFadeOut.
    Played += elapsedMs;
    const s32 elapsed = static_cast<s32>(elapsedMs);
    if (FadeState == EFS_FADING_OUT) {
        FadePosition -= elapsed;
        // Position over duration is the level: 250 ms into a 1000 ms fade-out the position is 750
        // and the sound has three quarters of its volume. Testing for 0 first keeps the volume
        // from going negative.
        if (FadePosition > 0) {
            sound->setVolume(EffectiveVolume * static_cast<f32>(FadePosition) / static_cast<f32>(FadeDuration));
        } else {
            dropCurrentSound();
            FadeState = EFS_NONE;
        }
    } else if (FadeState == EFS_FADING_IN) {
        FadePosition += elapsed;
        if (FadePosition < FadeDuration) {
            sound->setVolume(EffectiveVolume * static_cast<f32>(FadePosition) / static_cast<f32>(FadeDuration));
        } else {
            FadeState = EFS_NONE;
            sound->setVolume(EffectiveVolume);
        }
    } else if (sound->getState() == ESS_STOPPED) {
        // The sound has ended: a looping cue of several sounds goes on with
        // another one (a single sound loops by itself), never the one that
        // just ended.
        const u32 ended = CurrentSound;
        // Cleared before the restart, so that a cue that does not loop, or whose next sound fails
        // to start, is left without a current sound.
        CurrentSound = NoSound;
        if (Loop)
            startAvoiding(ended);
    }
}

void CSoundCue::stop(s32 fadeOut) {
    ISound* sound = currentSound();
    if (!sound)
        return;
    if (fadeOut > 0 && Played >= MinPlayedBeforeFadeOut && sound->getState() != ESS_PAUSED) {
        // A 2000 ms fade-in stopped at 500 has a ratio of 0.25; with fadeOut 1000 the position
        // becomes 250, again a quarter, so the volume does not jump. The ratio needs the old
        // FadeDuration and is taken before that is overwritten. A fade-out already under way keeps
        // its duration and position.
        if (FadeState == EFS_FADING_IN) {
            // The fade-out starts from the level the fade-in reached.
            const f64 ratio = FadeDuration > 0 ? static_cast<f64>(FadePosition) / FadeDuration : 1.0;
            FadeDuration = fadeOut;
            FadePosition = static_cast<s32>(std::floor(fadeOut * ratio + 0.5));
        } else if (FadeState == EFS_NONE) {
            FadeDuration = fadeOut;
            FadePosition = fadeOut;
        }
        FadeState = EFS_FADING_OUT;
        return;
    }
    FadeState = EFS_NONE;
    dropCurrentSound();
}

void CSoundCue::dropCurrentSound() {
    if (ISound* sound = currentSound())
        sound->stop();
    // Cleared after the stop, because currentSound finds the sound through this index.
    CurrentSound = NoSound;
}

} // namespace qen
