/*
 * Plays sounds held whole in memory. A decoder's frames are read once into a CSoundData, a
 * CSoundBufferOpenAL puts them into one buffer from the driver's pool, and each CSoundOpenAL plays
 * that buffer through a source it borrows from play until stop. References run from sound to
 * holder to driver, so the pools outlast what was taken from them. Volume and looping live in the
 * sound and are passed on to the source whenever it has one.
 */
#include "audio/openal/CSoundOpenAL.h"

#include "audio/openal/CAudioDriverOpenAL.h"
#include "core/Log.h"

#include <new>

namespace qen {

namespace {

typedef void(AL_APIENTRY* BufferDataStaticProc)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei);

} // namespace

ALenum getOpenALFormat(u32 sampleFormat) {
    switch (sampleFormat) {
    case ESSF_MONO8:
        return AL_FORMAT_MONO8;
    case ESSF_STEREO8:
        return AL_FORMAT_STEREO8;
    case ESSF_MONO16:
        return AL_FORMAT_MONO16;
    case ESSF_STEREO16:
        return AL_FORMAT_STEREO16;
    default:
        return 0;
    }
}

s32 getSourcePlayState(u32 source) {
    if (source == 0)
        return ESS_STOPPED;
    // Starts as stopped so that a failed query reads as stopped; a source that has not played yet
    // is reported the same way.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return ESS_PLAYING;
    return state == AL_PAUSED ? ESS_PAUSED : ESS_STOPPED;
}

// --- CSoundData. ---

CSoundData::CSoundData(ISoundDecoder* decoder) {
    // Each early exit leaves Samples null, and hasSamples is how the caller learns of it.
    if (!decoder || decoder->getFrameCount() == 0 || decoder->getSampleFormat() == ESSF_NONE ||
        decoder->getSampleRate() == 0 || decoder->getChannels() == 0 || !decoder->rewind())
        return;
    const u64 bytes = decoder->getDecodedSize();
    Samples = new (std::nothrow) u8[bytes];
    if (!Samples) {
        core::log(ELL_ERROR,
                  "Out of memory decoding %s (%llu bytes)",
                  decoder->getFileName().c_str(),
                  static_cast<unsigned long long>(bytes));
        return;
    }
    // A short read drops all the samples. The fields below are set only after a full read, so a
    // failed object reports zero bytes.
    if (decoder->readFrames(Samples, decoder->getFrameCount()) < decoder->getFrameCount()) {
        delete[] Samples;
        Samples = nullptr;
        return;
    }
    FileName = decoder->getFileName();
    Channels = decoder->getChannels();
    SampleRate = decoder->getSampleRate();
    SampleFormat = decoder->getSampleFormat();
    FrameCount = decoder->getFrameCount();
}

CSoundData::~CSoundData() { delete[] Samples; }

// --- CSoundBufferOpenAL. ---

CSoundBufferOpenAL::CSoundBufferOpenAL(CAudioDriverOpenAL* driver, CSoundData* data) : Driver(driver), Data(data) {
    Driver->grab();
    if (Data)
        Data->grab();
    const ALenum format = Data ? getOpenALFormat(Data->SampleFormat) : 0;
    if (format == 0) {
        core::log(ELL_ERROR, "Unsupported OpenAL buffer format");
        return;
    }
    if (!Driver->acquireBuffers(1, &Buffer))
        return;
    const auto size = static_cast<ALsizei>(Data->getByteCount());
    const auto rate = static_cast<ALsizei>(Data->SampleRate);
    if (auto bufferDataStatic = reinterpret_cast<BufferDataStaticProc>(Driver->getBufferDataStatic())) {
        // The buffer plays from the data's memory: keep the data.
        bufferDataStatic(Buffer, format, Data->getSamples(), size, rate);
        return;
    }
    alBufferData(Buffer, format, Data->getSamples(), size, rate);
    // alBufferData has copied the samples, so this reference can go now; the null tells the
    // destructor that nothing is held.
    Data->releaseRef();
    Data = nullptr;
}

CSoundBufferOpenAL::~CSoundBufferOpenAL() {
    Driver->releaseBuffers(1, &Buffer);
    if (Data)
        Data->releaseRef();
    Driver->releaseRef();
}

// --- CSoundOpenAL. ---

CSoundOpenAL::CSoundOpenAL(CAudioDriverOpenAL* driver, CSoundBufferOpenAL* buffer, const SContentKey& key)
    : ISound(key), Driver(driver), Buffer(buffer) {
    Driver->grab();
    Buffer->grab();
}

CSoundOpenAL::~CSoundOpenAL() {
    // Must come first: it detaches the buffer, which the holder returns to the pool if this was
    // the last sound using it.
    stop();
    Buffer->releaseRef();
    Driver->releaseRef();
}

CSoundOpenAL* CSoundOpenAL::clone() {
    auto* copy = new CSoundOpenAL(Driver, Buffer, getContentKey());
    copy->setVolume(Volume);
    copy->setLooping(Looping);
    return copy;
}

s32 CSoundOpenAL::getState() const { return getSourcePlayState(Source); }

bool CSoundOpenAL::play() {
    if (Source == 0) {
        Source = Driver->acquireSource();
        if (Source == 0)
            return false;
        // A pooled source still carries the settings of the sound that used it before, so they are
        // set anew here. While the source is held, the setters keep it up to date.
        alSourcei(Source, AL_BUFFER, static_cast<ALint>(Buffer->getBuffer()));
        alSourcef(Source, AL_GAIN, Volume);
        alSourcei(Source, AL_LOOPING, Looping ? AL_TRUE : AL_FALSE);
        alSourcefv(Source, AL_POSITION, Position);
    }
    alSourcePlay(Source);
    return true;
}

void CSoundOpenAL::stop() {
    if (Source == 0)
        return;
    alSourceStop(Source);
    // OpenAL refuses new data for a buffer that is still attached to a source, so it is detached
    // before either can be reused.
    alSourcei(Source, AL_BUFFER, 0);
    Driver->releaseSource(Source);
    Source = 0;
}

void CSoundOpenAL::setPaused(bool paused) {
    if (Source == 0)
        return;
    if (paused)
        alSourcePause(Source);
    else
        alSourcePlay(Source);
}

void CSoundOpenAL::setVolume(f32 volume) {
    Volume = volume;
    if (Source != 0)
        alSourcef(Source, AL_GAIN, Volume);
}

void CSoundOpenAL::setLooping(bool looping) {
    Looping = looping;
    if (Source != 0)
        alSourcei(Source, AL_LOOPING, Looping ? AL_TRUE : AL_FALSE);
}

} // namespace qen
