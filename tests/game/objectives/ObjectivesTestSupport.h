#pragma once

// What the objectives tests share: a level scene with a "Scene" node that
// records the game events routed to it, a main office stand-in, and readers
// over configuration texts written in the tests.

#include "core/events/IEventHandler.h"
#include "core/refptr.h"
#include "core/xml/IXMLReader.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/events/GameEvents.h"
#include "game/objectives/GObjectiveBase.h"
#include "scene/NodeState.h"

#include "game/app/ConfigTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <string>
#include <vector>

namespace qen {
namespace test {

// One game event as the level saw it.
struct SSeenEvent {
    u32 Type = 0;
    SNameId Name;
    GObjectiveBase* Objective = nullptr;
};

// Offered every event the level gets, before the level's own map; keeps the
// game events and lets them pass on.
class GameEventLog : public IEventHandler {
public:
    bool onEvent(CEvent* event) override {
        if (event->category != EEC_GAME)
            return false;
        SSeenEvent seen;
        seen.Type = event->getTypeId();
        if (auto* activated = eventCast<GEventObjectiveActivated>(event)) {
            seen.Name = activated->ObjectiveName;
            seen.Objective = activated->Objective;
        } else if (auto* shown = eventCast<GEventObjectiveShown>(event)) {
            seen.Name = shown->ObjectiveName;
            seen.Objective = shown->Objective;
        } else if (auto* completed = eventCast<GEventObjectiveCompleted>(event)) {
            seen.Name = completed->ObjectiveName;
            seen.Objective = completed->Objective;
        } else if (auto* groupStarted = eventCast<GEventObjectiveGroupStarted>(event)) {
            seen.Name = groupStarted->GroupName;
        } else if (auto* groupCompleted = eventCast<GEventObjectiveGroupCompleted>(event)) {
            seen.Name = groupCompleted->GroupName;
        } else if (auto* prepared = eventCast<GEventStagePrepared>(event)) {
            seen.Name = prepared->StageName;
        } else if (auto* started = eventCast<GEventStageStarted>(event)) {
            seen.Name = started->StageName;
        } else if (auto* stageCompleted = eventCast<GEventStageCompleted>(event)) {
            seen.Name = stageCompleted->StageName;
        }
        Events.push_back(seen);
        return false;
    }

    size_t count(u32 type) const {
        size_t found = 0;
        for (const SSeenEvent& seen : Events)
            found += seen.Type == type ? 1 : 0;
        return found;
    }
    size_t count(u32 type, const char* name) const {
        size_t found = 0;
        for (const SSeenEvent& seen : Events)
            found += seen.Type == type && seen.Name == SNameId(name) ? 1 : 0;
        return found;
    }
    // The types seen, objectives-changed left out.
    std::vector<u32> types() const {
        std::vector<u32> result;
        for (const SSeenEvent& seen : Events)
            if (seen.Type != GET_OBJECTIVES_CHANGED)
                result.push_back(seen.Type);
        return result;
    }
    void clear() { Events.clear(); }

    std::vector<SSeenEvent> Events;
};

// The main office as the level's worker source.
class TestOfficeNode : public GObjectNode, public IWorkerSource {
public:
    explicit TestOfficeNode(const SContentKey& key = SContentKey(), BaseNode* parent = nullptr)
        : GObjectNode(key, parent) {}

    s32 getFreeWorkerCount(SNameId) const override { return 0; }
    s32 getResidentCount(SNameId kind) const override { return kind == Kind ? Residents : 0; }
    bool areAllResidentsHome() const override { return AllHome; }

    SNameId Kind{"Worker1"};
    s32 Residents = 0;
    bool AllHome = true;
};

// A level scene with a "Scene" node holding one empty state per stage name,
// the game event log in its pre-handler list and, on request, a main office.
class ObjectivesLevel {
public:
    explicit ObjectivesLevel(std::initializer_list<const char*> stageStates = {}) : Level(new GGameLevelScene()) {
        Scene = addNamed(Level.get(), "Scene");
        for (const char* state : stageStates) {
            NodeState* added = new NodeState(SNameId(state));
            Scene->addState(added);
            added->releaseRef();
        }
        Level->afterLoad();
        core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
        configuration->WorkersName = SNameId("Worker1");
        Level->setLevelConfiguration(configuration.get());
        Level->addPreHandler(&Log);
    }
    ~ObjectivesLevel() { Level->removePreHandler(&Log); }

    TestOfficeNode* addOffice() {
        Office = addNamed<TestOfficeNode>(Level.get(), "Office");
        Level->setMainOffice(Office);
        return Office;
    }

    // As when the state `name` ends on the "Scene" node.
    void endSceneState(const char* name) {
        if (NodeState* state = Scene->findState(SNameId(name)))
            state->sendEndedEvent(false);
    }

    GameEventLog Log;
    core::refptr<GGameLevelScene> Level;
    BaseNode* Scene = nullptr;
    TestOfficeNode* Office = nullptr;
};

// The reader moved onto the first start tag of the text.
inline core::refptr<IXMLReader> readerOnFirstElement(const std::string& text) {
    core::refptr<IXMLReader> reader = xmlReader(text);
    while (reader->read())
        if (reader->getNodeType() == EXNT_ELEMENT)
            break;
    return reader;
}

} // namespace test
} // namespace qen
