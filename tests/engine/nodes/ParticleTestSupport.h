#pragma once

// What the particle tests share: an atlas texture value that names its
// texture by path (as the engine's own does), atlas frames over memory
// textures, and emitters bound to a particle array of their own.

#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CPropertyDataFactory.h"
#include "core/properties/IPropertyData.h"
#include "core/refptr.h"
#include "device/CContentManager.h"
#include "nodes/BaseEmitter.h"
#include "support/MemoryVideoDriver.h"
#include "video/AtlasTextureResource.h"
#include "video/CSoftwareImage.h"
#include "video/ImageTextureResource.h"

namespace qen {
namespace test {

// An "atlasTexture" value holding just its path: enough to carry a
// texture through property sets and files.
class CPathAtlasTextureValue : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_ATLAS_TEXTURE, L"atlasTexture", L"CPathAtlasTextureValue")

    IPropertyData* clone() const override {
        auto* copy = new CPathAtlasTextureValue();
        copy->Path = Path;
        return copy;
    }
    core::stringw toStringW() const override { return Path; }
    core::stringc toString() const override { return core::stringc(Path.c_str()); }
    void fromStringW(const core::stringw& text) override { Path = text; }
    void fromString(const core::stringc& text) override { Path = core::stringw(text.c_str()); }
    bool equals(const IPropertyData* other) const override {
        const auto* typed = propertyCast<CPathAtlasTextureValue>(other);
        return typed && typed->Path == Path;
    }
    bool interpolate(const IPropertyData*, IPropertyData*, f32) const override { return false; }

    static IPropertyData* create(CContentManager*) { return new CPathAtlasTextureValue(); }

    // Registers the class unless a value class of that name is there.
    static void registerOnce() {
        CPropertyDataFactory* factory = CEngineServices::instance()->getPropertyDataFactory();
        if (!factory->isRegistered(L"atlasTexture"))
            factory->registerType(L"atlasTexture", &create);
    }

    core::stringw Path;
};

// An atlas frame of `width` x `height` texels covering the given UV
// rectangle of a memory texture, cached in `manager` under `name` when a
// manager is given.
inline core::refptr<AtlasTextureResource> makeAtlasFrame(CContentManager* manager,
                                                         const wchar_t* name,
                                                         u32 width,
                                                         u32 height,
                                                         const core::rectf& uv = core::rectf(0.f, 0.f, 1.f, 1.f)) {
    core::refptr<CSoftwareImage> image(
        new CSoftwareImage(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(width, height)));
    core::refptr<CMemoryTexture> texture(new CMemoryTexture(image.get(), false));
    core::refptr<ImageTextureResource> imageTexture(
        new ImageTextureResource(SContentKey(manager, name), name, texture.get()));
    core::refptr<AtlasTextureResource> frame(
        new AtlasTextureResource(SContentKey(manager, name), imageTexture.get(), uv, {}, {}));
    if (manager)
        manager->addToCache(frame.get());
    return frame;
}

// The engine's random generator, seeded.
inline CRandomGenerator& seededRandom(u32 seed) {
    CRandomGenerator& random = *CEngineServices::instance()->getRandomGenerator();
    random.seed(seed);
    return random;
}

// An emitter of kind T bound to a particle array of its own.
template <class T>
struct SBoundEmitter {
    explicit SBoundEmitter(u32 capacity = 500) : emitter(new T()) {
        particles.setCapacity(capacity);
        emitter->Particles = &particles;
    }
    ~SBoundEmitter() { emitter->Particles = nullptr; }

    ParticleArray particles;
    core::refptr<T> emitter;
};

} // namespace test
} // namespace qen
