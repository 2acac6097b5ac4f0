// Sound pack files and the sounds they name, loaded through the content
// manager over memory files with the two sound processors, on the OpenAL
// driver's loopback device (mixed in memory, no output, no thread): the
// cues' attributes and streaming rules, sound paths resolved against the
// pack's folder, static sounds and streams of any bytes, and sound property
// values naming the same files. Every cue of a pack that loads is
// registered, played, mixed for a moment, updated and stopped.
//
// The input holds several files: the text up to the first line "=== <name>"
// is "sounds/Pack.xml", and each such line starts the file of that name.

#include "FuzzSupport.h"

#include "audio/CContentProcessorSound.h"
#include "audio/CContentProcessorSoundPack.h"
#include "audio/CPropertyDataSound.h"
#include "audio/CSoundCue.h"
#include "audio/CSoundDecoderRegistry.h"
#include "audio/CSoundManager.h"
#include "audio/CSoundPack.h"
#include "audio/openal/CAudioDriverOpenAL.h"
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/ContentTypes.h"
#include "core/xml/CXMLReader.h"

#include "engine/content/MemoryFileSystem.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace qen;

namespace {

const wchar_t* const PackName = L"sounds/Pack.xml";
// The loopback mix: one channel at a rate the sounds of the seeds share.
constexpr u32 MixRate = 22050;
constexpr u32 MixChannels = 1;
// How long each cue plays before it is stopped, in steps of the mix.
constexpr u32 StepMs = 10;
constexpr u32 Steps = 3;

// Memory files with the engine's XML reader, and existence from the map.
class CSoundFiles : public test::CMemoryFileSystem {
public:
    bool fileExists(const core::stringw& path, bool) const override { return files.count(test::wide(path)) != 0; }
    IXMLReader* createXMLReader(IReadFile* file) override { return file ? new CXMLReader(file) : nullptr; }
};

// The process's driver, made once: opening the loopback device is slow.
CSoundDecoderRegistry* Decoders = nullptr;
CAudioDriverOpenAL* Driver = nullptr;

void mixFor(u32 steps) {
    std::vector<f32> mixed(MixRate * StepMs / 1000 * MixChannels);
    for (u32 i = 0; i < steps; ++i) {
        Driver->renderSamples(mixed.data(), MixRate * StepMs / 1000);
        Driver->updateStreams(StepMs);
    }
}

void playEveryCue(const CSoundPack& pack) {
    const core::refptr<CSoundManager> sounds(new CSoundManager(Driver));
    pack.registerCues(sounds.get());
    for (u32 i = 0; i < pack.getCueCount(); ++i) {
        const u32 cueId = pack.getCue(i)->getCueId();
        sounds->playCue(cueId);
        mixFor(Steps);
        sounds->update(StepMs * Steps);
        sounds->stopCue(cueId);
    }
    sounds->update(StepMs);
}

// A sound value naming each file: one that loads a sound names it again.
void readSoundValues(CContentManager& manager, const CSoundFiles& files) {
    for (const auto& file : files.files) {
        CPropertyDataSound value(&manager);
        value.fromStringW(core::stringw(file.first.c_str()));
        if (!value.getSound())
            continue;
        fuzz::require(!value.toStringW().empty(), "a loaded sound value names its sound");
        const core::refptr<IPropertyData> copy(value.clone());
        fuzz::require(copy->toStringW() == value.toStringW(), "a copied sound value names the same sound");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Decoders = new CSoundDecoderRegistry();
    SQENAudioParameters parameters;
    parameters.DriverType = SQENAudioParameters::EDT_OPENAL;
    parameters.Threaded = false;
    Driver = CAudioDriverOpenAL::createLoopback(parameters, nullptr, Decoders, MixRate, MixChannels);
    fuzz::require(Driver != nullptr, "the loopback device opens");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<CSoundFiles> files(new CSoundFiles());
    for (auto& file : fuzz::splitFiles(std::string(reinterpret_cast<const char*>(data), size), PackName))
        files->files[file.first] = std::move(file.second);
    const core::refptr<CContentProcessorsManager> processors(
        new CContentProcessorsManager(nullptr, Driver, files.get(), nullptr));
    const core::refptr<CContentProcessorSound> sounds(new CContentProcessorSound(Driver));
    const core::refptr<CContentProcessorSoundPack> packs(new CContentProcessorSoundPack(files.get()));
    processors->registerProcessor(sounds.get());
    processors->registerProcessor(packs.get());
    const core::refptr<CContentManager> manager(new CContentManager(nullptr, files.get(), processors.get()));

    const core::refptr<CSoundPack> pack(
        dynamic_cast<CSoundPack*>(manager->getContent(ECT_SOUND_PACK, PackName, false)));
    if (pack)
        playEveryCue(*pack);
    readSoundValues(*manager, *files);
    // The cache holds what was loaded until the manager goes.
    manager->clearCache();
    return 0;
}
