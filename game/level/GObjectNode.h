#pragma once

#include "core/containers/SNameId.h"
#include "core/math/Rect.h"
#include "core/threads/TimerClient.h"
#include "game/app/GResourceAmounts.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class GGameLevelScene;
class GLevelConfiguration;
class GObjectsConfiguration;

// The base of every object that stands in a level: buildings, the main
// office, on-road locations and the walking characters. A control that knows
// its level (and through it the level's configurations), carries a store of
// resources (what a building holds, what a worker carries; entries that fell
// to 0 stay), keeps its screen rectangle for hit tests and pop-ups, and can
// be ticked by a scheduler (every 30 ms; subclasses attach it and route the
// tick to update). It adds no properties of its own to scene files.
class GObjectNode : public ControlNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GObjectNode, ControlNode, 2057, L"GObjectNode")
    QEN_NODE_CLONE(GObjectNode)

public:
    static constexpr u32 kTickIntervalMs = 30;

    explicit GObjectNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~GObjectNode() override;

    // --- BaseNode and ControlNode operations --------------------------------

    // The control's transforms, then the screen rectangle: the object's own
    // Bounds corners through the render rectangle node's absolute matrix.
    void updateAbsoluteTransform() override;
    // Also replaces the resource store by a copy of a GObjectNode source's.
    void copyValuesFrom(const BaseNode* source) override;

    // The base tick does nothing and keeps ticking.
    bool tick(u32 elapsed) override;

    // --- The object's own operations ----------------------------------------

    // Advances the object; the base does nothing and answers true.
    virtual bool update(u32 elapsed);
    // Binds the object to its level and the level's configurations; a null
    // level changes nothing.
    virtual void setLevel(GGameLevelScene* level);
    virtual GResourceAmounts& getResourceAmounts() { return Resources; }
    const GResourceAmounts& getResourceAmounts() const { return Resources; }
    // The render rectangle node: the first descendant down to depth 2 named
    // "RenderRect", else "Bg", else "bg"; none leaves the object itself.
    virtual void bindRenderRect();
    virtual const core::rectf& getScreenRect() const { return ScreenRect; }

    GGameLevelScene* getLevel() const { return Level; }
    GLevelConfiguration* getLevelConfiguration() const { return LevelConfiguration; }
    GObjectsConfiguration* getObjectsConfiguration() const { return ObjectsConfiguration; }
    BaseNode* getRenderRectNode() const { return RenderRectNode; }

    // --- The resource store -------------------------------------------------

    s32 getResourceTotal() const;
    // Entries above 0.
    s32 getResourceKindCount() const;
    bool isResourceStoreEmpty() const;
    // True when the store holds at least the demanded amount of one entry
    // (an absent entry holds 0); false for an empty demand.
    bool canSupplyAny(const GResourceAmounts& demand) const;
    // Adds every entry to the target and sets it to 0 here.
    bool moveResourcesTo(GResourceAmounts& target);
    // Adds the amounts that are not worker kinds of the level; nothing
    // without a level.
    void addResources(const GResourceAmounts& amounts);

    // Makes `slot` hold the child `name` of the template root: the one found
    // there, else a transient clone of the scene manager's template of that
    // name (which is then told the templates, so its controls apply
    // theirs). Nothing without a scene manager or a template root, or when
    // the slot holds a node elsewhere.
    void instantiateChildTemplate(NodeWatchPtr<BaseNode>& slot, SNameId name);

private:
    GGameLevelScene* Level = nullptr;
    GLevelConfiguration* LevelConfiguration = nullptr;
    GObjectsConfiguration* ObjectsConfiguration = nullptr;
    GResourceAmounts Resources;
    BaseNode* RenderRectNode = nullptr;
    core::rectf ScreenRect{0.f, 0.f, 0.f, 0.f};
};

} // namespace qen
