#include "nodes/ParticleSystemNode.h"

#include "nodes/BaseEmitter.h"
#include "video/CMeshBuffer2D.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"

#include <cmath>

// The per-tick work of a particle system: ageing, motion, colours and scale
// of every live particle, then its quad. Kept apart because it is the hot
// path: plain loops over the particle records, no calls per particle.

namespace qen {

namespace {

constexpr f32 kSecondsPerMillisecond = 0.001f;
// 1/255, rounded up so that a channel scaled into 0 to 1 and back by 255
// truncates to the channel it came from.
constexpr f32 kChannelScale = 0.003921569f;
constexpr f32 kChannelMax = 255.f;

// A particle channel as a vertex byte: truncated, modulo 256.
inline u32 channelByte(f32 channel) { return static_cast<u8>(static_cast<s32>(channel * kChannelMax)); }

// The particle's colour at `age` along the list: blended between the two
// colours whose stretch of its life it is in. Past the last stretch
// (which rounding alone can reach) the colour stays.
void blendColors(SParticle& p, const core::color* colors, u32 count) {
    const f32 lifePart = static_cast<f32>(p.age) / static_cast<f32>(p.lifetime);
    const f32 stretches = static_cast<f32>(count - 1);
    const f32 stretch = 1.f / stretches;
    const f32 k = std::floor(lifePart / stretch);
    if (!(k < stretches))
        return;
    const u32 index = static_cast<u32>(k);
    const f32 t = (lifePart - k * stretch) * stretches;
    const f32 s = 1.f - t;
    const core::color from = colors[index], to = colors[index + 1];
    auto mix = [s, t](u32 a, u32 b) {
        return static_cast<f32>(static_cast<u8>(static_cast<s32>(a * s + b * t))) * kChannelScale;
    };
    p.red = mix(from.getRed(), to.getRed());
    p.green = mix(from.getGreen(), to.getGreen());
    p.blue = mix(from.getBlue(), to.getBlue());
    p.alpha = mix(from.getAlpha(), to.getAlpha());
}

} // namespace

bool ParticleSystemNode::updateParticles(u32 elapsedMs) {
    IVideoTexture* texture = getUsableTexture();
    if (Particles.empty() || !texture)
        return false;
    if (Emitter)
        bindEmissionPoint();
    advanceParticles(elapsedMs);
    prepareMeshBuffer();
    if (!Particles.empty())
        buildQuads(*texture, *getTextureInEffect());
    return true;
}

void ParticleSystemNode::advanceParticles(u32 elapsedMs) {
    const f32 dt = static_cast<f32>(elapsedMs) * kSecondsPerMillisecond;
    const f32 elapsed = static_cast<f32>(elapsedMs);
    const u32 colorCount = Colors.size();
    const core::color* colors = Colors.const_pointer();
    SParticle* particles = Particles.pointer();
    u32 count = Particles.size();
    for (u32 i = 0; i < count;) {
        SParticle& p = particles[i];
        // The life left is above 0 for every live particle, so this also
        // keeps the age from wrapping.
        if (elapsedMs >= p.lifetime - p.age) {
            // The last particle takes the slot and is looked at next.
            p = particles[--count];
            continue;
        }
        p.age += elapsedMs;
        p.velocityX += p.accelerationX * dt;
        p.velocityY += p.accelerationY * dt;
        p.x += p.velocityX * dt;
        p.y += p.velocityY * dt;
        p.angularVelocity += p.angularAcceleration * dt;
        p.angle += p.angularVelocity * dt;
        if (colorCount < 2) {
            p.red += p.redRate * dt;
            p.green += p.greenRate * dt;
            p.blue += p.blueRate * dt;
            p.alpha += p.alphaRate * dt;
        } else {
            blendColors(p, colors, colorCount);
        }
        if (p.growTimeLeft > 0.f && p.growTimeTotal > 0.f) {
            p.scale = (1.f - p.growTimeLeft / p.growTimeTotal) * p.birthScale;
            p.growTimeLeft -= elapsed;
            if (!(p.growTimeLeft > 0.f))
                p.scale = p.birthScale;
        } else {
            p.scale += p.scaleRate * dt;
        }
        ++i;
    }
    Particles.set_used(count);
}

void ParticleSystemNode::buildQuads(const IVideoTexture& texture, const AtlasTextureResource& frame) {
    const core::rectf& uv = frame.getUVRect();
    const core::size2du& size = texture.getSize();
    const f32 frameWidth = static_cast<f32>(size.Width) * (uv.x2 - uv.x1);
    const f32 frameHeight = static_cast<f32>(size.Height) * (uv.y2 - uv.y1);
    const core::color tint = getAbsoluteColor();
    const u32 tintAlpha = tint.getAlpha(), tintRed = tint.getRed(), tintGreen = tint.getGreen(),
              tintBlue = tint.getBlue();

    const SParticle* particles = Particles.const_pointer();
    const u32 count = Particles.size();
    SVertex2D* vertex = MeshBuffer->getVertexArray().pointer();
    for (u32 i = 0; i < count; ++i, vertex += 4) {
        const SParticle& p = particles[i];
        const f32 half = p.scale * 0.5f;
        const f32 halfWidth = half * frameWidth, halfHeight = half * frameHeight;
        const u32 k = degrees::wrapTruncated(p.angle);
        const f32 cosK = degrees::cosine(k), sinK = degrees::sine(k);
        // Corner (cx, cy) turned: (cx cos - cy sin, cx sin + cy cos).
        const f32 wx = halfWidth * cosK, wy = halfWidth * sinK;
        const f32 hx = halfHeight * sinK, hy = halfHeight * cosK;
        const core::color color((tintAlpha * channelByte(p.alpha)) / 255u,
                                (tintRed * channelByte(p.red)) / 255u,
                                (tintGreen * channelByte(p.green)) / 255u,
                                (tintBlue * channelByte(p.blue)) / 255u);
        vertex[0].x = p.x - wx + hx;
        vertex[0].y = p.y - wy - hy;
        vertex[1].x = p.x + wx + hx;
        vertex[1].y = p.y + wy - hy;
        vertex[2].x = p.x + wx - hx;
        vertex[2].y = p.y + wy + hy;
        vertex[3].x = p.x - wx - hx;
        vertex[3].y = p.y - wy + hy;
        vertex[0].color = vertex[1].color = vertex[2].color = vertex[3].color = color;
    }
}

} // namespace qen
