// The video subcommand: every content/video/*.story.xml becomes a Theora
// clip (assets/<Output>) and, when it has an Sfx, its Vorbis soundtrack
// (assets/sounds/<Sound>), which the sound pack plays behind the cue named by
// the clip's path.

#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/AudioSynth.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/VideoStory.h"

#include <algorithm>
#include <thread>

namespace qen {
namespace assetgen {

namespace {

// The soundtrack's Vorbis quality on libvorbis's 0 to 1, as the music has
// it, and the threads that draw a clip's frames (the two clips are made at
// once on a machine that builds the rest of the game too).
constexpr float SoundtrackQuality = 0.3f;
constexpr unsigned DrawThreads = 4;

// Frame 0 and one frame a second after it, as <clip name>_<second>.png.
bool writeStills(const std::string& folder, const CArtLibrary& art, const SStory& story) {
    const std::string name = stripSuffix(baseName(story.Output), ".ogv");
    for (int index = 0; index < story.frameCount(); index += story.FramesPerSecond) {
        SImage image;
        std::string png;
        if (!renderStoryFrame(story, art, index, image) || !encodePng(image, png) ||
            !writeFile(folder + "/" + name + "_" + std::to_string(index / story.FramesPerSecond) + ".png", png))
            return false;
    }
    return true;
}

bool writeClip(const SGenContext& context, const CArtLibrary& art, const SStory& story, const std::string& source) {
    std::string bytes, error;
    if (!encodeStoryClip(story, art, DrawThreads, bytes, error)) {
        reportError(source + ": " + error);
        return false;
    }
    return writeFile(context.assets(story.Output), bytes);
}

bool writeSoundtrack(const SGenContext& context, const SStory& story, const std::string& source) {
    if (!story.HasSoundtrack)
        return true;
    std::vector<float> samples;
    std::string bytes, error;
    if (!renderSfx(story.Soundtrack, story.Sound, samples, error)) {
        reportError(source + ": " + error);
        return false;
    }
    if (!encodeVorbis(samples, SoundtrackQuality, story.Sound, bytes)) {
        reportError(source + ": the Vorbis encoder refused the soundtrack");
        return false;
    }
    return writeFile(context.assets("sounds/" + story.Sound), bytes);
}

} // namespace

bool runVideo(const SGenContext& context, const std::string& previewFolder) {
    const CArtLibrary* art = sharedArtLibrary(context);
    if (!art)
        return false;
    const std::vector<std::string> paths = listFiles(context.content("video"), ".story.xml");
    std::vector<SStory> stories(paths.size());
    bool ok = true;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string text, error;
        if (!readFile(paths[i], text) || !parseStory(text, art, stories[i], error)) {
            reportError(paths[i] + ": " + (error.empty() ? "cannot read" : error));
            ok = false;
        }
    }
    if (!ok)
        return false;
    // Each clip on its own thread: the art is only read, and each clip's
    // bytes depend on its story alone, so the output stays the same.
    std::vector<char> written(paths.size(), 0);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < paths.size(); ++i)
        workers.emplace_back([&, i] {
            written[i] =
                writeClip(context, *art, stories[i], paths[i]) && writeSoundtrack(context, stories[i], paths[i]);
        });
    for (std::thread& worker : workers)
        worker.join();
    if (!previewFolder.empty())
        for (const SStory& story : stories)
            ok = writeStills(previewFolder, *art, story) && ok;
    return ok && std::all_of(written.begin(), written.end(), [](char done) { return done != 0; });
}

} // namespace assetgen
} // namespace qen
