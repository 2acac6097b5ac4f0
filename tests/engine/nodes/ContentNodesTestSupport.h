#pragma once

// What the content node tests share: a scene open in a scene manager, the
// names a property set or table holds, atlas frames over memory textures,
// and emitters bound to a particle array of their own.

#include "content/CContentManager.h"
#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyContainer.h"
#include "core/refptr.h"
#include "nodes/BaseEmitter.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"
#include "support/AtlasFrames.h"

#include <string>
#include <vector>

namespace qen {
namespace test {

// A scene opened in a scene manager of its own (with the template
// collection, when given), so that nodes added to it have their scene, its
// scheduler and the manager.
struct SOpenScene {
    explicit SOpenScene(TemplateCollectionNode* templates = nullptr)
        : manager(new SceneManager()), scene(new SceneNode()) {
        if (templates)
            manager->setTemplateCollection(templates);
        manager->setScene(scene.get());
    }
    ~SOpenScene() { manager->setScene(nullptr); }
    SOpenScene(const SOpenScene&) = delete;
    SOpenScene& operator=(const SOpenScene&) = delete;

    CScheduler* scheduler() const { return scene->getScheduler(); }
    RenderList collect() const {
        RenderList list;
        scene->collectRenderItems(list);
        return list;
    }

    core::refptr<SceneManager> manager;
    core::refptr<SceneNode> scene;
};

// The names of a property set's entries, in order.
inline std::vector<std::string> entryNames(const CProperties& properties) {
    std::vector<std::string> names;
    for (u32 i = 0; i < properties.getCount(); ++i)
        names.push_back(properties.getName(i).c_str());
    return names;
}

// The names of an object's property table rows, in order.
inline std::vector<std::string> rowNames(const PropertyContainer& object) {
    std::vector<std::string> names;
    for (const SPropertyDescriptor& row : object.getPropertyTable())
        names.push_back(row.name.c_str());
    return names;
}

// A frame of width x height texels covering the UV rectangle of a memory
// texture of its own, cached in the manager under `name` when one is given.
inline core::refptr<AtlasTextureResource> makeAtlasFrame(CContentManager* manager,
                                                         const wchar_t* name,
                                                         u32 width,
                                                         u32 height,
                                                         const core::rectf& uv = core::rectf(0.f, 0.f, 1.f, 1.f)) {
    return makeFrame(manager, name, makeImageTexture(width, height).get(), uv);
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
