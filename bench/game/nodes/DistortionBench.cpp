// Drawing 1,000 distorted sprites of a 10 x 10 grid per frame through the
// null driver, their corners moving every frame as an animated scene moves
// them, so that each draw solves its map and places its 100 vertices again:
// the sprite's draw (the solve, the grid, the batch flush and the draw call)
// against the limit of the work, a plain loop that builds the same vertices
// by interpolating the four corners. Both sides must arrive at the same
// positions (summed); reported per sprite.

#include "BenchSupport.h"

#include "core/refptr.h"
#include "device/SQENDeviceParameters.h"
#include "engine/nodes/NodesBenchSupport.h"
#include "game/nodes/GDistortionSpriteNode.h"
#include "video/CVideoDriverNull.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr u32 kSpriteCount = 1000;
constexpr u32 kGridSide = 10;
constexpr u32 kCornerSwing = 20;
constexpr f32 kSide = 100.f;
// The sums of both sides agree to this part of their size: the sprite
// solves its map in doubles where the loop interpolates directly.
constexpr double kSumTolerance = 1e-6;

struct SCorners {
    core::vector2df upperLeft;
    core::vector2df upperRight;
    core::vector2df lowerRight;
    core::vector2df lowerLeft;
};

// Sprite i's corners in frame f: each corner swings along one edge.
SCorners cornersOf(u32 sprite, u32 frame) {
    const f32 swing = static_cast<f32>((sprite + frame) % kCornerSwing);
    return {{swing, 0.f}, {kSide, swing}, {kSide - swing, kSide}, {0.f, kSide - swing}};
}

struct SScene {
    SScene() {
        SQENVideoParameters parameters;
        driver = core::refptr<CVideoDriverNull>(createVideoDriverNull(parameters, nullptr));
        for (u32 i = 0; i < kSpriteCount; ++i) {
            core::refptr<GDistortionSpriteNode> sprite(new GDistortionSpriteNode());
            sprite->setAtlasTexture(frame.get());
            sprite->setGridSize(core::vector2df(kGridSide, kGridSide));
            sprite->updateDirty();
            sprites.push_back(sprite);
        }
    }

    core::refptr<IVideoTexture> texture{new bench::SizeOnlyTexture(core::size2du(64, 64))};
    core::refptr<ImageTextureResource> image{new ImageTextureResource(SContentKey(), L"grid.png", texture.get())};
    core::refptr<AtlasTextureResource> frame{new AtlasTextureResource(
        SContentKey(), image.get(), core::rectf(0.f, 0.f, 1.f, 1.f), core::vector2df(), core::vector2df())};
    core::refptr<CVideoDriverNull> driver;
    std::vector<core::refptr<GDistortionSpriteNode>> sprites;
};

// Ours: every sprite takes its corners and draws.
double drawSprites(SScene& scene, u32 frame) {
    double sum = 0.0;
    for (u32 i = 0; i < kSpriteCount; ++i) {
        GDistortionSpriteNode& sprite = *scene.sprites[i];
        const SCorners corners = cornersOf(i, frame);
        sprite.setUpperLeftPoint(corners.upperLeft);
        sprite.setUpperRightPoint(corners.upperRight);
        sprite.setLowerRightPoint(corners.lowerRight);
        sprite.setLowerLeftPoint(corners.lowerLeft);
        sprite.render(scene.driver.get());
        for (const SVertex2D& vertex : sprite.getVertices())
            sum += static_cast<double>(vertex.x) + static_cast<double>(vertex.y);
    }
    return sum;
}

// The limit: the same grid by bilinear interpolation of the corners, into
// one vertex array per sprite.
double buildPlainly(std::vector<SVertex2D>& vertices, u32 frame) {
    double sum = 0.0;
    const f32 step = 1.f / static_cast<f32>(kGridSide - 1);
    for (u32 i = 0; i < kSpriteCount; ++i) {
        const SCorners c = cornersOf(i, frame);
        for (u32 row = 0; row < kGridSide; ++row) {
            const f32 v = static_cast<f32>(row) * step;
            for (u32 column = 0; column < kGridSide; ++column) {
                const f32 u = static_cast<f32>(column) * step;
                SVertex2D& vertex = vertices[row * kGridSide + column];
                vertex.x = (1.f - u) * (1.f - v) * c.upperLeft.x + u * (1.f - v) * c.upperRight.x +
                           u * v * c.lowerRight.x + (1.f - u) * v * c.lowerLeft.x;
                vertex.y = (1.f - u) * (1.f - v) * c.upperLeft.y + u * (1.f - v) * c.upperRight.y +
                           u * v * c.lowerRight.y + (1.f - u) * v * c.lowerLeft.y;
                vertex.u = u;
                vertex.v = v;
            }
        }
        for (const SVertex2D& vertex : vertices)
            sum += static_cast<double>(vertex.x) + static_cast<double>(vertex.y);
    }
    return sum;
}

void BM_DrawDistortedSprites10x10(benchmark::State& state) {
    SScene scene;
    std::vector<SVertex2D> vertices(kGridSide * kGridSide);
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    u32 frame = 0;
    for (auto _ : state) {
        double ours = 0.0;
        double limit = 0.0;
        timer.run(
            state, [&] { ours = drawSprites(scene, frame); }, [&] { limit = buildPlainly(vertices, frame); });
        timer.check(state, std::fabs(ours - limit) <= kSumTolerance * std::fabs(limit), "the vertices differ");
        ++frame;
    }
    timer.report(state, bench::SPairCounters{"ours_us", "limit_us", 1e6}, kSpriteCount);
}
BENCHMARK(BM_DrawDistortedSprites10x10)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
