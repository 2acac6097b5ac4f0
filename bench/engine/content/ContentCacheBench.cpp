// A cache hit of the content manager against the obvious standard form: a
// hash map from the path to a shared_ptr, handing out a copy of the pointer.
// Both sides hold the same contents under the same paths and are asked in
// the same shuffled order in one run.
//
// Each case times our half and the standard half in every iteration and
// reports both median times per request and their ratio (ours / std) as
// counters; both halves answer the sum of the text sizes they were handed
// (or of the ids they found), which must agree. Besides the whole request,
// two cases time its parts alone: interning the path into a content key
// (against looking the path up in a hash map of the same ids), and the cache
// lookup with a ready key.

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/SContentKey.h"

#include "tests/engine/content/ContentFixtures.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;
using qen::core::stringw;

namespace {

constexpr u32 kRandomSeed = 20240613;
constexpr u32 kContentCount = 500;
constexpr u32 kSharedType = ECT_SCENE_NODE;
constexpr u32 kPrototypeType = ECT_PARTICLE_EMITTER;

// Where relative requests come from: a scene file naming its neighbours as
// "../<folder>/<file>", as scene files name sub-scenes and textures.
const wchar_t* const kReferringFile = L"content/scenes/Main.qscn";
const std::wstring kRoot = L"content/";

// The standard side's content: the same payload as the fake content.
struct StdContent {
    std::string text;
};

using StdCache = std::unordered_map<std::wstring, std::shared_ptr<StdContent>>;

// Paths of the shape games use: a handful of folders, a level folder, file
// names that share long prefixes, so names compare deep into the string.
std::vector<std::wstring> makeRelativeNames() {
    static const wchar_t* const folders[] = {L"scenes/level", L"ui/menu", L"particles/fx", L"fonts/set"};
    static const wchar_t* const stems[] = {L"Button", L"Background", L"Emitter", L"Label", L"Panel"};
    std::vector<std::wstring> names;
    names.reserve(kContentCount);
    for (u32 i = 0; i < kContentCount; ++i) {
        names.push_back(std::wstring(folders[i % 4]) + std::to_wstring(i % 23) + L"/" + stems[i % 5] +
                        std::to_wstring(i) + L".qscn");
    }
    return names;
}

// A content manager over an in-memory file system with a shared and a
// prototype type, every content loaded once; and the standard cache of the
// same texts. The query lists hold the same paths in one shuffled order.
struct Data {
    test::CMemoryFileSystem* files = new test::CMemoryFileSystem();
    CContentProcessorsManager* processors = new CContentProcessorsManager(nullptr, nullptr, files, nullptr);
    CContentManager* manager = new CContentManager(nullptr, files, processors);

    StdCache stdShared;
    StdCache stdPrototypes;

    std::vector<stringw> ourPaths;
    std::vector<stringw> ourRelativePaths;
    std::vector<SContentKey> ourKeys;
    std::vector<std::wstring> stdPaths;
    // The name id our keys got for each path, as the standard side would
    // keep it: the stand-in for interning a known path.
    std::unordered_map<std::wstring, s32> stdNameIds;

    Data() {
        addProcessor(kSharedType, ECF_SHARED);
        addProcessor(kPrototypeType, 0);
        const std::vector<std::wstring> names = makeRelativeNames();
        for (const std::wstring& name : names) {
            const std::wstring path = kRoot + name;
            const std::string text = "content of " + std::string(name.begin(), name.end());
            files->files[path] = text;
            stdShared.emplace(path, std::make_shared<StdContent>(StdContent{text}));
            stdPrototypes.emplace(path, std::make_shared<StdContent>(StdContent{text}));
            load(kSharedType, path);
            load(kPrototypeType, path);
        }

        std::vector<std::wstring> shuffled = names;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(kRandomSeed));
        for (const std::wstring& name : shuffled) {
            stdPaths.push_back(kRoot + name);
            ourPaths.emplace_back(stdPaths.back().c_str());
            ourRelativePaths.emplace_back((L"../" + name).c_str());
            ourKeys.emplace_back(manager, ourPaths.back());
            stdNameIds.emplace(stdPaths.back(), ourKeys.back().nameId);
        }
        manager->pushFolder(kReferringFile);
    }

    ~Data() {
        manager->releaseRef();
        processors->releaseRef();
        files->releaseRef();
    }

    void addProcessor(u32 type, u32 flags) {
        auto* processor = new test::CTextProcessor(type, flags);
        processors->registerProcessor(processor);
        processor->releaseRef();
    }

    void load(u32 type, const std::wstring& path) {
        IContent* content = manager->getContent(type, stringw(path.c_str()), false);
        if (content)
            content->releaseRef();
    }
};

Data& data() {
    static Data d;
    return d;
}

// Our request for every path, the result released again; the sum of text
// sizes keeps the work observable.
template <typename Paths>
size_t requestAll(CContentManager* manager, u32 type, const Paths& paths, bool relative) {
    size_t sum = 0;
    for (const stringw& path : paths) {
        IContent* content = manager->getContent(type, path, relative);
        if (!content)
            continue;
        sum += static_cast<test::CTextContent*>(content)->Text.size();
        content->releaseRef();
    }
    return sum;
}

size_t stdShareAll(const StdCache& cache, const std::vector<std::wstring>& paths) {
    size_t sum = 0;
    for (const std::wstring& path : paths) {
        const auto found = cache.find(path);
        std::shared_ptr<StdContent> content = found->second;
        sum += content->text.size();
    }
    return sum;
}

size_t stdCloneAll(const StdCache& cache, const std::vector<std::wstring>& paths) {
    size_t sum = 0;
    for (const std::wstring& path : paths) {
        const auto found = cache.find(path);
        std::shared_ptr<StdContent> content = std::make_shared<StdContent>(*found->second);
        sum += content->text.size();
    }
    return sum;
}

// A shared content by its full path: the cached instance with a reference.
void CacheSharedHit(benchmark::State& state) {
    Data& d = data();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] { return requestAll(d.manager, kSharedType, d.ourPaths, false); },
            [&] { return stdShareAll(d.stdShared, d.stdPaths); });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kContentCount);
}

// The same, asked relative to the file on the folder stack, as a processor
// asks for what a file refers to. The standard side still looks up the full
// path, so the difference to the case above is our path resolution.
void CacheSharedHitRelative(benchmark::State& state) {
    Data& d = data();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] { return requestAll(d.manager, kSharedType, d.ourRelativePaths, true); },
            [&] { return stdShareAll(d.stdShared, d.stdPaths); });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kContentCount);
}

// A prototype by its full path: each request gets a new copy of the cached
// one, on both sides.
void CacheCloneHit(benchmark::State& state) {
    Data& d = data();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] { return requestAll(d.manager, kPrototypeType, d.ourPaths, false); },
            [&] { return stdCloneAll(d.stdPrototypes, d.stdPaths); });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kContentCount);
}

// Part of a request alone: turning the path into a content key, which
// interns the name in the wide-name registry, against finding the same id in
// a hash map by the path.
void CacheKeyFromPath(benchmark::State& state) {
    Data& d = data();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                s64 sum = 0;
                for (const stringw& path : d.ourPaths)
                    sum += SContentKey(d.manager, path).nameId;
                return sum;
            },
            [&] {
                s64 sum = 0;
                for (const std::wstring& path : d.stdPaths)
                    sum += d.stdNameIds.find(path)->second;
                return sum;
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kContentCount);
}

// The other part alone: the cache lookup by a ready key, with the reference
// taken and given back as a request would.
void CacheFindByKey(benchmark::State& state) {
    Data& d = data();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                size_t sum = 0;
                for (const SContentKey& key : d.ourKeys) {
                    IContent* content = d.manager->findCached(kSharedType, key);
                    if (!content)
                        continue;
                    content->grab();
                    sum += static_cast<test::CTextContent*>(content)->Text.size();
                    content->releaseRef();
                }
                return sum;
            },
            [&] { return stdShareAll(d.stdShared, d.stdPaths); });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kContentCount);
}

} // namespace

BENCHMARK(CacheSharedHit)->UseManualTime();
BENCHMARK(CacheSharedHitRelative)->UseManualTime();
BENCHMARK(CacheCloneHit)->UseManualTime();
BENCHMARK(CacheKeyFromPath)->UseManualTime();
BENCHMARK(CacheFindByKey)->UseManualTime();
