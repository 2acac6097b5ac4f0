#pragma once

#include "core/containers/SNameId.h"
#include "core/refptr.h"
#include "core/threads/TimerClient.h"
#include "nodes/Particle.h"
#include "scene/BaseNode.h"
#include "scene/NodeWatchPtr.h"
#include "video/SVideoMaterial.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

class AtlasTextureResource;
class BaseEmitter;
class CMeshBuffer2D;
class IVideoTexture;

// Shows a particle effect. The node names an emitter (EmitterName), takes a
// clone of it for itself, binds the clone to its particle array and its
// emission point, and on every tick of its scene's scheduler ages, moves,
// turns, colours and scales the live particles and rewrites one quad per
// particle in its mesh buffer, drawn in one call with a sprite material.
// Particles live in the node's own space, or with Global in the space of
// the named ancestor (GlobalParentName) or of the scene, where they stay
// put when the node moves. PregenTime lets an effect appear under way.
//
// Holds its emitter, its textures and its mesh buffer (one reference each);
// the global ancestor only through a watch pointer. The particle storage
// (kParticleCapacity records of 100 bytes) is reserved once; vertex and
// index storage only grows. Runs on its scene's scheduler once it has been
// collected for drawing while visible.
class ParticleSystemNode : public BaseNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(ParticleSystemNode,
                         BaseNode,
                         19,
                         L"ParticleSystemNode",
                         QEN_PROPERTY("EmitterName", setEmitterNameFromValue, getEmitterName),
                         QEN_PROPERTY("AtlasTexture", setAtlasTexture, getAtlasTexture),
                         QEN_PROPERTY("AdditiveBlending", setAdditiveBlending, isAdditiveBlending),
                         QEN_PROPERTY("Enabled", setEnabled, isEnabled),
                         QEN_PROPERTY("EmitterEnabled", setEmitterEnabled, isEmitterEnabled),
                         QEN_PROPERTY("PregenTime", setPregenTime, getPregenTime),
                         QEN_PROPERTY("Global", setGlobal, isGlobal),
                         QEN_PROPERTY("GlobalParentName", setGlobalParentName, getGlobalParentName))
    QEN_NODE_CLONE(ParticleSystemNode)

public:
    static constexpr u32 kTickIntervalMs = 30;
    // Live particles at most; an emitter's surplus is not born.
    static constexpr u32 kParticleCapacity = 500;
    // The step in which PregenTime is run through when the node is first
    // drawn.
    static constexpr s32 kPregenStepMs = 200;

    explicit ParticleSystemNode(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);
    ~ParticleSystemNode() override;

    // --- BaseNode operations ----------------------------------------------

    // Starts the node's and its emitter's ticks on the scene's scheduler
    // when they are not running, spends a pending pre-generation, and adds
    // the node itself while it has particles and a usable texture.
    void collectRenderItems(RenderList& list) override;
    // Draws the quads in one call, after everything batched before.
    void render(IVideoDriver* driver) override;
    bool isHitAt(const core::vector2df&) const override { return false; }
    // A node that leaves its scene stops its own and its emitter's ticks.
    void setSceneManager(SceneManager* manager, SceneNode* scene) override;
    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    bool tick(u32 elapsed) override { return updateParticles(elapsed); }

    // --- The particle system's own operations -------------------------------

    // Advances the particles by `elapsedMs` and rebuilds their quads; false
    // (the scheduler lets go until the next collection) without live
    // particles or without a usable texture.
    virtual bool updateParticles(u32 elapsedMs);

    // Lets go of the current emitter, then takes a clone of the emitter the
    // content cache holds under the name, or else of the one loaded from
    // the file of that name (relative to the current content folder). An
    // empty name, or one that names nothing, leaves the node without one.
    void setEmitterName(const core::stringw& name);
    void setEmitterNameFromValue(const IPropertyData* value);
    // The emitter's name for one from a collection, else its file relative
    // to the current content folder; empty without an emitter.
    core::stringw getEmitterName() const;
    BaseEmitter* getEmitter() const { return Emitter.get(); }

    // The node's own particle image, used in place of the emitter's.
    void setAtlasTexture(AtlasTextureResource* texture);
    AtlasTextureResource* getAtlasTexture() const { return OwnTexture.get(); }
    // The emitter's particle image, taken when the emitter is set.
    void setEmitterTexture(AtlasTextureResource* texture);
    AtlasTextureResource* getEmitterTexture() const { return EmitterTexture.get(); }
    // The own texture when one is set, else the emitter's; null for none.
    AtlasTextureResource* getTextureInEffect() const;
    // Gives the quads already built the frame's texture coordinates.
    void refreshTextureCoords();

    void setAdditiveBlending(bool additive) { Material.additiveBlending = additive; }
    bool isAdditiveBlending() const { return Material.additiveBlending; }
    // Starts or stops the particles' ticks at once; stopped particles stay
    // where they are and are still drawn.
    void setEnabled(bool enabled);
    bool isEnabled() const { return Enabled; }
    // Starts or stops the emitter at once; without it the particles die out.
    void setEmitterEnabled(bool enabled);
    bool isEmitterEnabled() const { return EmitterEnabled; }
    // Milliseconds run through, in steps of kPregenStepMs, when the node is
    // next drawn with its emitter enabled.
    void setPregenTime(s32 milliseconds);
    s32 getPregenTime() const { return PregenTime; }
    s32 getPendingPregenTime() const { return PendingPregen; }
    void setGlobal(bool global) { Global = global; }
    bool isGlobal() const { return Global; }
    // The ancestor whose space global particles live in; the one found
    // before is forgotten.
    void setGlobalParentName(SNameId name);
    SNameId getGlobalParentName() const { return GlobalParentName; }
    // The ancestor found for GlobalParentName; null when none is (or it is
    // gone, or the node moved to another parent since).
    BaseNode* getGlobalParent();

    // Where the emitter's particles are born: the node's origin in its own
    // space, or with Global its absolute position taken into the global
    // ancestor's space (the scene's without one).
    core::vector3df getEmissionPoint();

    const ParticleArray& getParticles() const { return Particles; }
    const CMeshBuffer2D* getMeshBuffer() const { return MeshBuffer.get(); }
    const SVideoMaterial& getMaterial() const { return Material; }

protected:
    // Ages the particles (removing those whose life is over), moves, turns,
    // colours and scales the others.
    void advanceParticles(u32 elapsedMs);
    // Gives the mesh buffer room and indices for every live particle.
    void prepareMeshBuffer();
    // Writes the quads' positions and colours for the frame's size on the
    // texture.
    void buildQuads(const IVideoTexture& texture, const AtlasTextureResource& frame);

private:
    // The driver texture of the texture in effect; null when it has none.
    IVideoTexture* getUsableTexture() const;
    // Holds the emitter (taking over the caller's reference), binds it to
    // the particles and takes its colours and texture.
    void bindEmitter(BaseEmitter* emitter);
    void releaseEmitter();
    void bindEmissionPoint();
    void applyTextureToMaterial();

    core::refptr<AtlasTextureResource> OwnTexture;
    core::refptr<AtlasTextureResource> EmitterTexture;
    SVideoMaterial Material;
    core::refptr<BaseEmitter> Emitter;
    NodeWatchPtr<BaseNode> GlobalParent;
    // The parent the global ancestor was found from; compared, never
    // followed, so that a move to another parent forgets the ancestor.
    const BaseNode* GlobalParentFoundFrom = nullptr;
    core::array<core::color> Colors;
    bool Enabled = true;
    bool EmitterEnabled = true;
    s32 PregenTime = 0;
    s32 PendingPregen = 0;
    bool Global = false;
    SNameId GlobalParentName;
    ParticleArray Particles;
    core::refptr<CMeshBuffer2D> MeshBuffer;
};

} // namespace qen
