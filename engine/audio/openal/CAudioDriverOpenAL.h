#pragma once

#include "audio/CAudioDriver.h"
#include "core/containers/Array.h"
#include "core/threads/CMutex.h"
#include "core/threads/CThread.h"
#include "device/SQENDeviceParameters.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>

namespace qen {

class CSoundStreamOpenAL;

// The audio driver that makes sound, over OpenAL and ALC. It opens a device
// and a context, generates fixed pools of sources (64) and buffers (512)
// once and recycles them, decodes small sounds whole into one shared buffer
// and streams the larger ones through four buffers each. Streams are
// refilled every 30 ms on a low-priority thread of the driver's own when the
// audio parameters ask for `Threaded`, else on each update event.
//
// Threads and locks: the main thread makes and plays sounds; the streaming
// thread only updates the registered streams, under the active-streams lock,
// and never grabs or releases a reference. The two pool locks are leaves;
// the pending lock is taken before the active lock when both are held.
//
// Every sound holds a reference on its driver, so a sound kept past a
// driver change or past the device (a cache that outlives it) never reaches
// freed memory; the device announces a driver's removal first, and the
// sounds' owners drop them then.
class CAudioDriverOpenAL : public CAudioDriver, public CThread {
public:
    static constexpr u32 MaxSources = 64;
    static constexpr u32 MaxBuffers = 512;
    // Frames per buffer of a streamed sound (half a second at 44.1 kHz).
    static constexpr u32 StreamFramesPerBuffer = 22050;
    // The streaming thread's rhythm.
    static constexpr u32 StreamIntervalMs = 30;
    // The streaming thread's name as the system shows it.
    static constexpr const char* StreamingThreadName = "qen-streaming";

    // The driver on the system's output device, opened; null (logged) when
    // no device or context can be had.
    static CAudioDriverOpenAL*
    create(const SQENAudioParameters& parameters, IFileSystem* fileSystem, CSoundDecoderRegistry* decoders);
    // The driver on a loopback device that mixes into memory only when
    // renderSamples asks, at the given rate, as interleaved 32-bit floats of
    // one or two channels: for tests and offline rendering. Null (logged)
    // when the library has no loopback device or refuses the format.
    static CAudioDriverOpenAL* createLoopback(const SQENAudioParameters& parameters,
                                              IFileSystem* fileSystem,
                                              CSoundDecoderRegistry* decoders,
                                              u32 sampleRate,
                                              u32 channels);
    ~CAudioDriverOpenAL() override;

    void setActive(bool active) override;
    bool isActive() const override { return ContextActive; }
    ISound* createSound(IReadFile* file, const SContentKey& key) override;
    core::stringc getDescription() const override;
    bool onUpdateEvent(CEventSystemFlowUpdate* event) override;

    // Mixes the next `frames` frames of a loopback driver into `output`
    // (channels floats per frame); false on a driver of a real device.
    bool renderSamples(f32* output, u32 frames);

    bool isOpened() const { return Opened.load(); }
    // The extension entry point that lets a buffer play from memory in
    // place; null when the library lacks it.
    void* getBufferDataStatic() const { return BufferDataStatic; }
    bool isThreaded() const { return Threaded; }

    // --- Pools, used by the sounds. ---

    // A free source, or 0 when none is left.
    u32 acquireSource();
    // Returns a source to the pool; 0 is ignored.
    void releaseSource(u32 source);
    // `count` free buffers into `out`, or none (false) when fewer are free.
    bool acquireBuffers(u32 count, u32* out);
    // Returns the non-zero ids to the pool.
    void releaseBuffers(u32 count, const u32* ids);
    u32 getFreeSourceCount() const;
    u32 getFreeBufferCount() const;

    // --- Streams. ---

    // A stream that started playing joins the updates from the next one on.
    void registerStream(CSoundStreamOpenAL* stream);
    // Removes the stream from the updates; waits for an update running on it.
    void unregisterStream(CSoundStreamOpenAL* stream);
    // One refill pass over the playing streams.
    void updateStreams(u32 elapsedMs);
    // Held around each stream's update and its state changes.
    CMutex& getActiveLock() const { return *ActiveLock; }

    CAudioDriverOpenAL(const CAudioDriverOpenAL&) = delete;
    CAudioDriverOpenAL& operator=(const CAudioDriverOpenAL&) = delete;

protected:
    // The streaming thread's loop.
    void run() override;

private:
    CAudioDriverOpenAL(const SQENAudioParameters& parameters, IFileSystem* fileSystem, CSoundDecoderRegistry* decoders);

    bool openSystemDevice();
    bool openLoopbackDevice(u32 sampleRate, u32 channels);
    // From a device: the context, the pools and the thread.
    bool finishOpening(const ALCint* contextAttributes);
    static CAudioDriverOpenAL* keepIfOpened(CAudioDriverOpenAL* driver);

    // Also the streaming thread's keep-running flag.
    std::atomic<bool> Opened{false};
    bool ContextActive = false;
    bool Threaded;
    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
    bool Loopback = false;

    CMutex* SourceLock;
    core::array<u32> FreeSources;
    core::array<u32> AllSources;
    CMutex* BufferLock;
    core::array<u32> FreeBuffers;
    core::array<u32> AllBuffers;
    core::array<CSoundStreamOpenAL*> ActiveStreams;
    core::array<CSoundStreamOpenAL*> PendingStreams;
    CMutex* PendingLock;
    CMutex* ActiveLock;

    // Extension entry points; null when the library lacks them.
    void* BufferDataStatic = nullptr;
    void* MixerOutputRate = nullptr;
    void* RenderSamples = nullptr;
    void* PauseDevice = nullptr;
    void* ResumeDevice = nullptr;
};

// The OpenAL driver for the device, or null (logged) when it cannot open.
IAudioDriver* createAudioDriverOpenAL(const SQENAudioParameters& parameters,
                                      IFileSystem* fileSystem,
                                      CSoundDecoderRegistry* decoders);

} // namespace qen
