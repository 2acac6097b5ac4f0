#include "game/level/GDilizhansNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/Log.h"
#include "core/events/EventMap.h"
#include "core/events/RouteEvent.h"
#include "device/CQENDevice.h"
#include "game/app/DeviceSoundManager.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/level/GWorkerNode.h"
#include "game/level/IResidentOffice.h"
#include "game/level/IWalkSite.h"
#include "game/level/events/GameEvents.h"

namespace qen {

namespace {

const SNameId kPlayer("Player1");
const SNameId kTroll("CharacterTroll1");
const SNameId kWizard("CharacterWizard1");
const SNameId kCrossingCue("HeroCrossing");

bool startsWith(const GLevelConfiguration* configuration, SNameId kind) {
    if (!configuration)
        return false;
    for (const GPersonageCount& personage : configuration->getInitPersonages()) {
        if (personage.Template == kind && personage.Count > 0)
            return true;
    }
    return false;
}

} // namespace

IResidentOffice* residentOfficeOf(GObjectNode* object) { return dynamic_cast<IResidentOffice*>(object); }

GDilizhansNode::GDilizhansNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

GDilizhansNode::~GDilizhansNode() = default;

const EventMap& GDilizhansNode::getEventMap() {
    static const EventMap map(BaseNode::getEventMap(),
                              {
                                  EventMap::row<&GDilizhansNode::onLeave>(),
                              });
    return map;
}

bool GDilizhansNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

// --- Starting ----------------------------------------------------------------------

void GDilizhansNode::startArrival(GObjectNode* target, const core::vector3df& spawn) {
    Target = target;
    Spawn = spawn;
    if (IWalkSite* site = walkSiteOf(target))
        site->setStageActive(true);
    const GLevelConfiguration* configuration = Level ? Level->getLevelConfiguration() : nullptr;
    TrollAboard = startsWith(configuration, kTroll);
    WizardAboard = startsWith(configuration, kWizard);
    spawnCharacter(kPlayer);
    if (WizardAboard)
        WizardStepPending = true;
    else
        TrollStepPending = true;
    playCrossingSound();
}

void GDilizhansNode::startRelocation(GObjectNode* target, GObjectNode* source) {
    Target = target;
    Source = source;
    if (IWalkSite* site = walkSiteOf(target))
        site->setStageActive(true);
    if (IResidentOffice* office = residentOfficeOf(source)) {
        TrollAboard = office->hasResidentKind(kTroll);
        WizardAboard = office->hasResidentKind(kWizard);
        office->moveResidentsTo(target, kPlayer);
        if (WizardAboard)
            WizardStepPending = true;
        else
            TrollStepPending = true;
    }
    playCrossingSound();
}

void GDilizhansNode::playCrossingSound() {
    CrossingSound = nullptr;
    if (CSoundManager* sounds = deviceSoundManager())
        CrossingSound.share(sounds->playCue(kCrossingCue.getId()));
}

GWorkerNode* GDilizhansNode::spawnCharacter(SNameId kind) {
    BaseNode* layer = Level ? Level->getSecondMarkerLayer() : nullptr;
    if (!layer) {
        core::log(ELL_WARNING, "Stagecoach: the level has no layer for %s, it does not appear", kind.getName().c_str());
        return nullptr;
    }
    auto* worker = new GWorkerNode(SContentKey(), layer, Level->getSceneManager());
    if (const GObjectsConfiguration* objects = Level->getObjectsConfiguration())
        worker->setDescription(objects->findWorkerDescription(kind));
    worker->setWorkerKind(kind);
    worker->setTemplateName(kind);
    worker->setCanBeHit(false);
    worker->setLevel(Level);
    worker->releaseRef();
    if (IResidentOffice* office = residentOfficeOf(Target.get()))
        office->addResident(worker);
    worker->setPosition(Spawn);
    worker->goTo(Target.get(), true);
    worker->applyStagecoachSpeeds();
    return worker;
}

// --- Steps ----------------------------------------------------------------------------

void GDilizhansNode::update(u32 elapsed) {
    if (StepTimer == -1)
        return;
    StepTimer += static_cast<s32>(elapsed);
    if (Source)
        stepRelocation();
    else
        stepArrival();
}

void GDilizhansNode::stepArrival() {
    const GGlobalConfig* config = Level ? Level->getGlobalConfig() : nullptr;
    const s32 startup = config ? config->DilizhansStartupTimeRange : GGlobalConfig().DilizhansStartupTimeRange;
    if (StepTimer < startup)
        return;
    if (TrollStepPending) {
        if (TrollAboard)
            spawnCharacter(kTroll);
        StepTimer = -1;
    } else if (WizardStepPending) {
        if (WizardAboard)
            spawnCharacter(kWizard);
        WizardStepPending = false;
        TrollStepPending = true;
        StepTimer = 0;
    } else {
        StepTimer = -1;
    }
}

void GDilizhansNode::stepRelocation() {
    if (StepTimer < kRelocationStepMs)
        return;
    IResidentOffice* source = residentOfficeOf(Source.get());
    if (!source) {
        StepTimer = -1;
        return;
    }
    if (TrollStepPending) {
        // The troll waits until the wizard has left the old office.
        const IWalkSite* site = walkSiteOf(Source.get());
        if (WizardAboard && (!site || site->getDepartedWorkerTemplate() != kWizard))
            return;
        source->moveResidentsTo(Target.get(), kTroll);
        StepTimer = -1;
    } else if (WizardStepPending) {
        source->moveResidentsTo(Target.get(), kWizard);
        WizardStepPending = false;
        TrollStepPending = true;
        StepTimer = 0;
    } else {
        StepTimer = -1;
    }
}

// --- The end of the visit ----------------------------------------------------------

bool GDilizhansNode::onLeave(GEventDilizhansLeave*) {
    // A visit ends once: later arrivals of the hero, and the events meant
    // for the next stage's stagecoach, pass this one by.
    if (VisitEnded || !Level)
        return false;
    VisitEnded = true;
    Level->setStagecoachStarted(false);
    if (CrossingSound) {
        CrossingSound->stop(kCrossingFadeOutMs);
        CrossingSound = nullptr;
    }
    IResidentOffice* office = residentOfficeOf(Target.get());
    if (Level->isLastStage() && !office) {
        Level->setFinalDepartureDone(true);
        return true;
    }
    if (Level->isExpandingOffice() && office && !office->isExpanded()) {
        office->startExpanding();
        Level->setPaused(false);
        return true;
    }
    // No expansion to wait for (none asked, or the office is expanded
    // already): the stage is ready now, else the level would stay paused.
    Level->setPaused(false);
    announceStageReady();
    return true;
}

void GDilizhansNode::announceStageReady() {
    core::refptr<GEventStageReady> ready(new GEventStageReady());
    RouteEvent(Level, ERM_BUBBLE, ready.get());
    if (GObjectNode* target = Target.get())
        RouteEvent(target, ERM_DIRECT, ready.get());
}

} // namespace qen
