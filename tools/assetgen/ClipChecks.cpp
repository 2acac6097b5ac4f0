/*
 * Compares finished video clips with the stories they were made from, by running them through the
 * engine's own Theora stream. checkClips parses the stories one after another, checkClip opens the
 * clip a story names, and readClipFacts plays it to the end to learn its size, rate, colour layout
 * and frame count. Findings are added as text to one shared list instead of stopping the run, so a
 * single pass reports them for all clips.
 */
#include "tools/assetgen/ClipChecks.h"

#include "tools/assetgen/VideoStory.h"

#include "core/io/IFileSystem.h"
#include "core/io/IReadFile.h"
#include "core/refptr.h"
#include "game/nodes/GTheoraVideoStream.h"
#include "game/nodes/GYCbCrConversion.h"

#include <cmath>

namespace qen {
namespace assetgen {

namespace {

// Widens byte by byte without decoding UTF-8. The step through unsigned char keeps a byte such as
// 0xE9 at 233 where a signed char would turn it negative.
core::stringw widePath(const std::string& text) {
    core::stringw out;
    for (char c : text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

// The picture the video scene shows its clips at.
constexpr unsigned GameClipWidth = 320;
constexpr unsigned GameClipHeight = 240;

// A clip that is missing or does not open ends the check, as there are no facts to compare; the
// other faults are gathered side by side.
void checkClip(const SStory& story, IFileSystem& files, std::vector<std::string>& faults) {
    const std::string& path = story.Output;
    if (story.Width != int(GameClipWidth) || story.Height != int(GameClipHeight))
        faults.push_back(path + ": its story draws " + std::to_string(story.Width) + "x" +
                         std::to_string(story.Height) + "; the game's clips are " + std::to_string(GameClipWidth) +
                         "x" + std::to_string(GameClipHeight));
    core::refptr<IReadFile> file(files.openRead(widePath(path)));
    if (!file) {
        faults.push_back(path + ": missing (its story names it)");
        return;
    }
    SClipFacts facts;
    if (!readClipFacts(file.get(), facts)) {
        faults.push_back(path + ": the engine's Theora reader does not open it");
        return;
    }
    if (facts.Width != unsigned(story.Width) || facts.Height != unsigned(story.Height))
        faults.push_back(path + ": the picture is " + std::to_string(facts.Width) + "x" + std::to_string(facts.Height) +
                         ", its story draws " + std::to_string(story.Width) + "x" + std::to_string(story.Height));
    // The rate is a float, so it is compared with a small tolerance rather than for equality.
    if (std::fabs(facts.FramesPerSecond - float(story.FramesPerSecond)) > 1e-3f)
        faults.push_back(path + ": plays at " + std::to_string(facts.FramesPerSecond) + " frames a second, not " +
                         std::to_string(story.FramesPerSecond));
    if (!facts.Chroma420)
        faults.push_back(path + ": its colour is not 4:2:0");
    if (facts.Frames != unsigned(story.frameCount()))
        faults.push_back(path + ": the engine decodes " + std::to_string(facts.Frames) + " of its " +
                         std::to_string(story.frameCount()) + " frames (the file is cut short or damaged)");
}

} // namespace

// Starts from fresh facts, so nothing remains from an earlier clip. True means that the stream
// opened, not that frames were decoded.
bool readClipFacts(IReadFile* file, SClipFacts& facts) {
    facts = SClipFacts();
    GTheoraVideoStream stream;
    if (!file || !stream.open(file) || !stream.isReady())
        return false;
    facts.Opened = true;
    facts.Width = stream.getFrameSize().Width;
    facts.Height = stream.getFrameSize().Height;
    facts.FramesPerSecond = stream.getFramesPerSecond();
    // Without a positive rate no step can be computed, so the frame count stays as it was set at
    // the start.
    if (facts.FramesPerSecond <= 0)
        return true;
    // One step a frame decodes each frame once, none skipped.
    const s32 step = static_cast<s32>(std::floor(1000.f / facts.FramesPerSecond));
    // At 30 frames a second the step is 33.3 cut to 33 milliseconds, so it never spans more than
    // one frame. Rates above 1000 would give 0 and never reach the end, hence the minimum of 1.
    while (!stream.hasEnded()) {
        stream.advance(step > 0 ? step : 1);
        // The planes are looked at once, when the first frame has been decoded. A shift of 1 in
        // both directions means colour at half width and half height, which is 4:2:0.
        if (facts.Frames == 0 && stream.getDecodedFrameCount() > 0) {
            const SYCbCrPlanes planes = stream.getFramePlanes();
            facts.Chroma420 = planes.isConsistent() && planes.chromaShiftX == 1 && planes.chromaShiftY == 1;
        }
        facts.Frames = stream.getDecodedFrameCount();
    }
    return true;
}

// A story that cannot be read or parsed becomes a fault itself, and the loop goes on with the
// next.
void checkClips(const SGenContext& context, IFileSystem& files, std::vector<std::string>& faults) {
    for (const std::string& source : listFiles(context.content("video"), ".story.xml")) {
        std::string text, error;
        SStory story;
        if (!readFile(source, text) || !parseStory(text, nullptr, story, error)) {
            faults.push_back(source + ": " + (error.empty() ? "cannot read" : error));
            continue;
        }
        checkClip(story, files, faults);
    }
}

} // namespace assetgen
} // namespace qen
