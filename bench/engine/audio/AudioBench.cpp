// Audio measurements.
//
// OggDecode: a ten-second stereo Ogg Vorbis file decoded whole through the
// engine's decoder (registry, callbacks over a memory file, readFrames in the
// streaming block size) against calling vorbisfile directly on the same bytes
// in memory, the limit. Both halves alternate in every iteration and must
// produce the same samples; reported: both medians and their ratio.
//
// StreamingThreadCpu: eight looping streams playing on the OpenAL driver's
// streaming thread over the library's real-time null output; reported: the
// thread's CPU time as a share of the wall time.
//
// PlayCueToFirstSample: the wall time from playCue to the first mixed
// non-silent sample on the loopback device, for a static cue and a streamed
// one (threaded driver: the stream starts on the thread's next pass, so a
// play waits up to one 30 ms period; the iterations start at random points
// of that period).

#include "audio/CContentProcessorSound.h"
#include "audio/CSoundCue.h"
#include "audio/CSoundDecoderRegistry.h"
#include "audio/CSoundManager.h"
#include "audio/ISound.h"
#include "audio/openal/CAudioDriverOpenAL.h"
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/io/CFileSystem.h"
#include "core/io/CMemoryFile.h"
#include "core/refptr.h"

#include "support/SoundFixtures.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <vorbis/vorbisfile.h>

using namespace qen;

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kRate = 44100;
constexpr u32 kSeconds = 10;
constexpr u32 kBlockFrames = CAudioDriverOpenAL::StreamFramesPerBuffer;
constexpr u32 kStreamPeriodUs = CAudioDriverOpenAL::StreamIntervalMs * 1000;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// There is no sound card: every OpenAL device here is the library's null
// output, as in the tests.
void useNullOutput() { setenv("ALSOFT_DRIVERS", "null", 0); }

const std::string& oggFile() {
    static const std::string bytes = test::makeOgg(2, kRate, kRate * kSeconds);
    return bytes;
}

IReadFile* memoryFile(const std::string& bytes, const wchar_t* name) {
    u8* data = new u8[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    return new CMemoryFile(data, static_cast<s64>(bytes.size()), core::stringw(name), true);
}

struct SDecoded {
    u64 frames = 0;
    u64 checksum = 0;
    bool operator==(const SDecoded& o) const { return frames == o.frames && checksum == o.checksum; }
};

void addChecksum(SDecoded& result, const s16* samples, u64 count) {
    for (u64 i = 0; i < count; ++i)
        result.checksum = result.checksum * 31 + static_cast<u16>(samples[i]);
}

SDecoded decodeOurs(CSoundDecoderRegistry& registry, std::vector<s16>& block) {
    SDecoded result;
    core::refptr<IReadFile> file(memoryFile(oggFile(), L"music.ogg"));
    core::refptr<ISoundDecoder> decoder(registry.createDecoder(file.get(), SContentKey()));
    if (!decoder)
        return result;
    while (const u32 frames = decoder->readFrames(block.data(), kBlockFrames)) {
        addChecksum(result, block.data(), static_cast<u64>(frames) * 2);
        result.frames += frames;
    }
    return result;
}

struct SMemorySource {
    const std::string* bytes;
    size_t position;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    auto* memory = static_cast<SMemorySource*>(source);
    const size_t left = memory->bytes->size() - memory->position;
    const size_t bytes = std::min(size * count, left);
    std::memcpy(out, memory->bytes->data() + memory->position, bytes);
    memory->position += bytes;
    return bytes;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* memory = static_cast<SMemorySource*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(memory->position)
                                                  : static_cast<ogg_int64_t>(memory->bytes->size());
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(memory->bytes->size()))
        return -1;
    memory->position = static_cast<size_t>(target);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<SMemorySource*>(source)->position); }

SDecoded decodeDirect(std::vector<s16>& block) {
    SDecoded result;
    SMemorySource source{&oggFile(), 0};
    const ov_callbacks callbacks = {&readMemory, &seekMemory, nullptr, &tellMemory};
    OggVorbis_File stream;
    if (ov_open_callbacks(&source, &stream, nullptr, 0, callbacks) != 0)
        return result;
    const int wanted = static_cast<int>(kBlockFrames * 4);
    for (;;) {
        int filled = 0;
        int section = 0;
        while (filled < wanted) {
            const long got =
                ov_read(&stream, reinterpret_cast<char*>(block.data()) + filled, wanted - filled, 0, 2, 1, &section);
            if (got <= 0)
                break;
            filled += static_cast<int>(got);
        }
        if (filled == 0)
            break;
        addChecksum(result, block.data(), static_cast<u64>(filled) / 2);
        result.frames += static_cast<u64>(filled) / 4;
    }
    ov_clear(&stream);
    return result;
}

// Milliseconds per whole decode.
constexpr bench::SPairCounters kAgainstVorbisfile{"ours_ms", "vorbisfile_ms", 1e3};

void OggDecode(benchmark::State& state) {
    CSoundDecoderRegistry registry;
    std::vector<s16> block(kBlockFrames * 2);
    bench::PairTimer timer;
    for (auto _ : state) {
        SDecoded ours;
        timer.run(
            state, [&] { return ours = decodeOurs(registry, block); }, [&] { return decodeDirect(block); });
        timer.check(state, ours.frames == static_cast<u64>(kRate) * kSeconds, "the decode came out short");
    }
    timer.report(state, kAgainstVorbisfile);
}
BENCHMARK(OggDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The CPU time of the named thread of this process so far, in seconds; 0
// when no such thread is found.
double threadCpuSeconds(const char* name) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    double cpu = 0;
    while (dirent* entry = readdir(tasks)) {
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(folder + "/comm");
        std::string taskName;
        if (!std::getline(comm, taskName) || taskName != name)
            continue;
        // The first field of schedstat is the time spent running, in ns.
        std::ifstream schedstat(folder + "/schedstat");
        unsigned long long runNs = 0;
        if (schedstat >> runNs)
            cpu = static_cast<double>(runNs) * 1e-9;
    }
    closedir(tasks);
    return cpu;
}

void StreamingThreadCpu(benchmark::State& state) {
    useNullOutput();
    const u32 streams = static_cast<u32>(state.range(0));
    SQENAudioParameters parameters;
    parameters.DriverType = SQENAudioParameters::EDT_OPENAL;
    parameters.Threaded = true;
    core::refptr<CSoundDecoderRegistry> registry(new CSoundDecoderRegistry());
    core::refptr<CAudioDriverOpenAL> driver(CAudioDriverOpenAL::create(parameters, nullptr, registry.get()));
    if (!driver) {
        qen::bench::failCase(state, "no OpenAL device");
        return;
    }
    driver->setStreamingThreshold(0);
    std::vector<core::refptr<ISound>> playing;
    for (u32 i = 0; i < streams; ++i) {
        core::refptr<IReadFile> file(memoryFile(oggFile(), L"music.ogg"));
        playing.emplace_back(driver->createSound(file.get(), SContentKey()));
        playing.back()->setLooping(true);
        playing.back()->play();
    }
    std::vector<double> shares;
    for (auto _ : state) {
        const double cpuBefore = threadCpuSeconds(CAudioDriverOpenAL::StreamingThreadName);
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = seconds(start, Clock::now());
        const double cpu = threadCpuSeconds(CAudioDriverOpenAL::StreamingThreadName) - cpuBefore;
        shares.push_back(cpu / wall);
        state.SetIterationTime(wall);
    }
    u32 stillPlaying = 0;
    for (const core::refptr<ISound>& sound : playing)
        stillPlaying += sound->getState() == ESS_PLAYING ? 1 : 0;
    if (stillPlaying != streams)
        qen::bench::failCase(state, "a stream stopped");
    state.counters["cpu_percent"] = bench::median(shares) * 100;
    state.counters["playing"] = stillPlaying;
}
BENCHMARK(StreamingThreadCpu)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The cue's sound comes from a content manager over a file on disk, as in
// the game: a streamed cue opens its file anew for every play.
void PlayCueToFirstSample(benchmark::State& state) {
    useNullOutput();
    const bool streamed = state.range(0) != 0;
    SQENAudioParameters parameters;
    parameters.DriverType = SQENAudioParameters::EDT_OPENAL;
    parameters.Threaded = streamed;
    core::refptr<CSoundDecoderRegistry> registry(new CSoundDecoderRegistry());
    core::refptr<CAudioDriverOpenAL> driver(
        CAudioDriverOpenAL::createLoopback(parameters, nullptr, registry.get(), kRate, 2));
    if (!driver) {
        qen::bench::failCase(state, "no loopback device");
        return;
    }
    driver->setStreamingThreshold(streamed ? 0 : 0xFFFFFFFFu);

    char folder[] = "/tmp/qen-audio-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        qen::bench::failCase(state, "no scratch folder");
        return;
    }
    const std::string path = std::string(folder) + "/cue.ogg";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string bytes = test::makeOgg(2, kRate, kRate);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    core::refptr<CFileSystem> files(new CFileSystem());
    core::refptr<CContentProcessorsManager> processors(
        new CContentProcessorsManager(nullptr, driver.get(), files.get(), nullptr));
    core::refptr<CContentProcessorSound> sounds(new CContentProcessorSound(driver.get()));
    processors->registerProcessor(sounds.get());
    core::refptr<CContentManager> contents(new CContentManager(nullptr, files.get(), processors.get()));
    core::refptr<CSoundManager> manager(new CSoundManager(driver.get()));
    core::refptr<CSoundCue> cue(new CSoundCue(contents.get(), core::stringw(path.c_str()), -1, 1));
    manager->registerCue(cue.get());

    constexpr u32 kRenderFrames = 64;
    std::vector<f32> out(kRenderFrames * 2);
    std::vector<double> latencies;
    u32 spread = 12345;
    for (auto _ : state) {
        if (streamed) {
            // Each iteration ends right after a pass of the streaming thread;
            // without a random pause every play would wait a whole period.
            state.PauseTiming();
            spread = spread * 1664525u + 1013904223u;
            std::this_thread::sleep_for(std::chrono::microseconds((spread >> 8) % (kStreamPeriodUs)));
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        CSoundCue* instance = manager->playCue(1);
        bool heard = false;
        // Rendering is instant on the loopback device: the loop waits for
        // the stream's start on the thread, up to a second of wall time.
        while (instance && !heard && seconds(start, Clock::now()) < 1.0) {
            driver->renderSamples(out.data(), kRenderFrames);
            heard = std::any_of(out.begin(), out.end(), [](f32 s) { return s != 0.f; });
        }
        const double latency = seconds(start, Clock::now());
        if (!heard) {
            qen::bench::failCase(state, "no sound was mixed");
            break;
        }
        latencies.push_back(latency);
        state.SetIterationTime(latency);
        manager->stopGroup(-1);
        manager->update(1);
    }
    state.counters["median_us"] = bench::median(latencies) * 1e6;
    state.counters["max_us"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()) * 1e6;
    contents->clearCache();
    std::remove(path.c_str());
    rmdir(folder);
}
BENCHMARK(PlayCueToFirstSample)->ArgName("streamed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
