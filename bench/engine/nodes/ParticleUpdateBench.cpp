// One tick of many particle systems of 500 particles each: ageing, motion,
// a blend through three colours, scale, and the quad of every particle
// written into the system's mesh buffer, against the limit for that work: a
// plain structure-of-arrays loop over the same particles doing the same
// arithmetic in the same order and writing the same vertices, with no node,
// no emitter and no records.
//
// Both sides start from the same particles (born by the systems' emitters,
// then copied into the arrays) and must write bit-identical vertices on
// every tick; a case where they differ stops with an error. No particle
// dies during a run, so every tick does the full work. Reported per
// particle (ns), with the ratio ours / limit, for 25, 100 and 400 systems
// (cost per particle should stay flat); run with --benchmark_repetitions to
// read medians.

#include "BenchSupport.h"
#include "content/CContentManager.h"
#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/refptr.h"
#include "engine/nodes/NodesBenchSupport.h"
#include "nodes/ContentNodeServices.h"
#include "nodes/ParticleSystemNode.h"
#include "nodes/PointEmitter.h"
#include "video/CMeshBuffer2D.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr u32 kParticlesPerSystem = ParticleSystemNode::kParticleCapacity;
constexpr u32 kTickMs = 16;
constexpr f32 kChannelScale = 0.003921569f;

// The particles of every system as separate arrays, and their vertices.
struct SParticleArrays {
    std::vector<f32> x, y, velocityX, velocityY, accelerationX, accelerationY;
    std::vector<f32> angle, angularVelocity, angularAcceleration, scale, scaleRate;
    std::vector<f32> red, green, blue, alpha;
    std::vector<u32> age, lifetime;
    std::vector<SVertex2D> vertices;

    void append(const SParticle& p) {
        x.push_back(p.x);
        y.push_back(p.y);
        velocityX.push_back(p.velocityX);
        velocityY.push_back(p.velocityY);
        accelerationX.push_back(p.accelerationX);
        accelerationY.push_back(p.accelerationY);
        angle.push_back(p.angle);
        angularVelocity.push_back(p.angularVelocity);
        angularAcceleration.push_back(p.angularAcceleration);
        scale.push_back(p.scale);
        scaleRate.push_back(p.scaleRate);
        red.push_back(p.red);
        green.push_back(p.green);
        blue.push_back(p.blue);
        alpha.push_back(p.alpha);
        age.push_back(p.age);
        lifetime.push_back(p.lifetime);
    }
};

inline u32 channelByte(f32 channel) { return static_cast<u8>(static_cast<s32>(channel * 255.f)); }

inline f32 mixChannel(u32 a, u32 b, f32 s, f32 t) {
    return static_cast<f32>(static_cast<u8>(static_cast<s32>(a * s + b * t))) * kChannelScale;
}

struct SParticleWorld {
    explicit SParticleWorld(u32 systems) {
        registerContentNodeServices();
        CEngineServices::instance()->getRandomGenerator()->seed(2024);
        contents = core::refptr<CContentManager>(new CContentManager(nullptr, nullptr, nullptr));
        texture = core::refptr<bench::SizeOnlyTexture>(new bench::SizeOnlyTexture(core::size2du(64, 32)));
        image =
            core::refptr<ImageTextureResource>(new ImageTextureResource(SContentKey(), L"bench.png", texture.get()));
        frame = core::refptr<AtlasTextureResource>(new AtlasTextureResource(
            SContentKey(), image.get(), core::rectf(0.f, 0.f, 0.5f, 1.f), core::vector2df(), core::vector2df()));

        core::refptr<PointEmitter> emitter(new PointEmitter(SContentKey(contents.get(), L"")));
        emitter->setName("Bench");
        emitter->setPPSRange(core::vector2df(1e6f, 1e6f));
        // Long enough that nobody dies while the benchmark runs.
        emitter->setLifeTimeRange(core::vector2df(1e9f, 2e9f));
        emitter->RadiusRange = core::vector2df(0.f, 50.f);
        emitter->VelocityXRange = core::vector2df(-40.f, 40.f);
        emitter->VelocityYRange = core::vector2df(-80.f, -20.f);
        emitter->AccelerationYRange = core::vector2df(5.f, 15.f);
        emitter->AngleRange = core::vector2df(-180.f, 180.f);
        emitter->AngVelocityRange = core::vector2df(-90.f, 90.f);
        emitter->ScaleRange = core::vector2df(1.f, 2.f);
        core::array<core::color> colors;
        colors.push_back(core::color(0xFFFF8000u));
        colors.push_back(core::color(0xC0FFFF00u));
        colors.push_back(core::color(0x00FF0000u));
        emitter->setColors(colors);
        contents->addToCache(SContentKey(contents.get(), L"Bench"), emitter.get());
        palette = colors;

        for (u32 i = 0; i < systems; ++i) {
            core::refptr<ParticleSystemNode> node(new ParticleSystemNode(SContentKey(contents.get(), L"")));
            node->setAtlasTexture(frame.get());
            node->setEmitterName(L"Bench");
            node->getEmitter()->emit(1);
            // Builds the mesh buffer once, as the first tick would.
            node->updateParticles(0);
            nodes.push_back(node);
        }
        for (const core::refptr<ParticleSystemNode>& node : nodes) {
            SParticleArrays arrays;
            for (const SParticle& p : node->getParticles())
                arrays.append(p);
            const CMeshBuffer2D* mesh = node->getMeshBuffer();
            const auto* vertices = static_cast<const SVertex2D*>(mesh->getVertices());
            arrays.vertices.assign(vertices, vertices + mesh->getVertexCount());
            limit.push_back(std::move(arrays));
        }
    }

    void oursTick() {
        for (const core::refptr<ParticleSystemNode>& node : nodes)
            node->updateParticles(kTickMs);
    }

    // The same tick over the arrays: what the node does per particle, minus
    // the node.
    void limitTick() {
        const f32 dt = static_cast<f32>(kTickMs) * 0.001f;
        const f32 frameWidth = 64.f * 0.5f, frameHeight = 32.f;
        const u32 colorCount = palette.size();
        const f32 stretches = static_cast<f32>(colorCount - 1);
        const f32 stretch = 1.f / stretches;
        for (SParticleArrays& a : limit) {
            const size_t count = a.x.size();
            SVertex2D* vertex = a.vertices.data();
            for (size_t i = 0; i < count; ++i, vertex += 4) {
                // Nobody dies in the benchmark; the test is the node's.
                if (kTickMs >= a.lifetime[i] - a.age[i])
                    continue;
                a.age[i] += kTickMs;
                a.velocityX[i] += a.accelerationX[i] * dt;
                a.velocityY[i] += a.accelerationY[i] * dt;
                a.x[i] += a.velocityX[i] * dt;
                a.y[i] += a.velocityY[i] * dt;
                a.angularVelocity[i] += a.angularAcceleration[i] * dt;
                a.angle[i] += a.angularVelocity[i] * dt;

                const f32 lifePart = static_cast<f32>(a.age[i]) / static_cast<f32>(a.lifetime[i]);
                const f32 k = std::floor(lifePart / stretch);
                if (k < stretches) {
                    const u32 index = static_cast<u32>(k);
                    const f32 t = (lifePart - k * stretch) * stretches;
                    const f32 s = 1.f - t;
                    const core::color from = palette[index], to = palette[index + 1];
                    a.red[i] = mixChannel(from.getRed(), to.getRed(), s, t);
                    a.green[i] = mixChannel(from.getGreen(), to.getGreen(), s, t);
                    a.blue[i] = mixChannel(from.getBlue(), to.getBlue(), s, t);
                    a.alpha[i] = mixChannel(from.getAlpha(), to.getAlpha(), s, t);
                }
                a.scale[i] += a.scaleRate[i] * dt;

                const f32 half = a.scale[i] * 0.5f;
                const f32 halfWidth = half * frameWidth, halfHeight = half * frameHeight;
                const u32 turn = degrees::wrapTruncated(a.angle[i]);
                const f32 cosK = degrees::cosine(turn), sinK = degrees::sine(turn);
                const f32 wx = halfWidth * cosK, wy = halfWidth * sinK;
                const f32 hx = halfHeight * sinK, hy = halfHeight * cosK;
                const core::color color((255u * channelByte(a.alpha[i])) / 255u,
                                        (255u * channelByte(a.red[i])) / 255u,
                                        (255u * channelByte(a.green[i])) / 255u,
                                        (255u * channelByte(a.blue[i])) / 255u);
                const f32 px = a.x[i], py = a.y[i];
                vertex[0].x = px - wx + hx;
                vertex[0].y = py - wy - hy;
                vertex[1].x = px + wx + hx;
                vertex[1].y = py + wy - hy;
                vertex[2].x = px + wx - hx;
                vertex[2].y = py + wy + hy;
                vertex[3].x = px - wx - hx;
                vertex[3].y = py - wy + hy;
                vertex[0].color = vertex[1].color = vertex[2].color = vertex[3].color = color;
            }
        }
    }

    // True when both sides hold the same vertices, bit for bit.
    bool sameVertices() const {
        for (size_t s = 0; s < nodes.size(); ++s) {
            const CMeshBuffer2D* mesh = nodes[s]->getMeshBuffer();
            if (mesh->getVertexCount() != limit[s].vertices.size() ||
                std::memcmp(mesh->getVertices(), limit[s].vertices.data(), mesh->getVertexCount() * sizeof(SVertex2D)))
                return false;
        }
        return true;
    }

    core::refptr<CContentManager> contents;
    core::refptr<bench::SizeOnlyTexture> texture;
    core::refptr<ImageTextureResource> image;
    core::refptr<AtlasTextureResource> frame;
    core::array<core::color> palette;
    std::vector<core::refptr<ParticleSystemNode>> nodes;
    std::vector<SParticleArrays> limit;
};

void ParticleSystemsTick(benchmark::State& state) {
    const u32 systems = static_cast<u32>(state.range(0));
    SParticleWorld world(systems);
    if (!world.sameVertices()) {
        qen::bench::failCase(state, "the two sides started apart");
        return;
    }
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        timer.run(
            state, [&] { world.oursTick(); }, [&] { world.limitTick(); });
        timer.check(state, world.sameVertices(), "the two sides wrote different vertices");
    }
    timer.report(state, qen::bench::SPairCounters{"ours_ns", "limit_ns", 1e9}, systems * kParticlesPerSystem);
    state.counters["particles"] = static_cast<double>(systems * kParticlesPerSystem);
}

} // namespace

BENCHMARK(ParticleSystemsTick)->Arg(25)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);
