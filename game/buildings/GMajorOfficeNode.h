#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWorkerSpacing.h"
#include "game/level/IResidentOffice.h"
#include "nodes/TextNode.h"
#include "scene/NodeWatchPtr.h"

#include <deque>

namespace qen {

class GEventStageReady;

// The building that owns the level's workers and story characters: its
// residents live in it (present, hidden) or walk about; it sends them out
// loaded with stock to the buildings that ask for work, books what they
// bring home into the stock with a queue of income pop-ups, shows how many
// of its main workers wait inside, and starts the build, upgrade and
// repair tasks. Each stage of a level has its own.
class GMajorOfficeNode : public GBuildingNode,
                         public IWorkerSource,
                         public IWorkerDispatcher,
                         public IResidentOffice,
                         public IStageOffice {
    QEN_REFLECTIVE_CLASS(GMajorOfficeNode, GBuildingNode, 2064, L"GMajorOfficeNode")
    QEN_NODE_CLONE(GMajorOfficeNode)

public:
    // An own distance that no walk reaches.
    static constexpr s32 kFarAway = 100000;

    // One pop-up of what came home.
    struct SIncomeEntry {
        SNameId Id;
        s32 Amount = 0;
        bool Shown = false;
        bool Quest = false;
    };

    explicit GMajorOfficeNode(const SContentKey& key = SContentKey(),
                              BaseNode* parent = nullptr,
                              SceneManager* manager = nullptr);
    ~GMajorOfficeNode() override;

    // --- Building operations ------------------------------------------------------

    void applyTemplate() override;
    bool update(u32 elapsed) override;
    bool onStateFinished(CEventNodeStateFinished* event) override;
    // The office is always reachable, from its first arrival point.
    void updateReachability() override;
    s32 freeMainWorkerCount() const override;
    // Free (not busy, empty-handed) workers inside and on their way home.
    s32 freeWorkerCount(SNameId kind = SNameId()) const override;
    void onWorkerArrived(GWorkerNode* worker) override;
    void onWorkerLeft(GWorkerNode* worker) override;
    core::vector2df workerArrivalPoint(SNameId kind, s32 index) const override;

    // --- IWorkerSource --------------------------------------------------------------

    s32 getFreeWorkerCount(SNameId kind) const override { return freeWorkerCount(kind); }
    s32 getResidentCount(SNameId kind) const override { return residentCount(kind); }

    // --- Residents ----------------------------------------------------------------------

    // Also joins the worker spacing and makes this office the worker's
    // home. Null does nothing.
    void addResident(GWorkerNode* worker) override;
    s32 residentCount(SNameId kind) const;
    bool hasResidentKind(SNameId kind) const override { return Residents.find(kind) != nullptr; }
    // The first resident of the kind; null for none.
    GWorkerNode* firstResident(SNameId kind) const;
    // n new workers of the kind, made in the level's second marker layer,
    // that arrive inside at once.
    void spawnResidents(SNameId kind, s32 count);
    void spawnMainWorkers(s32 count);
    // The level's starting characters and the player.
    void spawnInitialCharacters();
    // Spawns the Worker1 residents this office has fewer of than the other
    // office has, counting its own free main workers.
    void matchWorkersOf(const GMajorOfficeNode* other);
    void restoreResidentDescriptions();
    // Hands the residents of the kind waiting inside to the other office,
    // who walk there at the stagecoach's speeds.
    void moveResidentsTo(GObjectNode* office, SNameId kind) override;
    GWorkerSpacing* getWorkerSpacing() const { return Spacing.get(); }
    s32 mainResidentCount() const;
    bool areAllResidentsHome() const override;
    // Holds back the last n present Worker1 while the office upgrades
    // itself; nothing moves when fewer are inside.
    void reserveWorkers(s32 count);
    void releaseReservedWorkers();
    const core::array<GWorkerNode*>& getReservedWorkers() const { return Reserved; }

    // --- Work ------------------------------------------------------------------------------

    // Sends n workers of the target's kind, nearest first, loaded with
    // equal shares of the demand (the first one takes the remainder). Every
    // check is made before anything changes: false leaves workers, stock
    // and target as they were.
    bool dispatchWorkers(
        GBuildingNode* target, const GResourceAmounts& demand, s32 count, bool basicOnly, bool carry) override;
    bool isUpgradeAllowed(const GBuildingNode* building, const GBuildingConfiguration* next) const;
    bool canAffordUpgrade(const GBuildingNode* building, const GBuildingConfiguration* next) const;
    bool canUpgrade(const GBuildingNode* building, const GBuildingConfiguration* next) const {
        return canAffordUpgrade(building, next) && isUpgradeAllowed(building, next);
    }
    bool startUpgrade(GBuildingNode* building, GBuildingConfiguration* next);
    bool canAffordRepair(const GBuildingNode* building, const GBuildingConfiguration* configuration) const;
    bool startRepair(GBuildingNode* building);

    // --- Display --------------------------------------------------------------------------

    // "free inside/main residents" on the counter texts.
    void updateWorkerCounter();
    const std::deque<SIncomeEntry>& getIncomeQueue() const { return IncomeQueue; }
    // Queues a load that came home as income pop-ups.
    void queueIncome(const GResourceAmounts& load);
    // The story character of the kind standing at the office ("Player",
    // "Troll" or "Wizard" in the character container).
    void showCharacter(SNameId kind, bool visible);
    // The characters cheer ("Joy") or stand.
    void setCharacterJoy(bool cheer);
    bool isCharacterJoy() const { return CharactersCheering; }
    void convertAnchorPoints(GWGridNode* grid, BaseNode* world) override;
    void setExpanded(bool expanded) { Expanded = expanded; }
    bool isExpanded() const override { return Expanded; }
    // Gives the office its expanding task and marks it expanded.
    void startExpanding() override;

    // --- IStageOffice (the operations of the same names above serve too) ----------------

    // matchWorkersOf an office; nothing for any other object.
    void matchWorkersOfOffice(GObjectNode* other) override;
    void setClickLock(bool locked) override { ClickLock = locked; }
    bool isClickLock() const override { return ClickLock; }
    // Busy with a compressing task of its configuration.
    void startCompressing() override;

protected:
    // Binds the counter and income texts, the character container and
    // the characters' arrival points of the office or its look.
    void bindDisplay();

private:
    static bool isFree(const GWorkerNode* worker);
    // The walk from this office to where the other office's Player1 last
    // passed and on to the other office, destination first; false when
    // that Player1 does not walk, has passed no point yet or a leg has no
    // path.
    bool pathBehindPlayer(GMajorOfficeNode& other, const GWorkerNode& worker, GPointPath& path);
    s32 countFree(const WorkerLists& lists, SNameId kind) const;
    void loadWorker(GWorkerNode* worker, const GResourceAmounts& share, bool basicOnly);
    void showIncome(SIncomeEntry& entry);
    bool onStageReady(GEventStageReady* event);

    core::map<SNameId, core::array<GWorkerNode*>> Residents;
    core::array<GWorkerNode*> Reserved;
    NodeWatchPtr<TextNode> WorkersAmountText;
    NodeWatchPtr<TextNode> WorkersAmountAnimationText;
    NodeWatchPtr<TextNode> IncomeText;
    NodeWatchPtr<BaseNode> CharacterContainer;
    core::map<SNameId, core::vector2df> CharacterArrivalPoints;
    bool CharactersCheering = false;
    std::deque<SIncomeEntry> IncomeQueue;
    bool IncomePending = false;
    bool PendingQuestIncome = false;
    bool Expanded = false;
    bool ClickLock = false;
    core::refptr<GWorkerSpacing> Spacing;

public:
    static const EventMap& getEventMap();
    bool handleEvent(CEvent* event) override;
};

} // namespace qen
