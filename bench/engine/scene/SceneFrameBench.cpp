// One frame of the scene manager over a scene of sprite-sized render items:
// collecting them from the tree, sorting them by depth and texture and
// drawing them through the null driver's quad batch, against the limit for
// that work: a std::sort of the same items (copied from a ready array) and
// one driver call per run of equal textures, with no tree, no quads and no
// material comparisons.
//
// The items use 8 textures over 32 depths, placed by a fixed pseudo-random
// sequence, as a busy game scene would. Both sides must make the same number
// of draw calls with the same number of triangles; a case whose counts differ
// fails. Reported per item (ns), with the ratio ours / limit;
// run with --benchmark_repetitions to read medians.
//
// A second case draws one still frame of the same scene both ways the
// manager can: ours as render() does, reusing last frame's order because the
// collected list did not change, against the same collection, heap sort and
// drawing done every frame, as the manager did before it kept the order.

#include "BenchSupport.h"
#include "core/refptr.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "video/CQuadBatch2D.h"
#include "video/CVideoDriverNull.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr u32 kTextureCount = 8;
constexpr u32 kDepthCount = 32;
constexpr u32 kQuadsPerDraw = 1023;

// Textures are compared, never touched: distinct addresses stand for them.
IVideoTexture* fakeTexture(u32 index) {
    static char slots[kTextureCount];
    return reinterpret_cast<IVideoTexture*>(&slots[index]);
}

// A sprite as the content nodes keep one: its material and its quad.
class BenchSprite : public BaseNode {
public:
    BenchSprite(BaseNode* parent, IVideoTexture* texture, f32 z) : BaseNode(SContentKey(), parent) {
        Material.materialType = EMT_SPRITE_COLOR_MODULATE;
        Material.textureLayers[0].texture = texture;
        Quad.material = &Material;
        setPosition(core::vector3df(0.f, 0.f, z));
    }
    void collectRenderItems(RenderList& list) override {
        if (!isVisible())
            return;
        updateDirty();
        list.push_back({this, Material.textureLayers[0].texture, getAbsoluteTransform()[14]});
    }
    void render(IVideoDriver* driver) override { driver->getQuadBatch()->addQuadVertices(&Quad); }

    SVideoMaterial Material;
    SQuadBatchEntry Quad;
};

// The null driver, counting the draws it is asked for.
class CountingDriver : public CVideoDriverNull {
public:
    CountingDriver() : CVideoDriverNull(nullptr, core::size2du(1024, 768), 32) {}
    bool setRenderMode2D() override { return true; }
    void drawVertexPrimitiveList(const void* vertices,
                                 u32 vertexCount,
                                 const void* indices,
                                 u32 primitiveCount,
                                 VertexType vertexType,
                                 IndexWidth indexWidth,
                                 PrimitiveType primitiveType) override {
        ++Draws;
        Primitives += primitiveCount;
        CVideoDriverNull::drawVertexPrimitiveList(
            vertices, vertexCount, indices, primitiveCount, vertexType, indexWidth, primitiveType);
    }
    void reset() {
        Draws = 0;
        Primitives = 0;
    }
    u64 Draws = 0;
    u64 Primitives = 0;
};

struct SFrameData {
    explicit SFrameData(u32 count) {
        driver = core::refptr<CountingDriver>(new CountingDriver());
        manager = core::refptr<SceneManager>(new SceneManager());
        manager->setDepthSorting(true);
        auto* scene = new SceneNode(SContentKey(), manager.get());
        scene->releaseRef();
        u32 seed = 2463534242u;
        for (u32 i = 0; i < count; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            IVideoTexture* texture = fakeTexture(seed % kTextureCount);
            const f32 z = static_cast<f32>((seed >> 8) % kDepthCount);
            auto* sprite = new BenchSprite(scene, texture, z);
            sprite->releaseRef();
            source.push_back({sprite, texture, z});
        }
        vertices.resize(static_cast<size_t>(kQuadsPerDraw) * 4);
        indices.resize(static_cast<size_t>(kQuadsPerDraw) * 6);
        // Brings every transform up to date once, as the first frame would.
        manager->render(driver.get());
    }

    // The limit: sort a copy of the items, one draw per run of equal
    // textures (at most a batch's worth each).
    void limitFrame() {
        work = source;
        std::sort(work.begin(), work.end(), [](const SRenderListEntry& a, const SRenderListEntry& b) {
            return a.z < b.z || (a.z == b.z && a.texture < b.texture);
        });
        size_t runStart = 0;
        for (size_t i = 1; i <= work.size(); ++i) {
            const bool runEnds =
                i == work.size() || work[i].texture != work[runStart].texture || i - runStart == kQuadsPerDraw;
            if (!runEnds)
                continue;
            const u32 quads = static_cast<u32>(i - runStart);
            driver->drawVertexPrimitiveList(vertices.data(),
                                            quads * 4,
                                            indices.data(),
                                            quads * 2,
                                            VertexType::Vertex2D,
                                            IndexWidth::Bits16,
                                            PrimitiveType::Triangles);
            runStart = i;
        }
    }

    // A frame as render() draws it, but sorting the collected list anew.
    void sortingFrame() {
        items.set_used(0);
        for (BaseNode* child : manager->getChildren())
            child->collectRenderItems(items);
        sortRenderList(items);
        CQuadBatch2D* batch = driver->getQuadBatch();
        batch->flushNow();
        batch->begin();
        for (const SRenderListEntry& item : items)
            item.node->render(driver.get());
        batch->flush();
    }

    core::refptr<CountingDriver> driver;
    core::refptr<SceneManager> manager;
    RenderList items;
    std::vector<SRenderListEntry> source;
    std::vector<SRenderListEntry> work;
    std::vector<SVertex2D> vertices;
    std::vector<u16> indices;
};

// What a frame asked the driver to draw; the two sides must agree.
struct SDrawCount {
    u64 Draws = 0;
    u64 Primitives = 0;

    bool operator==(const SDrawCount& other) const { return Draws == other.Draws && Primitives == other.Primitives; }
};

template <typename Frame>
SDrawCount countDraws(SFrameData& data, Frame& frame) {
    data.driver->reset();
    frame();
    return {data.driver->Draws, data.driver->Primitives};
}

// The manager's own frame against another way of drawing the same scene.
template <typename Theirs>
void compareWithManagerFrame(benchmark::State& state,
                             SFrameData& data,
                             Theirs&& theirs,
                             const qen::bench::SPairCounters& counters,
                             double itemsPerIteration) {
    auto ours = [&] { data.manager->render(data.driver.get()); };
    SDrawCount oursCount;
    // Thread time: on a shared machine wall time charges one side for the
    // other processes that preempt it.
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return oursCount = countDraws(data, ours); }, [&] { return countDraws(data, theirs); });
    timer.report(state, counters, itemsPerIteration);
    state.counters["draws"] = static_cast<double>(oursCount.Draws);
}

void SceneFrame(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    SFrameData data(count);
    compareWithManagerFrame(
        state, data, [&] { data.limitFrame(); }, qen::bench::SPairCounters{"ours_ns", "limit_ns", 1e9}, count);
}

void StillFrameOrderReuse(benchmark::State& state) {
    SFrameData data(static_cast<u32>(state.range(0)));
    compareWithManagerFrame(
        state, data, [&] { data.sortingFrame(); }, qen::bench::SPairCounters{"reuse_us", "sorting_us", 1e6}, 1);
}

} // namespace

BENCHMARK(StillFrameOrderReuse)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SceneFrame)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
