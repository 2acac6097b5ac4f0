#pragma once

// The OpenAL driver in tests: on the library's null output (ALSOFT_DRIVERS is
// "null" under CTest) or on its loopback device, which mixes into memory on
// request, so tests hear exactly what was played, sample by sample.

#include "audio/CSoundDecoderRegistry.h"
#include "audio/ISound.h"
#include "audio/openal/CAudioDriverOpenAL.h"
#include "core/refptr.h"

#include "engine/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qen {
namespace test {

// The mixing rate of the loopback tests: the fixtures' rate, so that the
// mixer copies samples without resampling.
constexpr u32 LoopbackRate = 22050;

class OpenALTest : public testing::Test {
protected:
    void TearDown() override { Driver = nullptr; }

    // A loopback driver of one channel, not threaded unless asked.
    void openLoopback(bool threaded = false) {
        SQENAudioParameters parameters;
        parameters.DriverType = SQENAudioParameters::EDT_OPENAL;
        parameters.Threaded = threaded;
        Driver = core::refptr<CAudioDriverOpenAL>(
            CAudioDriverOpenAL::createLoopback(parameters, nullptr, Registry.get(), LoopbackRate, 1));
        ASSERT_TRUE(Driver);
    }

    // The sound of the bytes, one reference held by the result.
    core::refptr<ISound> sound(const std::string& bytes, const wchar_t* name = L"sound.wav") {
        core::refptr<IReadFile> file(memoryFile(bytes, name));
        return core::refptr<ISound>(Driver->createSound(file.get(), SContentKey()));
    }

    std::vector<f32> render(u32 frames) {
        std::vector<f32> out(frames);
        Driver->renderSamples(out.data(), frames);
        return out;
    }

    // Mixes `ms` milliseconds in steps of `stepMs`, running the stream update
    // after each step as the update event would; returns what was mixed.
    std::vector<f32> play(u32 ms, u32 stepMs = 10) {
        std::vector<f32> all;
        for (u32 done = 0; done < ms; done += stepMs) {
            const std::vector<f32> part = render(LoopbackRate * stepMs / 1000);
            all.insert(all.end(), part.begin(), part.end());
            Driver->updateStreams(stepMs);
        }
        return all;
    }

    core::refptr<CSoundDecoderRegistry> Registry{new CSoundDecoderRegistry()};
    core::refptr<CAudioDriverOpenAL> Driver;
};

// The mono 16-bit WAV of `frames` frames the fixtures make.
inline std::string monoWav(u32 frames, u32 rate = LoopbackRate) {
    SWavSpec spec;
    spec.frames = frames;
    spec.rate = rate;
    return makeWav(spec);
}

// What the loopback device gives for frame f of that file at gain 1.
inline f32 expectedSample(u32 frame) { return static_cast<f32>(sampleValue16(frame, 0)) / 32768.f; }

} // namespace test
} // namespace qen
