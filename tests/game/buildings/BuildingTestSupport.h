#pragma once

// What the building tests share: a building that records the states it
// plays, a build-state icon that does the same, a worker that records what
// the building tells it, a main office stand-in that sends workers, and a
// small level of one road (a grid of 4 x 2 cells of 32 units at (64, 32),
// the road along its first row) loaded from a scene file.

#include "game/app/GameNameConstants.h"
#include "game/buildings/BuildingNodeServices.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/GCharacterNode.h"
#include "game/level/GWorkerNode.h"
#include "scene/events/CEventScene.h"

#include "game/level/LevelSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace qen {
namespace test {

using StateLog = std::vector<std::string>;

inline std::string nameOf(SNameId id) { return id.isEmpty() ? std::string() : id.getName().c_str(); }

inline core::array<s32> ints(std::initializer_list<s32> values) {
    core::array<s32> result;
    for (s32 value : values)
        result.push_back(value);
    return result;
}

// The entries of an amounts map by name, for comparisons.
inline std::map<std::string, s32> entries(const GResourceAmounts& amounts) {
    std::map<std::string, s32> result;
    for (auto it = amounts.getIterator(); !it.atEnd(); ++it)
        result[nameOf(it->getKey())] = it->getValue();
    return result;
}

class RecordingIcon : public BaseNode {
public:
    explicit RecordingIcon(const SContentKey& key = SContentKey(),
                           BaseNode* parent = nullptr,
                           SceneManager* manager = nullptr)
        : BaseNode(key, parent, manager) {}
    QEN_NODE_CLONE(RecordingIcon)

    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        states.push_back(nameOf(stateId));
        BaseNode::setState(stateId, fallback, depth);
    }
    StateLog states;
};

class TestBuilding : public GBuildingNode {
    QEN_REFLECTIVE_CLASS(TestBuilding, GBuildingNode, 2062, L"TestBuilding")
    QEN_NODE_CLONE(TestBuilding)

public:
    explicit TestBuilding(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr)
        : GBuildingNode(key, parent, manager) {}

    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        states.push_back(nameOf(stateId));
        GBuildingNode::setState(stateId, fallback, depth);
    }
    // The icon is a recording child instead of the template's.
    void bindBuildStateIcon() override {
        if (!BuildStateIcon)
            BuildStateIcon = addNamed<RecordingIcon>(this, "BuildStateIcon");
        BuildStateIcon->setVisible(false);
    }
    // The anchor points of the markers among the children.
    void bindAnchors() {
        bindArrivalPoints();
        bindWorkerLookPosition();
    }
    RecordingIcon* icon() const { return static_cast<RecordingIcon*>(getBuildStateIcon()); }
    void bindSpline() { bindSpawnSpline(); }
    using GBuildingNode::bindProducePlate;
    using GBuildingNode::bindResourceAppearPosition;
    GBuildingNode* newPickupNode(BaseNode* parent) override;

    StateLog states;
};

// A pickup whose work state the test sets and that records the jumps it
// is given.
class TestPickup : public GBuildingNode {
public:
    struct SJump {
        core::vector3df from;
        core::vector3df to;
        SJumpAnimation animation;
    };
    explicit TestPickup(BaseNode* parent) : GBuildingNode(SContentKey(), parent) {}
    s32 getWorkState() const override { return WorkState; }
    void playDropJump(const core::vector3df& from, const core::vector3df& to, const SJumpAnimation& jump) override {
        Jumps.push_back(SJump{from, to, jump});
    }
    void updateReachability() override {
        ++Measured;
        GBuildingNode::updateReachability();
    }
    s32 WorkState = kWorkStateOpen;
    std::vector<SJump> Jumps;
    int Measured = 0;
};

inline GBuildingNode* TestBuilding::newPickupNode(BaseNode* parent) { return new TestPickup(parent); }

// A worker that writes what the building tells it into a shared log and
// is announced to its target at once instead of walking there.
class TestWorker : public GWorkerNode {
public:
    TestWorker(SNameId kind, StateLog* log) : Log(log) {
        setTemplateName(kind);
        setWorkerKind(kind);
        setBusy(true);
        setDispatched(false);
    }

    void goTo(GObjectNode* target, bool direct) override {
        record(direct ? "goTo direct" : "goTo");
        announce(target);
    }
    void redirectTo(GObjectNode* target, bool direct) override {
        record(direct ? "redirectTo direct" : "redirectTo");
        announce(target);
    }
    void returnHome() override { record("returnHome"); }
    void goHome(bool direct) override { record(direct ? "goHome direct" : "goHome"); }
    void playWorkAnimation() override { ++WorkAnimations; }
    void startWorkSound(bool, const core::stringc&) override { record("startWorkSound"); }
    void stopWorkSound() override {}

    int WorkAnimations = 0;

private:
    void announce(GObjectNode* target) {
        if (IWalkSite* site = walkSiteOf(target))
            site->addIncomingWorker(this);
    }
    void record(const char* what) {
        if (Log)
            Log->push_back(nameOf(getName()) + " " + what);
    }
    StateLog* Log;
};

// The main office stand-in: its arrival point is the first road cell; it
// has free workers by kind and records the workers it is asked to send.
class TestOffice : public TestPlaceNode, public IWorkerSource, public IWorkerDispatcher {
    QEN_REFLECTIVE_CLASS(TestOffice, TestPlaceNode, 2064, L"TestOffice")
    QEN_NODE_CLONE(TestOffice)

public:
    explicit TestOffice(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr)
        : TestPlaceNode(key, parent, manager) {
        Arrivals.push_back(core::vector2df(70.f, 40.f));
    }

    s32 getFreeWorkerCount(SNameId kind) const override { return kind == GameNameConstants::Worker1 ? FreeWorkers : 0; }
    s32 getResidentCount(SNameId) const override { return 0; }
    bool dispatchWorkers(GBuildingNode* target, const GResourceAmounts&, s32 count, bool, bool) override {
        Dispatches.push_back(nameOf(target->workerTemplateId()) + " x" + std::to_string(count));
        target->setExpectedWorkerCount(count);
        return true;
    }

    s32 FreeWorkers = 5;
    StateLog Dispatches;
};

inline std::string marker(const char* position) {
    return node(
        "BaseNode", "WorkerArrivalPosition", std::string("<vector3d Name=\"Position\" Value=\"") + position + "\" />");
}

// The level of one road with the office "Office", the building "Mill"
// with the children given (arrival markers, a spawn spline) and an empty
// "OnRoadLocations" layer.
inline std::string roadLevel(const std::string& millChildren,
                             const char* officeClass = "TestOffice",
                             const std::string& officeProperties = std::string(),
                             const std::string& officeChildren = std::string()) {
    const std::string buildings =
        node("ControlNode",
             "Buildings",
             "",
             node(officeClass, "Office", templateName("House") + officeProperties, officeChildren) +
                 node("TestBuilding", "Mill", templateName("House"), millChildren));
    const std::string onRoad = node("BaseNode", "OnRoadLocations");
    return node(
        "GGameLevelScene", "Level", "", node("BaseNode", "Scene", "", gridWithFirstRowRoad() + buildings + onRoad));
}

class BuildingLevelFixture : public LevelSceneFixture {
public:
    BuildingLevelFixture() {
        registerBuildingNodeClasses(*Factory);
        registerNodeClass<TestBuilding>(*Factory);
        registerNodeClass<TestOffice>(*Factory);
        LevelConfiguration = core::refptr<GLevelConfiguration>(new GLevelConfiguration());
        LevelConfiguration->WorkersName = GameNameConstants::Worker1;
    }

    // Loads the level, binds its office, gives the mill its anchors and
    // icon and measures the walks.
    bool openLevel(const std::string& millChildren) {
        // A file of its own each time: the content manager keeps what it
        // loaded.
        const std::wstring path = L"levels/level" + std::to_wstring(++Opened) + L"/Level.qscn";
        Level = loadLevel(path.c_str(), roadLevel(millChildren));
        Office = nullptr;
        Mill = nullptr;
        if (!Level)
            return false;
        Level->setObjectsConfiguration(Objects.get());
        Level->setLevelConfiguration(LevelConfiguration.get());
        for (GObjectNode* place : Level->getPlaces()) {
            if (auto* office = dynamic_cast<TestOffice*>(place))
                Office = office;
            else if (auto* building = dynamic_cast<TestBuilding*>(place))
                Mill = building;
        }
        if (!Office || !Mill)
            return false;
        Level->setMainOffice(Office);
        Mill->bindAnchors();
        Mill->bindSpline();
        Mill->bindBuildStateIcon();
        showLevel();
        return true;
    }

    // As the level's scene is shown: the objects' points move into the
    // level's space, then the walks are measured.
    void showLevel() {
        core::refptr<CEventSceneNavigationEnd> shown(new CEventSceneNavigationEnd(nullptr, Level.get(), false));
        Level->handleEvent(shown.get());
        Level->rebuildWalkCosts();
    }

    // Loads a level file of the given text whose main office is an
    // OfficeT, binds the office's display and the mill's anchors and
    // measures the walks; null when the level, its office or its mill is
    // missing.
    template <class OfficeT>
    OfficeT* openOfficeLevel(const wchar_t* path, const std::string& text) {
        Files->files[path] = text;
        core::refptr<BaseNode> root = load(path);
        Level.share(nodeCast<GGameLevelScene>(root.get()));
        Mill = nullptr;
        if (!Level)
            return nullptr;
        Level->setObjectsConfiguration(Objects.get());
        Level->setLevelConfiguration(LevelConfiguration.get());
        OfficeT* office = nullptr;
        for (GObjectNode* place : Level->getPlaces()) {
            if (auto* found = dynamic_cast<OfficeT*>(place))
                office = found;
            else if (auto* building = dynamic_cast<TestBuilding*>(place))
                Mill = building;
        }
        if (!office || !Mill)
            return nullptr;
        Level->setMainOffice(office);
        office->bindDisplay();
        Mill->bindAnchors();
        showLevel();
        return office;
    }

    core::refptr<GLevelConfiguration> LevelConfiguration;
    core::refptr<GGameLevelScene> Level;
    TestOffice* Office = nullptr;
    TestBuilding* Mill = nullptr;
    int Opened = 0;
};

} // namespace test
} // namespace qen
