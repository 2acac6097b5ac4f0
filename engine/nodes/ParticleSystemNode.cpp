/*
 * Binds a private emitter to the node's particle array and draws the particles as one mesh.
 * setEmitterName and copyValuesFrom release the old emitter, then bindEmitter gives the new one
 * the address of Particles, the emission point and its texture. Ticks start lazily:
 * collectRenderItems hands the scene's scheduler to the node and emitter when they have none, and
 * also runs any pending pre-generation. Of the two frames, the node's own wins over the emitter's,
 * and both setters refresh coordinates and material.
 */
#include "nodes/ParticleSystemNode.h"

#include "content/CContentManager.h"
#include "core/properties/CProperties.h"
#include "core/properties/IPropertyData.h"
#include "core/threads/CScheduler.h"
#include "nodes/BaseEmitter.h"
#include "nodes/NodeProperties.h"
#include "nodes/NodeScheduling.h"
#include "video/CMeshBuffer2D.h"
#include "video/CQuadBatch2D.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

// Properties, emitter and texture binding, collection and drawing; the
// per-tick particle work lives in ParticleSystemUpdate.cpp.

namespace qen {

namespace {

constexpr u32 kVerticesPerQuad = 4;
constexpr u32 kIndicesPerQuad = 6;
constexpr u32 kTrianglesPerQuad = 2;

// The texture coordinates of corner `corner` (0 to 3: upper-left,
// upper-right, lower-right, lower-left) of a frame.
void setCornerCoords(SVertex2D& vertex, u32 corner, const core::rectf& uv) {
    // Corners 0 and 3 are on the left, 0 and 1 on top.
    vertex.u = corner == 0 || corner == 3 ? uv.x1 : uv.x2;
    vertex.v = corner < 2 ? uv.y1 : uv.y2;
}

} // namespace

ParticleSystemNode::ParticleSystemNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager), Material(makeSpriteMaterial()), MeshBuffer(new CMeshBuffer2D()) {
    setInterval(kTickIntervalMs);
    Particles.setCapacity(kParticleCapacity);
}

// The emitter holds the address of Particles, so it must be unbound before that member is
// destroyed, in case something else still references the emitter.
ParticleSystemNode::~ParticleSystemNode() { releaseEmitter(); }

// --- Emitter and textures -----------------------------------------------------------

void ParticleSystemNode::releaseEmitter() {
    if (!Emitter)
        return;
    // Stopped before it loses the array, so that no tick is still scheduled when the pointer
    // becomes null.
    Emitter->stop();
    Emitter->Particles = nullptr;
    Emitter = nullptr;
}

void ParticleSystemNode::bindEmitter(BaseEmitter* emitter) {
    // Takes over the caller's reference instead of adding one. An emitter bound before must
    // already have gone through releaseEmitter, or it would keep its pointer to Particles.
    Emitter = core::refptr<BaseEmitter>(emitter);
    if (!emitter)
        return;
    emitter->Particles = &Particles;
    bindEmissionPoint();
    // Reached only with an emitter; binding null leaves the previous colours and emitter texture
    // in place.
    Colors = emitter->getColors();
    setEmitterTexture(emitter->getAtlasTexture());
}

void ParticleSystemNode::bindEmissionPoint() {
    const core::vector3df point = getEmissionPoint();
    Emitter->EmissionPoint = core::vector2df(point.x, point.y);
}

namespace {

// The emitter as a private copy, with one reference for the caller: a
// clone of `content` when it is the instance the cache holds (so that no
// two nodes ever share an emitter, nor tick the cached template), else
// `content` itself, whose reference the caller takes over.
BaseEmitter* privateEmitter(CContentManager& manager, IContent* content) {
    auto* emitter = dynamic_cast<BaseEmitter*>(content);
    if (!emitter) {
        if (content)
            content->releaseRef();
        return nullptr;
    }
    // The instance itself is compared, not just the key: if the cache has nothing or another
    // object under this key, the emitter belongs to the caller alone and needs no copy.
    if (manager.findCached(ECT_PARTICLE_EMITTER, emitter->getContentKey()) != emitter)
        return emitter;
    auto* copy = dynamic_cast<BaseEmitter*>(emitter->clone());
    // The clone replaces the reference that came with the content, so that one is given back here.
    emitter->releaseRef();
    return copy;
}

BaseEmitter* cloneEmitter(BaseEmitter* emitter) {
    return emitter ? dynamic_cast<BaseEmitter*>(emitter->clone()) : nullptr;
}

} // namespace

void ParticleSystemNode::setEmitterName(const core::stringw& name) {
    // Done first, so an empty name or a missing manager simply leaves the node without an emitter.
    releaseEmitter();
    CContentManager* manager = getContentKey().manager;
    if (!manager || name.empty())
        return;
    // A cached emitter is cloned and no reference is released for it. Otherwise the content is
    // loaded, and privateEmitter settles whether the result is now the cache's instance and must
    // be cloned as well.
    IContent* cached = manager->findCached(ECT_PARTICLE_EMITTER, SContentKey(manager, name));
    if (cached)
        bindEmitter(cloneEmitter(dynamic_cast<BaseEmitter*>(cached)));
    else
        bindEmitter(privateEmitter(*manager, manager->getContent(ECT_PARTICLE_EMITTER, name, true)));
}

void ParticleSystemNode::setEmitterNameFromValue(const IPropertyData* value) {
    setEmitterName(propertyValueToStringW(value));
}

core::stringw ParticleSystemNode::getEmitterName() const {
    if (!Emitter)
        return core::stringw();
    const SContentKey& key = Emitter->getContentKey();
    const core::stringw& file = key.getName();
    // An emitter whose key has no name is known by its own name; else the key's name is given,
    // relative when there is a manager.
    if (file.empty())
        return core::stringw(Emitter->getName().c_str());
    return key.manager ? key.manager->makePathRelative(file) : file;
}

void ParticleSystemNode::setAtlasTexture(AtlasTextureResource* texture) {
    // Null gives the emitter's frame its effect back, so coordinates and material are refreshed in
    // that case too.
    OwnTexture.share(texture);
    refreshTextureCoords();
    applyTextureToMaterial();
}

void ParticleSystemNode::setEmitterTexture(AtlasTextureResource* texture) {
    EmitterTexture.share(texture);
    refreshTextureCoords();
    applyTextureToMaterial();
}

AtlasTextureResource* ParticleSystemNode::getTextureInEffect() const {
    return OwnTexture ? OwnTexture.get() : EmitterTexture.get();
}

IVideoTexture* ParticleSystemNode::getUsableTexture() const {
    // Each link may be missing: no frame, a frame without an image, or an image without a driver
    // texture all give null.
    const AtlasTextureResource* frame = getTextureInEffect();
    const ImageTextureResource* image = frame ? frame->getImageTexture() : nullptr;
    return image ? image->getTexture() : nullptr;
}

void ParticleSystemNode::applyTextureToMaterial() {
    if (getTextureInEffect() && Material.layerCount > 0)
        Material.textureLayers[0].texture = getUsableTexture();
}

void ParticleSystemNode::refreshTextureCoords() {
    const AtlasTextureResource* frame = getTextureInEffect();
    if (!frame)
        return;
    core::array<SVertex2D>& vertices = MeshBuffer->getVertexArray();
    // Rounds down to whole quads: 10 vertices give 8. Within them the index modulo 4 is the
    // corner, so vertex 6 is corner 2, the lower right.
    const u32 quadVertices = vertices.size() / kVerticesPerQuad * kVerticesPerQuad;
    for (u32 i = 0; i < quadVertices; ++i)
        setCornerCoords(vertices[i], i % kVerticesPerQuad, frame->getUVRect());
}

void ParticleSystemNode::prepareMeshBuffer() {
    const AtlasTextureResource* frame = getTextureInEffect();
    if (!frame)
        return;
    const u32 quads = Particles.size();
    // The count follows the live particles, while the arrays below only grow, so quads built for
    // an earlier, larger number are kept for reuse. Three particles need 6 triangles, 12 vertices
    // and 18 indices.
    MeshBuffer->setPrimitiveCount(quads * kTrianglesPerQuad);
    core::array<SVertex2D>& vertices = MeshBuffer->getVertexArray();
    for (u32 i = vertices.size(); i < quads * kVerticesPerQuad; ++i) {
        SVertex2D vertex;
        setCornerCoords(vertex, i % kVerticesPerQuad, frame->getUVRect());
        vertices.push_back(vertex);
    }
    core::array<u16>& indices = MeshBuffer->getIndexArray();
    // Continues after the quads already indexed. Quad 2 starts at vertex 8 and gets 8, 9, 10 and
    // 8, 10, 11. Indices are 16 bits wide, so at most 16384 quads can be addressed.
    for (u32 quad = indices.size() / kIndicesPerQuad; quad < quads; ++quad) {
        const u16 first = static_cast<u16>(quad * kVerticesPerQuad);
        const u16 corners[kIndicesPerQuad] = {first,
                                              static_cast<u16>(first + 1),
                                              static_cast<u16>(first + 2),
                                              first,
                                              static_cast<u16>(first + 2),
                                              static_cast<u16>(first + 3)};
        for (u16 index : corners)
            indices.push_back(index);
    }
}

// --- Switches -----------------------------------------------------------------------

void ParticleSystemNode::setEnabled(bool enabled) {
    Enabled = enabled;
    // In no scene this is null even when enabled; the stored flag lets a later collection start
    // the ticks.
    TimerClient::setScheduler(enabled ? getOwningSceneScheduler(*this) : nullptr);
}

void ParticleSystemNode::setEmitterEnabled(bool enabled) {
    // Kept even without an emitter, so that one bound later is started, or not, at collection.
    EmitterEnabled = enabled;
    if (!Emitter)
        return;
    // The node may have moved since the emitter was bound, so the point is refreshed before
    // emission starts.
    bindEmissionPoint();
    if (enabled)
        Emitter->setScheduler(getOwningSceneScheduler(*this));
    else
        Emitter->stop();
}

void ParticleSystemNode::setPregenTime(s32 milliseconds) {
    PregenTime = milliseconds;
    // Setting the time again, even to the same value, makes the next collection with an enabled
    // emitter run it anew.
    PendingPregen = milliseconds;
}

void ParticleSystemNode::setGlobalParentName(SNameId name) {
    GlobalParentName = name;
    GlobalParent = nullptr;
    GlobalParentFoundFrom = nullptr;
}

BaseNode* ParticleSystemNode::getGlobalParent() {
    // The found ancestor is good only for the parent the search began from; under another parent
    // it is looked up again. A search that finds nothing is not remembered and runs again at the
    // next call.
    if (GlobalParent && GlobalParentFoundFrom != getParent())
        GlobalParent = nullptr;
    if (!GlobalParent && !GlobalParentName.isEmpty()) {
        for (BaseNode* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
            if (ancestor->getName() == GlobalParentName) {
                GlobalParent = ancestor;
                GlobalParentFoundFrom = getParent();
                break;
            }
        }
    }
    return GlobalParent.get();
}

core::vector3df ParticleSystemNode::getEmissionPoint() {
    // Without Global the particles live in the node's own space, whose origin is the point. With
    // it they live in the named ancestor's space, or in absolute coordinates if there is none: a
    // node at 120, 50 under an ancestor merely shifted by 100, 0 emits at 20, 50.
    if (!Global)
        return core::vector3df();
    BaseNode* space = getGlobalParent();
    const core::matrix4& m = getAbsoluteTransform();
    const core::vector2df absolute(m[12], m[13]);
    // A space that cannot be inverted leaves the point where it is.
    core::vector2df local = absolute;
    if (space)
        space->absoluteToLocal(absolute, local);
    return core::vector3df(local.x, local.y, m[14]);
}

// --- Scene, collection and drawing -----------------------------------------------------

void ParticleSystemNode::setSceneManager(SceneManager* manager, SceneNode* scene) {
    // Compared before the base call, which is handed the new scene.
    const bool leavesScene = scene != getScene();
    BaseNode::setSceneManager(manager, scene);
    // Ticks run on the owning scene's scheduler: a node that leaves its
    // scene stops, and its next collection in another one starts it there.
    if (leavesScene) {
        TimerClient::setScheduler(nullptr);
        if (Emitter)
            Emitter->stop();
    }
}

void ParticleSystemNode::collectRenderItems(RenderList& list) {
    // An invisible node neither starts its ticks nor uses up its pre-generation here.
    if (!isVisible())
        return;
    BaseNode::collectRenderItems(list);
    CScheduler* scheduler = getOwningSceneScheduler(*this);
    if (Enabled && !getScheduler())
        TimerClient::setScheduler(scheduler);
    if (EmitterEnabled && Emitter) {
        if (!Emitter->getScheduler())
            Emitter->setScheduler(scheduler);
        if (PregenTime > 0 && PendingPregen > 0) {
            // Each step emits first, so new particles are moved within the same step. The last
            // step may overshoot: with a step of 100, a time of 250 would take three rounds and
            // end at -50, hence the reset to 0.
            do {
                Emitter->emit(kPregenStepMs);
                updateParticles(kPregenStepMs);
                PendingPregen -= kPregenStepMs;
            } while (PendingPregen > 0);
            PendingPregen = 0;
        }
    }
    if (getUsableTexture() && !Particles.empty())
        list.push_back({this, nullptr, getAbsoluteTransform()[14]});
}

void ParticleSystemNode::render(IVideoDriver* driver) {
    if (!driver)
        return;
    // Quads queued earlier are flushed before the transform and material change for this mesh.
    if (CQuadBatch2D* batch = driver->getQuadBatch())
        batch->flushNow();
    // Stays the identity for global particles without a named ancestor, since their positions are
    // already absolute.
    core::matrix4 world;
    if (Global) {
        if (BaseNode* space = getGlobalParent())
            world = space->getAbsoluteTransform();
    } else {
        world = getAbsoluteTransform();
        world[14] = 0.f;
    }
    driver->setTransform(TransformState::World, world);
    // Taken afresh: a driver change gives the image texture a new one.
    Material.textureLayers[0].texture = getUsableTexture();
    driver->setMaterial(Material);
    driver->drawMeshBuffer(MeshBuffer.get());
    // Back to the identity, so that this node's transform does not carry over to what is drawn
    // next.
    driver->setTransform(TransformState::World, core::matrix4());
}

// --- Copying and saving -------------------------------------------------------------------

void ParticleSystemNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const ParticleSystemNode* other = nodeCast<ParticleSystemNode>(source);
    // Copying from itself must stop here, or releaseEmitter would drop the very emitter that is to
    // be cloned.
    if (!other || other == this)
        return;
    releaseEmitter();
    if (other->Emitter)
        bindEmitter(cloneEmitter(other->Emitter.get()));
    Material = other->Material;
    setAtlasTexture(other->OwnTexture.get());
    // Follows bindEmitter, which set the clone's own texture; the other node's current one
    // replaces it, as do its colours at the end.
    setEmitterTexture(other->EmitterTexture.get());
    setEnabled(other->Enabled);
    setEmitterEnabled(other->EmitterEnabled);
    // Through the setter, so the copy has its whole pre-generation ahead even if the source has
    // finished.
    setPregenTime(other->PregenTime);
    Global = other->Global;
    setGlobalParentName(other->GlobalParentName);
    Colors = other->Colors;
}

void ParticleSystemNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    // Only values that differ from the defaults are written, so a missing entry stands for the
    // default.
    if (Emitter)
        out.setStringW("EmitterName", getEmitterName());
    if (OwnTexture)
        writeAtlasTexture(out, "ParticleTexture", OwnTexture.get());
    if (Material.additiveBlending)
        out.setBool("AdditiveBlending", true);
    if (!Enabled)
        out.setBool("Enabled", false);
    if (!EmitterEnabled)
        out.setBool("EmitterEnabled", false);
    if (PregenTime != 0)
        out.setInt("PregenTime", PregenTime);
    if (Global)
        out.setBool("Global", true);
    if (!GlobalParentName.isEmpty())
        out.setString("GlobalParentName", GlobalParentName.getName());
}

void ParticleSystemNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    AtlasTextureResource* texture = nullptr;
    if (readPresent(in, "ParticleTexture", texture))
        setAtlasTexture(texture);
    bool flag = false;
    if (readPresent(in, "AdditiveBlending", flag))
        setAdditiveBlending(flag);
    if (readPresent(in, "Enabled", flag))
        setEnabled(flag);
    if (readPresent(in, "EmitterEnabled", flag))
        setEmitterEnabled(flag);
    s32 pregen = 0;
    if (readPresent(in, "PregenTime", pregen))
        setPregenTime(pregen);
    readPresent(in, "Global", Global);
    SNameId globalParent;
    if (readPresent(in, "GlobalParentName", globalParent))
        setGlobalParentName(globalParent);
    // Read last: binding computes the emission point, which depends on Global and the ancestor's
    // name read above.
    const IPropertyData* value = nullptr;
    if (findPresent(in, "EmitterName", value))
        setEmitterNameFromValue(value);
}

} // namespace qen
