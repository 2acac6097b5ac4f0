#pragma once

// Level scene files in memory: the scene file fixture of the engine's tests
// with the game's and the level's node classes registered, stand-ins for
// the node classes of the buildings library (known to the level by their
// type ids), and the objects configuration they name.

#include "core/refptr.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/LevelNodeServices.h"
#include "game/nodes/GameNodeServices.h"
#include "setup/EngineNodeServices.h"

#include "engine/scene/SceneFileTestSupport.h"

#include <string>
#include <vector>

namespace qen {
namespace test {

// Places of the building kind, with the walk site the tests give them.
class TestPlaceNode : public GObjectNode, public IWalkSite, public IHighlightTarget {
    QEN_REFLECTIVE_CLASS(TestPlaceNode, GObjectNode, ELT_BUILDING, L"TestPlace")
    QEN_NODE_CLONE(TestPlaceNode)

public:
    explicit TestPlaceNode(const SContentKey& key = SContentKey(),
                           BaseNode* parent = nullptr,
                           SceneManager* manager = nullptr)
        : GObjectNode(key, parent, manager) {}

    s32 getArrivalPointCount(SNameId) const override { return static_cast<s32>(Arrivals.size()); }
    core::vector2df getWorkerArrivalPoint(SNameId, s32 index) const override {
        if (Arrivals.empty())
            return core::vector2df();
        return index < 0 ? Arrivals[0] : Arrivals[static_cast<u32>(index)];
    }
    const core::array<core::vector2df>& getFootprintPoints() const override { return Footprint; }
    s32 getWorkState() const override { return WorkState; }
    bool isReachable() const override { return Reachable; }
    void updateReachability() override { ++ReachabilityUpdates; }
    bool hidesUnreachableAfterBuild() const override { return HideUnreachableAfterBuild; }
    void setStageActive(bool active) override { StageActive = active ? 1 : 0; }
    void setConfiguration(GBuildingConfiguration* configuration) override { Configuration = configuration; }
    GBuildingConfiguration* getConfiguration() const override { return Configuration; }
    void convertAnchorPoints(GWGridNode* grid, BaseNode* world) override {
        ConvertedGrid = grid;
        ConvertedWorld = world;
    }
    void setInactive(bool inactive) override { Inactive = inactive; }

    bool isHighlightAble() const override { return WorkAffordable; }
    void showHighlightPopup(bool able) override { Popups.push_back(able); }
    bool isCraftGnome() const override { return Gnome; }
    void setHighlightedCraftItem(SNameId item) override { CraftItems.push_back(item); }
    bool isInactive() const override { return Inactive; }
    bool isFirstTutorialPending() const override { return FirstTutorialPending; }
    bool needsWorkerKind(SNameId kind) const override { return HeldKind == kind; }
    bool repairSuppliesAny(const GResourceAmounts&) const override { return RepairSupplies; }
    bool isWorkAffordable() const override { return WorkAffordable; }
    void refreshHoverLooks() override { ++HoverRefreshes; }

    core::array<core::vector2df> Arrivals;
    core::array<core::vector2df> Footprint;
    s32 WorkState = kWorkStateOpen;
    bool Reachable = true;
    bool HideUnreachableAfterBuild = false;
    int ReachabilityUpdates = 0;
    // What the level set up: -1 before the stage flag is set.
    int StageActive = -1;
    GBuildingConfiguration* Configuration = nullptr;
    GWGridNode* ConvertedGrid = nullptr;
    BaseNode* ConvertedWorld = nullptr;
    bool Inactive = false;
    // What the highlights ask and what they did.
    bool Gnome = false;
    bool FirstTutorialPending = false;
    SNameId HeldKind;
    bool RepairSupplies = false;
    bool WorkAffordable = false;
    std::vector<bool> Popups;
    core::array<SNameId> CraftItems;
    int HoverRefreshes = 0;
};

// Objects of the on-road kind.
class TestOnRoadNode : public TestPlaceNode {
    QEN_REFLECTIVE_CLASS(TestOnRoadNode, TestPlaceNode, ELT_ON_ROAD_LOCATION, L"TestOnRoad")
    QEN_NODE_CLONE(TestOnRoadNode)

public:
    explicit TestOnRoadNode(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr)
        : TestPlaceNode(key, parent, manager) {}
};

// One scene file node: its class, name and further property elements, and
// its children.
inline std::string node(const char* type,
                        const char* name,
                        const std::string& properties = std::string(),
                        const std::string& children = std::string()) {
    return std::string("<SceneNode Type=\"") + type + "\"><Properties><string Name=\"Name\" Value=\"" + name + "\" />" +
           properties + "</Properties>" + children + "</SceneNode>\n";
}

inline std::string templateName(const char* name) {
    return std::string("<string Name=\"TemplateName\" Value=\"") + name + "\" />";
}

inline std::string hidden() { return "<bool Name=\"Visible\" Value=\"false\" />"; }

// The grid of 4 x 2 cells of 32 units at (64, 32) and the roads layer with
// one road along its first row, four units below the cell centres.
inline std::string gridWithFirstRowRoad() {
    const std::string grid = node("GWGridNode",
                                  "WGrid",
                                  "<vector3d Name=\"Position\" Value=\"64;32;0\" />"
                                  "<vector3d Name=\"Bounds\" Value=\"128;64;0\" />");
    const std::string roads = node("BaseNode",
                                   "SplineRoads",
                                   "",
                                   node("GSplineNode", "Road", "<string Name=\"Vertices\" Value=\"64;52,192;52\" />"));
    return grid + roads;
}

class LevelSceneFixture : public SceneFileFixture {
public:
    LevelSceneFixture() {
        registerEngineNodeClasses(*Factory);
        registerGameNodeClasses(*Factory);
        registerLevelNodeClasses(*Factory);
        registerNodeClass<TestPlaceNode>(*Factory);
        registerNodeClass<TestOnRoadNode>(*Factory);
        Objects = core::refptr<GObjectsConfiguration>(new GObjectsConfiguration());
        for (const char* name : {"BuildingPlace", "House"})
            Objects->BuildingTemplates[SNameId(name)] =
                core::refptr<GBuildingConfiguration>(new GBuildingConfiguration());
    }

    // The level scene of the file, as the content manager hands it out.
    core::refptr<GGameLevelScene> loadLevel(const wchar_t* path, const std::string& text) {
        Files->files[path] = text;
        core::refptr<BaseNode> root = load(path);
        GGameLevelScene* level = nodeCast<GGameLevelScene>(root.get());
        if (level)
            level->grab();
        return core::refptr<GGameLevelScene>(level);
    }

    core::refptr<GObjectsConfiguration> Objects;
};

} // namespace test
} // namespace qen
