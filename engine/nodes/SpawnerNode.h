#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/math/Vector2d.h"
#include "core/refptr.h"
#include "core/threads/TimerClient.h"
#include "scene/BaseNode.h"

namespace qen {

class CProperties;
class TemplateCollectionNode;

// Creates copies of template nodes at a random rate, for effects made of
// whole nodes rather than of particles. The templates (ObjTemplate) come
// from the scene manager's template collection; each copy becomes a child
// of the spawner at a random offset and rotation, with the spawner's
// ObjectsProperties and a random "LifeTime" set on it by name. What a copy
// does afterwards, removing itself included, is its own class's business.
// The templates themselves are never changed.
//
// Holds its templates and its property set (one reference each); runs on
// its scene's scheduler, every kTickIntervalMs, once attached by Enabled or
// by its first collection. At most kMaxSpawnsPerTick copies a tick.
class SpawnerNode : public BaseNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(SpawnerNode,
                         BaseNode,
                         21,
                         L"SpawnerNode",
                         QEN_PROPERTY("ObjTemplate", setObjTemplate, getObjTemplate),
                         QEN_PROPERTY("Enabled", setEnabled, isEnabled),
                         QEN_PROPERTY_FIELD("IsSpawnedObjectGhost", GhostCopies),
                         QEN_PROPERTY_FIELD("ObjectsSpawnStartDelayRange", StartDelayRange),
                         QEN_PROPERTY_FIELD("ObjectsPerSecRange", RateRange),
                         QEN_PROPERTY_FIELD("ObjectsLifeTimeRange", LifeTimeRange),
                         QEN_PROPERTY_FIELD("ObjectsXDeltaRange", XDeltaRange),
                         QEN_PROPERTY_FIELD("ObjectsYDeltaRange", YDeltaRange),
                         QEN_PROPERTY_FIELD("ObjectsRotationDeltaRange", RotationDeltaRange))
    QEN_NODE_CLONE(SpawnerNode)

public:
    static constexpr u32 kTickIntervalMs = 30;
    // The most copies one tick makes, whatever the rate: the rest of what
    // is due is dropped (and logged once per spawner).
    static constexpr u32 kMaxSpawnsPerTick = 100;
    // The property each copy is given its lifetime under.
    static const c8* const kLifeTimeProperty; // "LifeTime"

    explicit SpawnerNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~SpawnerNode() override;

    // --- BaseNode operations ----------------------------------------------

    // Lets the children (the copies among them) collect, then starts the
    // ticks when enabled and not running; adds nothing of its own.
    void collectRenderItems(RenderList& list) override;
    // A spawner that leaves its scene stops ticking.
    void setSceneManager(SceneManager* manager, SceneNode* scene) override;
    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    // Both resolve the templates anew and leave the event to travel on.
    bool onAttachedToScene(CEventNodeAttachedToScene* event) override;
    bool onTemplatesChanged(CEventNodeTemplatesChanged* event) override;

    bool tick(u32 elapsed) override { return spawnTick(elapsed); }

    // --- The spawner's own operations ---------------------------------------

    // Adds the time and makes the copies that are due at a rate drawn now;
    // always true.
    virtual bool spawnTick(u32 elapsedMs);
    // Makes `count` copies of randomly chosen templates; nothing without
    // templates.
    void spawn(u32 count);

    // Template names separated by ';' (spaces, tabs and line breaks around
    // them trimmed, empty ones skipped); resolved at once when the node has
    // a scene manager.
    void setObjTemplate(const core::stringc& names);
    core::stringc getObjTemplate() const;
    // Holds the collection's templates of those names, in name order;
    // names it lacks are skipped. Nothing for null.
    void resolveTemplates(TemplateCollectionNode* collection);
    u32 getTemplateCount() const { return Templates.size(); }

    // True draws a new start delay and starts the ticks (in a scene); false
    // stops them and clears the time.
    void setEnabled(bool enabled);
    bool isEnabled() const { return Enabled; }

    // The values set on every copy by name; held with a reference, null
    // for none.
    void setObjectsProperties(CProperties* properties);
    CProperties* getObjectsProperties() const { return ObjectsProperties.get(); }

    // Milliseconds towards the next copy; negative during the start delay.
    f32 getTimeAccount() const { return TimeAccount; }

    // Copies are transient parts (neither saved nor cloned with the spawner).
    bool GhostCopies = true;
    // Milliseconds; objects per second (drawn every tick); milliseconds.
    core::vector2df StartDelayRange;
    core::vector2df RateRange{1.f, 1.f};
    core::vector2df LifeTimeRange{1000.f, 1000.f};
    // The copy's offset from the spawner and its rotation in degrees.
    core::vector2df XDeltaRange;
    core::vector2df YDeltaRange;
    core::vector2df RotationDeltaRange;

private:
    void releaseTemplates();
    // The time account becomes minus a delay drawn from the range.
    void startDelay();

    core::array<SNameId> TemplateNames;
    core::array<BaseNode*> Templates;
    f32 TimeAccount = 0.f;
    bool Enabled = true;
    bool CapLogged = false;
    core::refptr<CProperties> ObjectsProperties;
};

} // namespace qen
