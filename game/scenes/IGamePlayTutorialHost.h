#pragma once

#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"

namespace qen {

class BaseNode;
class CContentManager;
class GGameLevelScene;
class IEventHandler;
class IFileSystem;
class TemplateCollectionNode;

// What the gameplay scene lends its tutorials and hint windows
// (GGamePlayTutorials): the nodes they show over, the level, the files and
// the state of the play. Every answer may be null (or empty) while the
// scene lacks the part; the feature that needs it is then left out.
class IGamePlayTutorialHost {
public:
    virtual ~IGamePlayTutorialHost() = default;

    // The scene itself, whose pre-handler list the tutorials join first.
    virtual IEventHandler* getTutorialEventNode() = 0;
    // The scene's "Scene" node: the tutorial windows, arrows and hole go in.
    virtual BaseNode* getTutorialSceneNode() = 0;
    // The main scene manager's template collection.
    virtual TemplateCollectionNode* getTutorialTemplates() = 0;
    virtual CContentManager* getTutorialContentManager() = 0;
    virtual GGameLevelScene* getTutorialLevel() = 0;
    // "HintNode": the layer of the hint windows and the guideline bubble.
    virtual BaseNode* getHintLayer() = 0;
    // The craft window, which the tutorials filter too.
    virtual IEventHandler* getCraftWindowHandler() = 0;
    // Every marker below "Scene", by name.
    virtual const core::map<SNameId, BaseNode*>& getTutorialMarkers() = 0;
    // The level's folder, "levels/Level1/" say; tutorial files are read
    // from there, or from "levels/common/".
    virtual core::stringw getLevelFolder() = 0;
    virtual IFileSystem* getTutorialFileSystem() = 0;
    // The level has started (its start button was pressed).
    virtual bool isLevelStarted() = 0;
    // The layout state of the screen's shape, played by every window.
    virtual SNameId getScreenRatioState() = 0;
};

} // namespace qen
