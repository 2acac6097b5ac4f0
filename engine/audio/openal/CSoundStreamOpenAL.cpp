#include "audio/openal/CSoundStreamOpenAL.h"

#include "audio/openal/CAudioDriverOpenAL.h"
#include "audio/openal/CSoundOpenAL.h"
#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/Log.h"
#include "core/threads/CMutex.h"

#include <AL/al.h>

namespace qen {

CSoundStreamOpenAL::CSoundStreamOpenAL(CAudioDriverOpenAL* driver,
                                       ISoundDecoder* decoder,
                                       u32 framesPerBuffer,
                                       const SContentKey& key)
    : ISound(key), Driver(driver), Decoder(decoder), FramesPerBuffer(framesPerBuffer ? framesPerBuffer : 1) {
    setContentFlags(ECF_NOT_CACHED);
    Driver->grab();
    if (Decoder) {
        Decoder->grab();
        Format = getOpenALFormat(Decoder->getSampleFormat());
    }
    // The decoding block is made here once, so that the streaming thread
    // never allocates while it holds the active-streams lock.
    if (Format != 0)
        Block = new u8[static_cast<u64>(FramesPerBuffer) * Decoder->getBytesPerFrame()];
    // The pool hands out none when fewer are free: the names then stay 0.
    Driver->acquireBuffers(BufferCount, Buffers);
}

CSoundStreamOpenAL::~CSoundStreamOpenAL() {
    // First out of the updates: this waits for an update running on it.
    if (Registered)
        Driver->unregisterStream(this);
    if (Decoder) {
        if (Source != 0) {
            stopSource();
            Driver->releaseSource(Source);
            Source = 0;
        }
        Decoder->releaseRef();
    }
    Driver->releaseBuffers(BufferCount, Buffers);
    delete[] Block;
    Driver->releaseRef();
}

ISound* CSoundStreamOpenAL::clone() {
    CContentManager* manager = getContentKey().manager;
    if (!manager)
        return nullptr;
    ISound* sound = takeContentAs<ISound>(manager->getContent(ECT_SOUND, getContentKey().getName(), true));
    if (!sound)
        return nullptr;
    sound->setVolume(Volume);
    sound->setLooping(Looping);
    return sound;
}

s32 CSoundStreamOpenAL::getState() const { return getSourcePlayState(Source); }

f32 CSoundStreamOpenAL::getPlayPosition() const {
    CMutexLock lock(Driver->getActiveLock());
    return PlayedMs + SinceLastBufferMs;
}

bool CSoundStreamOpenAL::play() {
    if (!Decoder || Format == 0) {
        core::log(ELL_ERROR, "Failed to play streamed sound");
        return false;
    }
    {
        CMutexLock lock(Driver->getActiveLock());
        stopSource();
        if (Source == 0) {
            Source = Driver->acquireSource();
            if (Source == 0)
                return false;
        }
        alSourcef(Source, AL_GAIN, Volume);
        alSourcei(Source, AL_LOOPING, AL_FALSE);
        if (!Decoder->rewind())
            return false;
        Playing = true;
        Paused = false;
        StartPending = true;
    }
    // Outside the active lock: registering takes the pending lock, which
    // always comes first.
    if (!Registered) {
        Driver->registerStream(this);
        Registered = true;
    }
    return true;
}

void CSoundStreamOpenAL::stop() {
    CMutexLock lock(Driver->getActiveLock());
    stopSource();
}

void CSoundStreamOpenAL::stopSource() {
    if (Source != 0) {
        Playing = false;
        Paused = false;
        alSourceStop(Source);
        alSourcei(Source, AL_BUFFER, 0);
    }
    StartPending = false;
    PlayedMs = 0.f;
    SinceLastBufferMs = 0.f;
    for (u32& frames : QueuedFrames)
        frames = 0;
}

void CSoundStreamOpenAL::setPaused(bool paused) {
    CMutexLock lock(Driver->getActiveLock());
    Paused = paused;
    if (Source == 0)
        return;
    if (paused)
        alSourcePause(Source);
    else if (Playing)
        alSourcePlay(Source);
}

void CSoundStreamOpenAL::setVolume(f32 volume) {
    CMutexLock lock(Driver->getActiveLock());
    Volume = volume;
    if (Source != 0)
        alSourcef(Source, AL_GAIN, Volume);
}

void CSoundStreamOpenAL::setLooping(bool looping) {
    CMutexLock lock(Driver->getActiveLock());
    Looping = looping;
}

void CSoundStreamOpenAL::update(u32 elapsedMs) {
    if (StartPending) {
        startQueue();
        return;
    }
    if (!Paused)
        SinceLastBufferMs += static_cast<f32>(elapsedMs);

    ALint state = AL_STOPPED;
    ALint processed = 0;
    alGetSourcei(Source, AL_SOURCE_STATE, &state);
    alGetSourcei(Source, AL_BUFFERS_PROCESSED, &processed);
    // Most passes find no buffer played out: nothing to refill.
    if (processed <= 0)
        return;
    SinceLastBufferMs = 0.f;
    if (refillProcessed(processed, state))
        return;
    // Nothing was left to queue: the stream ends with its last buffer.
    ALint queued = 0;
    alGetSourcei(Source, AL_BUFFERS_QUEUED, &queued);
    if (queued != 0)
        return;
    Playing = false;
    alGetSourcei(Source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED)
        stopSource();
}

void CSoundStreamOpenAL::startQueue() {
    StartPending = false;
    u32 filled = 0;
    while (filled < BufferCount && fillSlot(filled))
        ++filled;
    // Nothing to queue (no buffers, or a decoder that yields nothing): the
    // stream has ended before it began.
    if (filled == 0) {
        Playing = false;
        return;
    }
    if (!Paused)
        alSourcePlay(Source);
}

bool CSoundStreamOpenAL::refillProcessed(s32 processed, s32 stateBefore) {
    bool refilled = false;
    for (s32 i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(Source, 1, &buffer);
        const u32 slot = slotOf(buffer);
        if (slot == BufferCount)
            continue;
        addPlayedFrames(QueuedFrames[slot]);
        QueuedFrames[slot] = 0;
        if (!fillSlot(slot))
            continue;
        // The source ran dry before this refill: start it again.
        if (!refilled && stateBefore == AL_STOPPED)
            alSourcePlay(Source);
        refilled = true;
    }
    return refilled;
}

bool CSoundStreamOpenAL::fillSlot(u32 slot) {
    const ALuint buffer = Buffers[slot];
    if (buffer == 0 || !Block)
        return false;
    const u32 frameBytes = Decoder->getBytesPerFrame();
    u32 frames = Decoder->readFrames(Block, FramesPerBuffer);
    while (frames < FramesPerBuffer && Looping) {
        if (!Decoder->rewind())
            break;
        const u32 more = Decoder->readFrames(Block + static_cast<u64>(frames) * frameBytes, FramesPerBuffer - frames);
        // A decoder that yields nothing right after a rewind (a file cut
        // short, a read error) would be rewound forever: end the stream.
        if (more == 0)
            break;
        frames += more;
    }
    if (frames == 0)
        return false;
    alBufferData(buffer,
                 Format,
                 Block,
                 static_cast<ALsizei>(frames * frameBytes),
                 static_cast<ALsizei>(Decoder->getSampleRate()));
    alSourceQueueBuffers(Source, 1, &buffer);
    QueuedFrames[slot] = frames;
    return true;
}

u32 CSoundStreamOpenAL::slotOf(u32 buffer) const {
    for (u32 slot = 0; slot < BufferCount; ++slot) {
        if (Buffers[slot] == buffer)
            return slot;
    }
    return BufferCount;
}

void CSoundStreamOpenAL::addPlayedFrames(u32 frames) {
    PlayedMs += static_cast<f32>(static_cast<f64>(frames) * 1000.0 / Decoder->getSampleRate());
}

} // namespace qen
