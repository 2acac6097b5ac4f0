/*
 * Runs a clip from opening to its end. Starting it opens the reader, builds an image and a texture
 * for the frame size, joins the scene's scheduler, starts the sound and parses the subtitles, in
 * that order. A tick corrects the elapsed time by the sound's position, advances the reader by the
 * result and, before the end of the clip, copies and uploads a new frame. These steps share the
 * reader, the sound cue and the display pointers; while the display pointers are null, copying and
 * uploading do nothing, so the reader can stay open while the driver is replaced.
 */
#include "game/nodes/GVideoNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "content/CContentManager.h"
#include "content/CPropertyDataFilePath.h"
#include "content/events/CEventSystemDriver.h"
#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/PropertyReading.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "game/app/GConfigText.h"
#include "game/nodes/GPartNodes.h"
#include "nodes/SpriteNode.h"
#include "scene/SceneNode.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include <algorithm>

namespace qen {

namespace {

// Sound cues of clips belong to this group.
constexpr s32 kVideoSoundGroup = 0;
// CSoundCue::getState of a paused cue.
constexpr s32 kCuePaused = 1;

// Null without a device or a driver; createDisplayOn checks for that.
IVideoDriver* deviceVideoDriver() {
    CQENDevice* device = getDevice();
    return device ? device->VideoDriver.get() : nullptr;
}

CSoundManager* deviceSoundManager() {
    CQENDevice* device = getDevice();
    return device ? device->SoundManager.get() : nullptr;
}

// Clears the caller's pointer as well, so a second call on the same member does nothing.
template <class T>
void releaseHeld(T*& held) {
    if (held)
        held->releaseRef();
    held = nullptr;
}

bool isSubtitleSeparator(wchar_t c) { return c == L';' || c == L'\r' || c == L'\n'; }

// One "time:state" entry; false for an entry without ':'.
bool parseSubtitleEntry(const core::stringw& entry, SVideoSubtitle& out) {
    // The entry "1500: Intro :x" gives time 1500 and state "Intro": the name ends at the second
    // colon and whatever follows is dropped.
    const s32 colon = entry.findFirst(L':');
    if (colon < 0)
        return false;
    core::stringw time = entry.subString(0, colon);
    core::stringw rest = entry.subString(static_cast<u32>(colon) + 1, static_cast<s32>(entry.size()));
    const s32 next = rest.findFirst(L':');
    core::stringw name = next < 0 ? rest : rest.subString(0, next);
    // Negative times wrap, as the unsigned comparisons that order and fire
    // the entries see them.
    out.time = static_cast<u32>(core::toInt(time.trim()));
    out.state = nameIdOf(name.trim());
    return true;
}

} // namespace

GVideoNode::GVideoNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    // No sprite or texture is made here; the first attempt to create a display makes the sprite.
    setInterval(kTickIntervalMs);
    // The driver events (EET_SYSTEM_DRIVER_VIDEO_REMOVING and EET_SYSTEM_DRIVER_VIDEO_CREATED) rebuild the picture.
    setCategoryMask(getCategoryMask() | EEC_DRIVER);
}

GVideoNode::~GVideoNode() {
    // Stopping first takes the node off the scheduler before the display that a tick writes to is
    // released.
    stop();
    releaseDisplay();
    if (DisplaySprite)
        releasePartNode(DisplaySprite);
    releaseHeld(VideoFile);
}

// --- Properties ---------------------------------------------------------------------

void GVideoNode::setPlay(bool play) {
    if (play)
        GVideoNode::play(VideoPath);
    else
        stop();
}

// A value of another type counts as no file. That drops the held content but leaves VideoPath and
// a running clip as they are.
void GVideoNode::setVideoFileValue(const IPropertyData* value) {
    const CPropertyDataFilePath* path = propertyCast<CPropertyDataFilePath>(value);
    setVideoFile(path ? path->getContent() : nullptr);
}

core::refptr<IPropertyData> GVideoNode::getVideoFileValue() const {
    return core::refptr<IPropertyData>(new CPropertyDataFilePath(VideoFile));
}

void GVideoNode::setVideoFile(IContent* content) {
    // Grabbed before the old content is released, so that passing in the content already held
    // cannot drop its last reference.
    if (content)
        content->grab();
    releaseHeld(VideoFile);
    VideoFile = content;
    if (!content)
        return;
    const core::stringw& path = content->getContentKey().getName();
    // Setting a file with the same path does not interrupt a clip that is running.
    if (path == VideoPath)
        return;
    stop();
    VideoPath = path;
    SoundCueId = nameIdOf(path);
}

// Values at their defaults are left out. Play, Paused and a path given directly to play are not
// written.
void GVideoNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (VideoFile) {
        core::refptr<IPropertyData> value = getVideoFileValue();
        out.set("VideoFile", value.get());
    }
    if (Looped)
        out.setBool("Looped", true);
    if (PlaySound)
        out.setBool("PlaySound", true);
    // The stored key is "SubtitleTimes", although the reflected property is called
    // "SubtitleTimesText"; readProperties looks for the same stored key.
    if (!SubtitleTimesText.empty())
        out.setStringW("SubtitleTimes", SubtitleTimesText);
}

void GVideoNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    // Paused and Play are for animators and code: a loaded node stays idle.
    const IPropertyData* file = nullptr;
    if (findPresent(in, "VideoFile", file))
        setVideoFileValue(file);
    readPresent(in, "Looped", Looped);
    readPresent(in, "PlaySound", PlaySound);
    const IPropertyData* subtitles = nullptr;
    // Just the text is kept here; play parses it into entries.
    if (findPresent(in, "SubtitleTimes", subtitles))
        SubtitleTimesText = propertyValueToStringW(subtitles);
}

void GVideoNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const GVideoNode* video = nodeCast<GVideoNode>(source);
    // A source of another type contributes its base values alone.
    if (!video || video == this)
        return;
    // The copy takes its own reference and derives its path and cue id from the content. The
    // reader, display, sound and Paused are not copied, so a fresh copy starts idle.
    setVideoFile(video->VideoFile);
    Looped = video->Looped;
    PlaySound = video->PlaySound;
    Subtitles = video->Subtitles;
    SubtitleTimesText = video->SubtitleTimesText;
}

// --- Playing ------------------------------------------------------------------------

void GVideoNode::joinSceneScheduler() {
    // Outside a scene nothing happens; collectRenderItems tries again when the node is drawn.
    if (SceneNode* scene = getScene())
        setScheduler(scene->getScheduler());
}

bool GVideoNode::play(const core::stringw& path) {
    VideoPath = path;
    SoundCueId = nameIdOf(path);
    // The reader has to be opened first, because createDisplay takes the texture size from it.
    if (!Reader.open(core::stringc(path)) || !createDisplay()) {
        // A clip that cannot be shown is not played unseen either.
        Reader.close();
        if (DisplaySprite)
            DisplaySprite->setAtlasTexture(nullptr);
        return false;
    }
    joinSceneScheduler();
    startSound();
    // Gives the node the bounds of its display sprite at once.
    updateAbsoluteTransform();
    // Parsed anew for every successful start, because updateSubtitles removes the entries it
    // fires.
    parseSubtitles();
    return true;
}

// The display is left alone, so the sprite keeps the last uploaded picture.
void GVideoNode::stop() {
    stopSound();
    Reader.close();
    if (getScheduler())
        setScheduler(nullptr);
}

// While paused the node gets no ticks, so followSound cannot resume the cue. After resuming, the
// next tick may hold the sound again if it is still too far ahead of the picture.
void GVideoNode::setPaused(bool paused) {
    Paused = paused;
    if (paused) {
        if (getScheduler())
            setScheduler(nullptr);
    } else {
        joinSceneScheduler();
    }
    if (SoundCue)
        SoundCue->setPaused(paused);
}

core::size2du GVideoNode::getVideoSize() const { return Reader.getFrameSize(); }

// --- The display --------------------------------------------------------------------

void GVideoNode::ensureDisplaySprite() {
    // The sprite is made once and reused for later clips and drivers; only its texture is
    // replaced.
    if (DisplaySprite)
        return;
    DisplaySprite = new SpriteNode(SContentKey(), nullptr, getSceneManager());
    adoptPartNode(this, DisplaySprite);
}

// DisplaySprite still has its old frame set after this, so callers that go on using the sprite
// must replace or clear that frame.
void GVideoNode::releaseDisplay() {
    releaseHeld(FrameImage);
    releaseHeld(DisplayTexture);
}

// The driver-created event calls createDisplayOn directly, with the driver it carries.
bool GVideoNode::createDisplay() { return createDisplayOn(deviceVideoDriver()); }

bool GVideoNode::createDisplayOn(IVideoDriver* driver) {
    // Released before any check, so a failure leaves both display pointers null and later copies
    // and uploads do nothing.
    releaseDisplay();
    ensureDisplaySprite();
    if (!driver) {
        core::log(ELL_ERROR, L"Video node: no video driver to show \"%ls\"", VideoPath.c_str());
        return false;
    }
    const core::size2du size = getVideoSize();
    const u32 largest = driver->getMaxTextureSize();
    // A size of zero on either side is refused here too, before an image or texture is made from
    // it.
    if (size.Width == 0 || size.Height == 0 || size.Width > largest || size.Height > largest) {
        core::log(ELL_ERROR,
                  L"Video node: frames of %u x %u in \"%ls\" do not fit the driver's textures (at most %u a side)",
                  size.Width,
                  size.Height,
                  VideoPath.c_str(),
                  largest);
        return false;
    }
    FrameImage = CSoftwareImage::create(getContentKey(), ColorFormat::A8R8G8B8, size);
    IVideoTexture* texture = FrameImage ? driver->createDeviceTexture(FrameImage) : nullptr;
    if (!texture) {
        core::log(ELL_ERROR, L"Video node: no texture for the frames of \"%ls\"", VideoPath.c_str());
        releaseHeld(FrameImage);
        return false;
    }
    // The driver may have made a larger texture (powers of two): the image
    // takes its size, so that uploads copy row for row.
    if (texture->getSize() != FrameImage->getSize()) {
        // The first image has served to create the texture; it must be released before the pointer
        // is overwritten.
        releaseHeld(FrameImage);
        FrameImage = CSoftwareImage::create(getContentKey(), ColorFormat::A8R8G8B8, texture->getSize());
        if (!FrameImage) {
            // The texture is not yet held by a resource, so its creation reference has to be given
            // up here.
            texture->releaseRef();
            return false;
        }
    }
    FrameImage->fill(core::color(kBlank));

    ImageTextureResource* imageTexture = new ImageTextureResource(SContentKey(), core::stringw(), texture);
    // The creation reference ends here; from now on the texture is reached through DisplayTexture
    // and its image texture.
    texture->releaseRef();
    const core::size2du& source = texture->getOriginalSize();
    const core::size2du& full = texture->getSize();
    // Shows just the part of the texture that holds the frame. A 320 x 240 frame in a 512 x 256
    // texture gives a right edge of 0.625 and a bottom edge of 0.9375.
    const core::rectf uv(0.f,
                         0.f,
                         static_cast<f32>(source.Width) / static_cast<f32>(full.Width),
                         static_cast<f32>(source.Height) / static_cast<f32>(full.Height));
    DisplayTexture = new AtlasTextureResource(SContentKey(), imageTexture, uv, {}, {});
    imageTexture->releaseRef();
    DisplaySprite->setAtlasTexture(DisplayTexture);
    return true;
}

void GVideoNode::copyFrameToImage() {
    if (FrameImage)
        Reader.copyFrameToImage(FrameImage);
}

void GVideoNode::uploadFrame() {
    if (!FrameImage || !DisplayTexture || !DisplayTexture->getImageTexture())
        return;
    IVideoTexture* texture = DisplayTexture->getImageTexture()->getTexture();
    if (!texture)
        return;
    // A failed lock returns without unlocking; after a successful one, unlock must follow the
    // copy.
    void* pixels = texture->lock();
    if (!pixels)
        return;
    const core::size2du& size = texture->getSize();
    // createDisplayOn gave the image the texture's size, so this converts to the texture's colour
    // format and row pitch without resizing.
    FrameImage->copyToScaling(pixels,
                              static_cast<s32>(size.Width),
                              static_cast<s32>(size.Height),
                              texture->getColorFormat(),
                              texture->getPitch());
    texture->unlock();
}

// --- Sound --------------------------------------------------------------------------

bool GVideoNode::startSound() {
    // Ends the previous cue first, so that restarting a looped clip does not leave two sounds
    // running.
    stopSound();
    CSoundManager* sounds = deviceSoundManager();
    if (!PlaySound || !sounds)
        return false;
    // A cue already registered under the clip's id takes precedence over one made from the file.
    CSoundCue* playing = sounds->playCue(SoundCueId.getId());
    if (!playing && getContentKey().manager) {
        // No cue of that name yet: the clip's own file holds its sound.
        CSoundCue* cue = new CSoundCue(getContentKey().manager, VideoPath, kVideoSoundGroup, SoundCueId.getId());
        if (sounds->registerCue(cue))
            playing = sounds->playCue(SoundCueId.getId());
        // Gives up the creation reference whether or not registering succeeded.
        cue->releaseRef();
    }
    if (!playing)
        return false;
    // This reference keeps the cue valid for followSound until stopSound releases it.
    playing->grab();
    SoundCue = playing;
    return true;
}

void GVideoNode::stopSound() {
    if (SoundCue)
        SoundCue->stop(0);
    releaseHeld(SoundCue);
}

// Slows or doubles the picture's step and, when the gap grows too large, holds the sound. With an
// elapsed time of 30, sound at 1000 and picture at 1300, ahead is -300 and the step becomes 30 / 4
// = 7. With sound at 1100 and picture at 1000 it becomes 60. Without a cue the time passes
// unchanged.
s32 GVideoNode::followSound(s32 elapsed) {
    if (!SoundCue)
        return elapsed;
    const f32 sound = SoundCue->getPlayPosition();
    const f32 ahead = sound - Reader.getFrameTime();
    // Until the sound has moved off its start, being behind does not slow the picture; otherwise a
    // cue slow to start would hold it back.
    const bool started = sound > kSoundStartedMs;
    // The lag tests run from the largest to the smallest, because a lag of 700 ms also meets the
    // milder limits.
    if (ahead > kCatchUpMs)
        elapsed *= 2;
    else if (ahead < kSlowToEighthMs)
        elapsed = started ? elapsed >> 3 : elapsed;
    else if (ahead < kSlowToQuarterMs)
        elapsed = started ? elapsed / 4 : elapsed;
    else if (ahead < kSlowToHalfMs && started)
        elapsed /= 2;

    // The gap between the two limits keeps the sound from switching on and off at each tick. Held
    // at 1500 ms ahead, it waits while the picture gains 60 ms per 30 ms tick, about 20 ticks,
    // until less than 300 ms remain.
    if (ahead > kSoundWaitMs) {
        if (SoundCue->getState() != kCuePaused)
            SoundCue->setPaused(true);
    } else if (ahead < kSoundResumeMs && SoundCue->getState() == kCuePaused) {
        SoundCue->setPaused(false);
    }
    return elapsed;
}

// --- Ticking ------------------------------------------------------------------------

bool GVideoNode::tick(u32 elapsed) {
    const s32 step = followSound(static_cast<s32>(elapsed));
    const bool newFrame = Reader.advance(step);
    // At the end, subtitles and uploading are skipped. The sound is started again only if the clip
    // loops and the rewind succeeds.
    if (Reader.hasEnded()) {
        if (Looped && Reader.rewind())
            startSound();
        return true;
    }
    // Counts the corrected step, so the checks follow the picture's pace: at 30 per tick every
    // tenth tick checks, at 60 every fifth.
    SubtitleTimer += step;
    if (SubtitleTimer >= kSubtitleCheckMs) {
        SubtitleTimer = 0;
        const f32 videoTime = Reader.getFrameTime();
        // A frame time of zero or less is passed as 0, since a negative float has no defined
        // conversion to an unsigned value.
        updateSubtitles(videoTime > 0.f ? static_cast<u32>(videoTime) : 0u);
    }
    if (newFrame) {
        copyFrameToImage();
        uploadFrame();
    }
    return true;
}

// --- Subtitles ----------------------------------------------------------------------

core::array<SVideoSubtitle> GVideoNode::parseSubtitleTimes(const core::stringw& text) {
    core::array<SVideoSubtitle> entries;
    u32 start = 0;
    // Runs one step past the last character, so that a final entry without a separator is still
    // read. The empty entry between '\r' and '\n' has no colon and is skipped.
    for (u32 at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !isSubtitleSeparator(text[at]))
            continue;
        SVideoSubtitle entry;
        if (parseSubtitleEntry(text.subString(start, static_cast<s32>(at - start)), entry))
            entries.push_back(entry);
        start = at + 1;
    }
    // The earliest entry last, where updateSubtitles takes it from.
    std::stable_sort(entries.begin(), entries.end(), [](const SVideoSubtitle& a, const SVideoSubtitle& b) {
        // "500:A;2000:B" becomes B, A, so A is taken first. Entries with equal times keep their
        // text order, so the later one in the text is taken first.
        return a.time > b.time;
    });
    return entries;
}

void GVideoNode::parseSubtitles() {
    // Clears what an earlier run left over, even when the text is now empty.
    Subtitles.clear();
    if (!SubtitleTimesText.empty())
        Subtitles = parseSubtitleTimes(SubtitleTimesText);
}

void GVideoNode::updateSubtitles(u32 videoTimeMs) {
    // The comparison is strict: an entry at 1000 fires from 1001 on. Several entries that came due
    // since the last check all fire in this one pass.
    while (!Subtitles.empty() && Subtitles.getLast().time < videoTimeMs) {
        // Copied before the erase, which removes the entry it comes from.
        const SNameId state = Subtitles.getLast().state;
        Subtitles.erase(Subtitles.size() - 1);
        // Hides the previous subtitle before the new state is played.
        setState(QEN_NAME_ID("HideSubtitle"), nullptr, kWholeSubtree);
        setState(state, nullptr, kWholeSubtree);
    }
}

// --- Drawing and the driver ---------------------------------------------------------

void GVideoNode::collectRenderItems(RenderList& list) {
    // A hidden node adds nothing to the list and does not join the scheduler from here either.
    if (!isVisible())
        return;
    BaseNode::collectRenderItems(list);
    if (DisplaySprite)
        DisplaySprite->collectRenderItems(list);
    // Paused is tested because setPaused takes the node off the scheduler on purpose; without the
    // test the next draw would undo the pause.
    if (!getScheduler() && !Paused)
        joinSceneScheduler();
}

void GVideoNode::updateAbsoluteTransform() {
    BaseNode::updateAbsoluteTransform();
    // Until a first display attempt has made the sprite, the node keeps its own bounds.
    if (!DisplaySprite)
        return;
    DisplaySprite->updateAbsoluteTransform();
    setBounds(DisplaySprite->getBounds());
}

void GVideoNode::updateAbsoluteColor() {
    BaseNode::updateAbsoluteColor();
    if (DisplaySprite)
        DisplaySprite->updateAbsoluteColor();
}

const EventMap& GVideoNode::getEventMap() {
    // Built once, on first use, and extends the base map, so the base class's events are still
    // handled.
    static const EventMap map(BaseNode::getEventMap(),
                              {
                                  EventMap::row<&GVideoNode::onVideoDriverRemoving>(),
                                  EventMap::row<&GVideoNode::onVideoDriverCreated>(),
                              });
    return map;
}

bool GVideoNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

// Lets go of everything made with the old driver but leaves the reader open, which is how
// onVideoDriverCreated knows that a picture has to be restored.
bool GVideoNode::onVideoDriverRemoving(CEventSystemDriverVideoRemoving*) {
    releaseDisplay();
    if (DisplaySprite)
        DisplaySprite->setAtlasTexture(nullptr);
    return false;
}

bool GVideoNode::onVideoDriverCreated(CEventSystemDriverVideoCreated* event) {
    // Only a node that shows a clip has a picture to restore.
    if (!Reader.isReady())
        return false;
    if (createDisplayOn(event->driver)) {
        // Uploads the reader's current frame at once, so the picture returns without waiting for a
        // tick, even while paused. If creating the display fails, the sprite stays without a
        // texture.
        copyFrameToImage();
        uploadFrame();
    }
    return false;
}

} // namespace qen
