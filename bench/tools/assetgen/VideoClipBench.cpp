// Making the intro clip of the game's own content: its frames drawn sixteen
// at a time on four threads, the next sixteen while the encoder takes the
// current ones in order, against every frame drawn on the encoder's thread. Both halves must write the same
// bytes; the time is wall time, which is what the data build waits for.

#include "BenchSupport.h"

#include "tools/assetgen/AgCommon.h"
#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/VideoStory.h"

#include <string>

using namespace qen;
using namespace qen::assetgen;

namespace {

struct SIntro {
    CArtLibrary Art;
    SStory Story;
    bool Ready = false;
};

const SIntro& intro() {
    static SIntro loaded;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string text, error;
        loaded.Ready = loaded.Art.loadFolder(std::string(QEN_CONTENT_DIR) + "/art") &&
                       readFile(std::string(QEN_CONTENT_DIR) + "/video/Intro.story.xml", text) &&
                       parseStory(text, &loaded.Art, loaded.Story, error);
    }
    return loaded;
}

std::string encoded(const SIntro& clip, unsigned threads) {
    std::string bytes, error;
    return encodeStoryClip(clip.Story, clip.Art, threads, bytes, error) ? bytes : std::string();
}

void BM_IntroClipDrawnOnFourThreads(benchmark::State& state) {
    const SIntro& clip = intro();
    if (!clip.Ready) {
        bench::failCase(state, "the intro story or its art did not load");
        return;
    }
    bench::PairTimer timer;
    for (auto _ : state)
        timer.run(
            state, [&] { return encoded(clip, 4); }, [&] { return encoded(clip, 1); });
    timer.report(state, {"threads_ms", "one_thread_ms", 1e3});
}
BENCHMARK(BM_IntroClipDrawnOnFourThreads)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
