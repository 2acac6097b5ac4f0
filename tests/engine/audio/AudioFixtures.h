#pragma once

// Sound fixtures of the audio tests, over the generated sound files of
// support/SoundFixtures.h and the memory files of the content fixtures: a
// file system of such files with real XML readers, and a scripted sound for
// the cue and manager tests.

#include "audio/ISound.h"
#include "core/io/CMemoryFile.h"
#include "core/xml/CXMLReader.h"

#include "engine/content/ContentFixtures.h"
#include "support/SoundFixtures.h"

#include <cstring>
#include <string>
#include <vector>

namespace qen {
namespace test {

// Memory files with real XML readers, and existence answered from the map.
class CAudioMemoryFileSystem : public CMemoryFileSystem {
public:
    bool fileExists(const core::stringw& path, bool) const override { return files.count(wide(path)) != 0; }
    IXMLReader* createXMLReader(IReadFile* file) override { return file ? new CXMLReader(file) : nullptr; }
};

// A sound whose play results and end the test decides; records volumes.
class CScriptedSound : public ISound {
public:
    explicit CScriptedSound(const std::string& soundName, std::vector<std::string>* sharedJournal = nullptr)
        : ISound(SContentKey()), name(soundName), journal(sharedJournal) {}

    CScriptedSound* clone() override {
        auto* copy = new CScriptedSound(name, journal);
        copy->playResult = playResult;
        copy->setVolume(volume);
        copy->setLooping(looping);
        if (clones)
            clones->push_back(copy);
        return copy;
    }
    s32 getState() const override { return state; }
    f32 getPlayPosition() const override { return position; }
    bool play() override {
        note("play " + name);
        if (!playResult)
            return false;
        state = ESS_PLAYING;
        return true;
    }
    void stop() override {
        note("stop " + name);
        state = ESS_STOPPED;
    }
    void setPaused(bool paused) override {
        if (state != ESS_STOPPED)
            state = paused ? ESS_PAUSED : ESS_PLAYING;
    }
    f32 getVolume() const override { return volume; }
    void setVolume(f32 v) override { volume = v; }
    bool isLooping() const override { return looping; }
    void setLooping(bool l) override { looping = l; }

    void note(const std::string& what) {
        if (journal)
            journal->push_back(what);
    }

    std::string name;
    std::vector<std::string>* journal;
    // Every clone made, so the test can end an instance's sound.
    std::vector<CScriptedSound*>* clones = nullptr;
    bool playResult = true;
    s32 state = ESS_STOPPED;
    f32 volume = 1.f;
    bool looping = false;
    f32 position = 0.f;
};

} // namespace test
} // namespace qen
