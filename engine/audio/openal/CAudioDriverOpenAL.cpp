/*
 * Opens an output or loopback device, sets up a context, name pools and an optional thread on it,
 * then lends sources and buffers to the sounds. Both factories build a driver that has only its
 * locks, run an opening step that ends in finishOpening, and let keepIfOpened turn a failure into
 * null. createSound chooses between a buffer decoded whole and a stream. Streams pass from the
 * pending list to the active list, where updateStreams refills them, driven by the thread when
 * there is one, else by the update event.
 */
#include "audio/openal/CAudioDriverOpenAL.h"

#include "audio/CSoundDecoderRegistry.h"
#include "audio/openal/CSoundOpenAL.h"
#include "audio/openal/CSoundStreamOpenAL.h"
#include "core/Log.h"

#include <AL/alext.h>

#include <pthread.h>

namespace qen {

namespace {

// The device the driver asks for first; the system's default when absent.
constexpr const ALCchar* PreferredDeviceName = "Generic Software";

// Extension functions are fetched as untyped pointers and cast to these types for the call.
// DevicePauseProc serves both pausing and resuming, which share one signature.
typedef void(ALC_APIENTRY* RenderSamplesProc)(ALCdevice*, ALCvoid*, ALCsizei);
typedef ALCdevice*(ALC_APIENTRY* LoopbackOpenProc)(const ALCchar*);
typedef ALCboolean(ALC_APIENTRY* FormatSupportedProc)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
typedef void(ALC_APIENTRY* DevicePauseProc)(ALCdevice*);
typedef void(AL_APIENTRY* GenerateProc)(ALsizei, ALuint*);

void* procAddress(ALCdevice* device, const char* name) {
    return reinterpret_cast<void*>(alcGetProcAddress(device, name));
}

// Removes the first entry of the value, moving the last one into its place.
void removeFirst(core::array<CSoundStreamOpenAL*>& list, CSoundStreamOpenAL* stream) {
    const s32 index = list.linearSearch(stream);
    // A negative index means the stream is not in this list. unregisterStream counts on that: it
    // tries both lists although the stream sits in one at most.
    if (index >= 0)
        list.eraseUnordered(static_cast<u32>(index));
}

// Up to `count` names, one at a time so that the pool keeps those made
// before the library refuses one, into both the pool's lists.
void generatePool(GenerateProc generate, u32 count, core::array<u32>& all, core::array<u32>& free) {
    for (u32 i = 0; i < count; ++i) {
        ALuint name = 0;
        generate(1, &name);
        // Reading the error also clears it, so each pass judges its own call. If the library
        // refuses the 33rd name, the pool holds 32.
        if (alGetError() != AL_NO_ERROR || name == 0)
            break;
        all.push_back(name);
        free.push_back(name);
    }
}

// For the bytes "A", 0, "BC", 0, 0 this appends "A BC ": the step is 1 + 1 after "A" and 2 + 1
// after "BC", where the closing 0 ends the loop.
void appendDeviceList(core::stringc& text, const ALCchar* list) {
    if (!list || !*list) {
        text.append("none");
        return;
    }
    // Names follow each other, each ended by a 0, the list by a second 0.
    for (const ALCchar* name = list; *name; name += core::stringc(name).size() + 1) {
        text.append(name);
        text.append(" ");
    }
}

} // namespace

CAudioDriverOpenAL::CAudioDriverOpenAL(const SQENAudioParameters& parameters,
                                       IFileSystem* fileSystem,
                                       CSoundDecoderRegistry* decoders)
    : CAudioDriver(fileSystem, decoders), Threaded(parameters.Threaded), SourceLock(new CMutex()),
      BufferLock(new CMutex()), PendingLock(new CMutex()), ActiveLock(new CMutex()) {}

CAudioDriverOpenAL* CAudioDriverOpenAL::create(const SQENAudioParameters& parameters,
                                               IFileSystem* fileSystem,
                                               CSoundDecoderRegistry* decoders) {
    auto* driver = new CAudioDriverOpenAL(parameters, fileSystem, decoders);
    driver->openSystemDevice();
    return keepIfOpened(driver);
}

CAudioDriverOpenAL* CAudioDriverOpenAL::createLoopback(const SQENAudioParameters& parameters,
                                                       IFileSystem* fileSystem,
                                                       CSoundDecoderRegistry* decoders,
                                                       u32 sampleRate,
                                                       u32 channels) {
    auto* driver = new CAudioDriverOpenAL(parameters, fileSystem, decoders);
    driver->openLoopbackDevice(sampleRate, channels);
    return keepIfOpened(driver);
}

CAudioDriverOpenAL* CAudioDriverOpenAL::keepIfOpened(CAudioDriverOpenAL* driver) {
    if (driver->isOpened())
        return driver;
    // Dropping the only reference runs the destructor, which closes whatever the failed step had
    // left open.
    driver->releaseRef();
    return nullptr;
}

bool CAudioDriverOpenAL::openSystemDevice() {
    Device = alcOpenDevice(PreferredDeviceName);
    if (!Device) {
        core::log(ELL_ERROR, "Failed to open the OpenAL \"%s\" audio device", PreferredDeviceName);
        Device = alcOpenDevice(nullptr);
        if (!Device) {
            core::log(ELL_ERROR, "Failed to open the OpenAL best audio device");
            return false;
        }
    }
    return finishOpening(nullptr);
}

bool CAudioDriverOpenAL::openLoopbackDevice(u32 sampleRate, u32 channels) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        core::log(ELL_ERROR, "The OpenAL library has no loopback device");
        return false;
    }
    auto openLoopback = reinterpret_cast<LoopbackOpenProc>(procAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto isSupported = reinterpret_cast<FormatSupportedProc>(procAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    RenderSamples = procAddress(nullptr, "alcRenderSamplesSOFT");
    Device = openLoopback && isSupported && RenderSamples ? openLoopback(nullptr) : nullptr;
    // Any count but 1 maps to stereo here; the test below then refuses 6, say, before the library
    // is asked about the format.
    const ALCenum layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    if (!Device || (channels != 1 && channels != 2) ||
        !isSupported(Device, static_cast<ALCsizei>(sampleRate), layout, ALC_FLOAT_SOFT)) {
        core::log(ELL_ERROR, "Failed to open the OpenAL loopback device at %u Hz, %u channels", sampleRate, channels);
        return false;
    }
    Loopback = true;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 layout,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 static_cast<ALCint>(sampleRate),
                                 0};
    return finishOpening(attributes);
}

bool CAudioDriverOpenAL::finishOpening(const ALCint* contextAttributes) {
    Context = alcCreateContext(Device, contextAttributes);
    if (!Context) {
        // Device is cleared after closing so that the destructor does not close it a second time.
        alcCloseDevice(Device);
        Device = nullptr;
        core::log(ELL_ERROR, "Failed to create the OpenAL audio context");
        return false;
    }
    // Set before the thread starts: run() loops only while this is true and would otherwise end at
    // once.
    Opened = true;

    // Optional entry points: static buffers use a sound's memory in place.
    BufferDataStatic = procAddress(nullptr, "alBufferDataStatic");
    MixerOutputRate = procAddress(nullptr, "alcMacOSXMixerOutputRate");
    if (alcIsExtensionPresent(Device, "ALC_SOFT_pause_device")) {
        PauseDevice = procAddress(Device, "alcDevicePauseSOFT");
        ResumeDevice = procAddress(Device, "alcDeviceResumeSOFT");
    }
    if (alcMakeContextCurrent(Context))
        ContextActive = true;

    // The thread may start before the pools are filled, because it only visits registered streams
    // and no sound can exist until the factory returns.
    if (Threaded) {
        if (!start()) {
            Opened = false;
            core::log(ELL_ERROR, "Failed to create the OpenAL update thread");
            return false;
        }
        setPriority(EP_LOW);
    }

    // Clears any error left by earlier calls, which generatePool would otherwise blame on its
    // first name, leaving the pool empty.
    alGetError();
    // Each name goes into two lists: the free list shrinks and grows with use, while the full list
    // lets the destructor delete every name, whoever used it last.
    generatePool(&alGenSources, MaxSources, AllSources, FreeSources);
    generatePool(&alGenBuffers, MaxBuffers, AllBuffers, FreeBuffers);
    return true;
}

CAudioDriverOpenAL::~CAudioDriverOpenAL() {
    // The thread reads the flag every pass: clear it, then wait for it to end
    // before anything it uses goes.
    Opened = false;
    join();

    if (Context) {
        // Another driver's context may be current by now: it stays so.
        ALCcontext* previous = alcGetCurrentContext();
        alcMakeContextCurrent(Context);
        // Sources go before buffers, since OpenAL refuses to delete a buffer that is still
        // attached to a source. These calls act on the current context, hence the switch above.
        for (u32 source : AllSources) {
            const ALuint name = source;
            alSourceStop(name);
            alSourcei(name, AL_BUFFER, 0);
            alDeleteSources(1, &name);
        }
        for (u32 buffer : AllBuffers) {
            const ALuint name = buffer;
            alDeleteBuffers(1, &name);
        }
        // A context should not be current when it is destroyed, so if this one was, none is
        // current afterwards.
        alcMakeContextCurrent(previous != Context ? previous : nullptr);
        alcDestroyContext(Context);
    }
    if (Device)
        alcCloseDevice(Device);

    SourceLock->releaseRef();
    BufferLock->releaseRef();
    PendingLock->releaseRef();
    ActiveLock->releaseRef();
}

void CAudioDriverOpenAL::setActive(bool active) {
    if (active) {
        if (Context && alcMakeContextCurrent(Context)) {
            alcProcessContext(Context);
            if (ResumeDevice)
                reinterpret_cast<DevicePauseProc>(ResumeDevice)(Device);
            ContextActive = true;
        }
        return;
    }
    alcMakeContextCurrent(nullptr);
    if (Context)
        alcSuspendContext(Context);
    // Suspending a context does not silence this library's output; pausing
    // the device does.
    if (PauseDevice)
        reinterpret_cast<DevicePauseProc>(PauseDevice)(Device);
    ContextActive = false;
}

ISound* CAudioDriverOpenAL::createSound(IReadFile* file, const SContentKey& key) {
    if (!isOpened() || !getDecoderRegistry())
        return nullptr;
    ISoundDecoder* decoder = getDecoderRegistry()->createDecoder(file, SContentKey());
    if (!decoder)
        return nullptr;
    if (decoder->getFrameCount() == 0) {
        decoder->releaseRef();
        return nullptr;
    }

    ISound* sound = nullptr;
    // A sound exactly at the threshold is still decoded whole. A stream takes four pool buffers
    // for itself, a whole sound one that its clones share.
    if (decoder->getDecodedSize() > getStreamingThreshold()) {
        sound = new CSoundStreamOpenAL(this, decoder, StreamFramesPerBuffer, key);
    } else {
        auto* data = new CSoundData(decoder);
        if (data->hasSamples()) {
            auto* holder = new CSoundBufferOpenAL(this, data);
            sound = new CSoundOpenAL(this, holder, key);
            holder->releaseRef();
        }
        // Frees the decoded samples here, unless the holder kept a reference because its buffer
        // plays from them in place.
        data->releaseRef();
    }
    decoder->releaseRef();
    return sound;
}

core::stringc CAudioDriverOpenAL::getDescription() const {
    core::stringc text("OpenAL\r");
    text.append(" Device: ");
    if (Device)
        text.append(alcGetString(Device, ALC_DEVICE_SPECIFIER));
    text.append("\r");
    // Asked without a device, the same query returns a list of device names instead of a single
    // one, if the library can enumerate.
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
        text.append(" Available devices: ");
        appendDeviceList(text, alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
        text.append("\r");
    }
    return text;
}

// Refills only when there is no thread, so that the streams are advanced from one place. The
// result is false in both cases.
bool CAudioDriverOpenAL::onUpdateEvent(CEventSystemFlowUpdate* event) {
    if (!Threaded && event)
        updateStreams(event->elapsed);
    return false;
}

bool CAudioDriverOpenAL::renderSamples(f32* output, u32 frames) {
    if (!Loopback || !RenderSamples || !output)
        return false;
    reinterpret_cast<RenderSamplesProc>(RenderSamples)(Device, output, static_cast<ALCsizei>(frames));
    return true;
}

// --- Pools. ---

u32 CAudioDriverOpenAL::acquireSource() {
    CMutexLock lock(*SourceLock);
    if (FreeSources.empty())
        return 0;
    // Taken from the end, so no other entry moves and the source released last is reused first.
    // Its old settings are still on it, so the sound must set its own.
    const u32 source = FreeSources.getLast();
    FreeSources.erase(FreeSources.size() - 1);
    return source;
}

void CAudioDriverOpenAL::releaseSource(u32 source) {
    if (source == 0)
        return;
    CMutexLock lock(*SourceLock);
    FreeSources.push_back(source);
}

bool CAudioDriverOpenAL::acquireBuffers(u32 count, u32* out) {
    CMutexLock lock(*BufferLock);
    // Checked before any is taken: with 3 free and 4 wanted, nothing leaves the pool and out stays
    // untouched.
    if (FreeBuffers.size() < count)
        return false;
    for (u32 i = 0; i < count; ++i) {
        out[i] = FreeBuffers.getLast();
        FreeBuffers.erase(FreeBuffers.size() - 1);
    }
    return true;
}

void CAudioDriverOpenAL::releaseBuffers(u32 count, const u32* ids) {
    CMutexLock lock(*BufferLock);
    for (u32 i = 0; i < count; ++i) {
        // Zeros come from holders and streams that got no buffers when they were made.
        if (ids[i] != 0)
            FreeBuffers.push_back(ids[i]);
    }
}

u32 CAudioDriverOpenAL::getFreeSourceCount() const {
    CMutexLock lock(*SourceLock);
    return FreeSources.size();
}

u32 CAudioDriverOpenAL::getFreeBufferCount() const {
    CMutexLock lock(*BufferLock);
    return FreeBuffers.size();
}

// --- Streams. ---

void CAudioDriverOpenAL::registerStream(CSoundStreamOpenAL* stream) {
    // Only the pending lock is taken, so the caller may wait for the two lists to be merged but
    // not for a stream's refill.
    CMutexLock lock(*PendingLock);
    PendingStreams.push_back(stream);
}

void CAudioDriverOpenAL::unregisterStream(CSoundStreamOpenAL* stream) {
    {
        // The pending list is searched first because streams only move from pending to active: one
        // that has just left this list is found in the other below.
        CMutexLock lock(*PendingLock);
        removeFirst(PendingStreams, stream);
    }
    CMutexLock lock(*ActiveLock);
    removeFirst(ActiveStreams, stream);
}

void CAudioDriverOpenAL::updateStreams(u32 elapsedMs) {
    core::array<CSoundStreamOpenAL*> streams;
    {
        CMutexLock pending(*PendingLock);
        CMutexLock active(*ActiveLock);
        ActiveStreams.append(PendingStreams);
        PendingStreams.clear();
        streams = ActiveStreams;
    }
    // One stream at a time, so that the main thread waits for one update at
    // most; a stream unregistered meanwhile is skipped.
    for (CSoundStreamOpenAL* stream : streams) {
        CMutexLock active(*ActiveLock);
        // A stream destroyed since the copy was made has unregistered itself, so its pointer is
        // only compared here and not followed.
        if (ActiveStreams.linearSearch(stream) >= 0 && stream->isPlayingFlagSet())
            stream->update(elapsedMs);
    }
}

void CAudioDriverOpenAL::run() {
    // Named for debuggers and process monitors.
    pthread_setname_np(pthread_self(), StreamingThreadName);
    // The destructor clears the flag and then waits for this loop, which takes at most the current
    // pass and one sleep.
    while (Opened.load()) {
        updateStreams(StreamIntervalMs);
        sleepMs(StreamIntervalMs);
    }
}

IAudioDriver* createAudioDriverOpenAL(const SQENAudioParameters& parameters,
                                      IFileSystem* fileSystem,
                                      CSoundDecoderRegistry* decoders) {
    return CAudioDriverOpenAL::create(parameters, fileSystem, decoders);
}

} // namespace qen
