// The video subcommand: every content/video/*.story.xml becomes a Theora
// clip (assets/<Output>) and, when it has an Sfx, its Vorbis soundtrack
// (assets/sounds/<Sound>), which the sound pack plays behind the cue named by
// the clip's path.

#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/AudioSynth.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/TheoraEncoder.h"
#include "tools/assetgen/VideoStory.h"

#include <algorithm>
#include <thread>

namespace qen {
namespace assetgen {

namespace {

// libtheora's quality on its 0 to 63 scale, and the soundtrack's Vorbis
// quality on libvorbis's 0 to 1, as the music has it.
constexpr int ClipQuality = 40;
constexpr float SoundtrackQuality = 0.3f;

// Draws a clip's frames a batch at a time on a few threads while the
// encoder, which needs them in order, takes them one by one. Each frame
// depends on its index alone, so the threads change nothing in the bytes.
class CFrameBatches {
public:
    CFrameBatches(const SStory& story, const CArtLibrary& art) : Story(story), Art(art) {}

    bool take(int index, SImage& image) {
        if (index < First || index >= First + static_cast<int>(Frames.size()))
            drawBatchFrom(index);
        const size_t slot = static_cast<size_t>(index - First);
        if (!Drawn[slot])
            return false;
        std::swap(image, Frames[slot]);
        return true;
    }

private:
    static constexpr int BatchFrames = 16;
    static constexpr unsigned MaxThreads = 4;

    void drawBatchFrom(int first) {
        First = first;
        const int count = std::min(BatchFrames, Story.frameCount() - first);
        Frames.assign(static_cast<size_t>(std::max(count, 0)), SImage());
        Drawn.assign(Frames.size(), 0);
        const unsigned threads = std::max(1u, std::min(MaxThreads, std::thread::hardware_concurrency()));
        std::vector<std::thread> workers;
        for (unsigned worker = 0; worker < threads; ++worker)
            workers.emplace_back([this, worker, threads, count] {
                for (int i = static_cast<int>(worker); i < count; i += static_cast<int>(threads))
                    Drawn[size_t(i)] = renderStoryFrame(Story, Art, First + i, Frames[size_t(i)]);
            });
        for (std::thread& worker : workers)
            worker.join();
    }

    const SStory& Story;
    const CArtLibrary& Art;
    int First = 0;
    std::vector<SImage> Frames;
    std::vector<char> Drawn;
};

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
    STheoraSettings settings;
    settings.Width = story.Width;
    settings.Height = story.Height;
    settings.FramesPerSecond = story.FramesPerSecond;
    settings.Quality = ClipQuality;
    std::string bytes, error;
    CFrameBatches frames(story, art);
    const auto draw = [&](int index, SImage& image) { return frames.take(index, image); };
    if (!encodeTheora(settings, story.frameCount(), draw, story.Output, bytes, error)) {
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
    const CArtLibrary* art = sharedArt(context);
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
