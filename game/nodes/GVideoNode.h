#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/math/Size2d.h"
#include "core/threads/TimerClient.h"
#include "game/nodes/GTheoraVideoStream.h"
#include "scene/BaseNode.h"

namespace qen {

class AtlasTextureResource;
class CEventSystemDriverVideoCreated;
class CEventSystemDriverVideoRemoving;
class CSoftwareImage;
class CSoundCue;
class SpriteNode;

// One subtitle cue: at `time` ms of video time, the state to play.
struct SVideoSubtitle {
    u32 time;
    SNameId state;
};

// Plays an Ogg Theora clip inside a scene. It decodes the picture with its
// own stream reader, copies each new frame into a CPU image and from there
// into a driver texture, shown through a sprite it owns as a part child.
// With PlaySound it plays the sound of the same file as a sound cue and
// keeps the picture in step with the sound's play position. Subtitles are
// states played on its descendants at times given in SubtitleTimesText.
// The texture is rebuilt when the video driver is replaced (EET_SYSTEM_DRIVER_VIDEO_REMOVING,
// EET_SYSTEM_DRIVER_VIDEO_CREATED).
//
// Idle until "Play" is set; it then ticks on its scene's scheduler every
// kTickIntervalMs. Holds one reference on its frame image, display texture,
// display sprite, sound cue and VideoFile content. A clip that cannot be
// played (missing, no Theora stream, a frame larger than the driver's
// textures) leaves the node showing nothing, with a log line.
class GVideoNode : public BaseNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GVideoNode,
                         BaseNode,
                         2050,
                         L"GVideoNode",
                         QEN_PROPERTY("Looped", setLooped, isLooped),
                         QEN_PROPERTY("Paused", setPaused, isPaused),
                         QEN_PROPERTY("Play", setPlay, isPlaying),
                         QEN_PROPERTY_FIELD("PlaySound", PlaySound),
                         QEN_PROPERTY("VideoFile", setVideoFileValue, getVideoFileValue),
                         QEN_PROPERTY_FIELD("SubtitleTimesText", SubtitleTimesText))
    QEN_NODE_CLONE(GVideoNode)

public:
    static constexpr u32 kTickIntervalMs = 30;
    // Subtitles are checked when this much playing time has passed.
    static constexpr s32 kSubtitleCheckMs = 300;
    // Keeping the picture in step with the sound, by the difference d (ms)
    // of the sound's position over the picture's frame time: ahead by more
    // than kCatchUpMs, the picture runs at twice the speed; behind, it slows
    // to 1/2, 1/4 or 1/8 once the sound has started.
    static constexpr f32 kCatchUpMs = 50.f;
    static constexpr f32 kSlowToHalfMs = -50.f;
    static constexpr f32 kSlowToQuarterMs = -200.f;
    static constexpr f32 kSlowToEighthMs = -600.f;
    static constexpr f32 kSoundStartedMs = 0.1f;
    // The sound waits, paused, while it is this far ahead of the picture,
    // and resumes once it is less than kSoundResumeMs ahead.
    static constexpr f32 kSoundWaitMs = 1500.f;
    static constexpr f32 kSoundResumeMs = 300.f;
    // What the frame image is filled with before the first frame.
    static constexpr u32 kBlank = 0xFF000000u;

    explicit GVideoNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);
    ~GVideoNode() override;

    // --- BaseNode operations ----------------------------------------------

    // Collects the display sprite after the node; a node started before it
    // was part of a scene joins the scene's scheduler here.
    void collectRenderItems(RenderList& list) override;
    // The display sprite follows the node, and its Bounds become the node's.
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    void copyValuesFrom(const BaseNode* source) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // --- Playing ------------------------------------------------------------

    // Opens the clip, makes the display and starts the sound (when
    // PlaySound); false, showing nothing, when the clip or its texture
    // cannot be had.
    bool play(const core::stringw& path);
    // Stops the sound, closes the reader and leaves the scheduler.
    void stop();
    // Keeps the file-path content (one reference); a path other than the one
    // stored stops the clip and becomes the video path.
    void setVideoFile(IContent* content);
    IContent* getVideoFile() const { return VideoFile; }

    void setLooped(bool looped) { Looped = looped; }
    bool isLooped() const { return Looped; }
    // Paused: off the scheduler and the sound paused; resumed: back on the
    // scene's scheduler (when in a scene) and the sound resumed.
    void setPaused(bool paused);
    bool isPaused() const { return Paused; }
    // True while the reader has not ended.
    bool isPlaying() const { return !Reader.hasEnded(); }
    void setPlaySound(bool playSound) { PlaySound = playSound; }
    bool getPlaySound() const { return PlaySound; }
    void setSubtitleTimesText(const core::stringw& text) { SubtitleTimesText = text; }
    const core::stringw& getSubtitleTimesText() const { return SubtitleTimesText; }

    // Advances the picture by the elapsed time, corrected to follow the
    // sound; loops or ends at the end of the clip; fires due subtitles and
    // uploads a new frame. Always keeps the client.
    bool tick(u32 elapsed) override;

    // The reader's encoded frame size.
    virtual core::size2du getVideoSize() const;
    // Makes the frame image and the driver texture for the video size, and
    // hands the texture to the display sprite; false (logged) without a
    // driver or when the frame is larger than its textures.
    virtual bool createDisplay();
    // The reader's current frame into the frame image.
    virtual void copyFrameToImage();
    // Plays the subtitles whose time lies below the video time, in order.
    virtual void updateSubtitles(u32 videoTimeMs);

    virtual bool onVideoDriverRemoving(CEventSystemDriverVideoRemoving* event);
    virtual bool onVideoDriverCreated(CEventSystemDriverVideoCreated* event);

    // The entries of a subtitle text, sorted by descending time: entries
    // are separated by ';' or line breaks, each "time:state" (only the first
    // two parts of an entry count; one without ':' is skipped), both parts
    // trimmed of blanks.
    static core::array<SVideoSubtitle> parseSubtitleTimes(const core::stringw& text);

    const GTheoraVideoStream& getReader() const { return Reader; }
    const core::stringw& getVideoPath() const { return VideoPath; }
    SNameId getSoundCueId() const { return SoundCueId; }
    SpriteNode* getDisplaySprite() const { return DisplaySprite; }
    CSoftwareImage* getFrameImage() const { return FrameImage; }
    AtlasTextureResource* getDisplayTexture() const { return DisplayTexture; }
    CSoundCue* getSoundCue() const { return SoundCue; }
    const core::array<SVideoSubtitle>& getSubtitles() const { return Subtitles; }

private:
    void setPlay(bool play);
    void setVideoFileValue(const IPropertyData* value);
    core::refptr<IPropertyData> getVideoFileValue() const;

    bool createDisplayOn(IVideoDriver* driver);
    void ensureDisplaySprite();
    void releaseDisplay();
    void uploadFrame();
    bool startSound();
    void stopSound();
    void parseSubtitles();
    // The elapsed time the picture is given, after the sound's correction.
    s32 followSound(s32 elapsed);
    void joinSceneScheduler();

    CSoftwareImage* FrameImage = nullptr;
    AtlasTextureResource* DisplayTexture = nullptr;
    SpriteNode* DisplaySprite = nullptr;
    bool Looped = false;
    bool Paused = false;
    bool PlaySound = false;
    core::stringw VideoPath;
    IContent* VideoFile = nullptr;
    GTheoraVideoStream Reader;
    SNameId SoundCueId;
    CSoundCue* SoundCue = nullptr;
    s32 SubtitleTimer = 0;
    core::array<SVideoSubtitle> Subtitles;
    core::stringw SubtitleTimesText;
};

} // namespace qen
