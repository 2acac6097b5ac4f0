#pragma once

#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/refptr.h"

namespace qen {

class GTutorialController;
class IGamePlayTutorialHost;
class IXMLReader;

// The tutorials of the gameplay scene: at most one controller of each kind
// runs at a time. The level tutorial is the level's "Tutorial.xml", started
// with the level; the tip tutorial shows the hint files of objective groups
// and objectives and one-line tips; the object tutorial the tutorials of an
// on-road object. While a controller exists it is in the pre-handler lists
// of the scene, the level, every level object and the craft window, in
// this order, so that it sees their events first.
//
// The gameplay scene owns one, hands it itself as the host, calls update
// from its own and closes everything when it goes (the destructor does so
// silently).
class GGamePlayTutorials {
public:
    static constexpr const wchar_t* kCommonFolder = L"levels/common/";
    static constexpr const wchar_t* kSkipText = L"%GamePlay_TutorialClickToContinue%";

    explicit GGamePlayTutorials(IGamePlayTutorialHost& host);
    ~GGamePlayTutorials();

    GGamePlayTutorials(const GGamePlayTutorials&) = delete;
    GGamePlayTutorials& operator=(const GGamePlayTutorials&) = delete;

    // The level tutorial from the level's tutorial file (the reader stays
    // the caller's): voiced and ended when read, without markers.
    void loadLevelTutorial(IXMLReader& reader);
    // Starts the level tutorial the first time the level starts.
    void startLevelTutorial();

    // While a large window or the spotlight covers the screen.
    bool isTutorialWindowOpen() const;
    // A tip tutorial from a file of the level folder; with the fallback, a
    // file of "levels/common/" instead when the level folder has none, and
    // always after the first stage.
    void showTutorialFile(const core::stringw& file, bool commonFallback);
    // The object's tutorial from the level folder, its windows showing the
    // object's character; started at once.
    void showTutorialAtHint(const core::stringw& file, SNameId objectName);
    // One line as a tip, shown only while no tutorial runs.
    void showTextHint(const core::stringw& text);

    // A loud close resumes a level that a large window paused.
    void closeLevelTutorial(bool silent);
    void closeTipTutorial(bool silent);
    void closeObjectTutorial(bool silent);

    // Ticks the controllers (level, tip, object); one that has ended is
    // closed. `stageCompleteWaiting`: the level runs, the stage-complete
    // group runs and the stage is not completed yet, so the reminder
    // counts.
    void update(s32 elapsedMs, bool stageCompleteWaiting);
    // A new stage-complete group starts the reminder's count again.
    void resetStageCompleteReminder() { ReminderElapsed = 0; }
    s32 getStageCompleteReminderElapsed() const { return ReminderElapsed; }

    GTutorialController* getLevelTutorial() const { return LevelTutorial.get(); }
    GTutorialController* getTipTutorial() const { return TipTutorial.get(); }
    GTutorialController* getObjectTutorial() const { return ObjectTutorial.get(); }
    bool anyTutorial() const { return LevelTutorial || TipTutorial || ObjectTutorial; }

private:
    // A controller over "Scene" with the level; null without a scene node.
    core::refptr<GTutorialController> createController();
    // The flags, markers and skip text of the tip and object tutorials.
    void prepare(GTutorialController& tutorial, bool withMarkers);
    void registerHandlers(GTutorialController* tutorial);
    void unregisterHandlers(GTutorialController* tutorial);
    // Closes one controller; answers whether it showed the small windows.
    void close(core::refptr<GTutorialController>& tutorial, bool silent);
    void startIfLevelStarted(GTutorialController& tutorial);
    IXMLReader* openFile(const core::stringw& folder, const core::stringw& file);
    void stageCompleteReminder(s32 elapsedMs);

    IGamePlayTutorialHost& Host;
    core::refptr<GTutorialController> LevelTutorial;
    core::refptr<GTutorialController> TipTutorial;
    core::refptr<GTutorialController> ObjectTutorial;
    bool LevelTutorialStarted = false;
    s32 ReminderElapsed = 0;
};

} // namespace qen
