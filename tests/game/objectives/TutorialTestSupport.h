#pragma once

// What the spotlight and tutorial controller tests share: a hole overlay
// that notes the looks it is asked for, and sound cues whose plays are
// journalled.

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "controls/ButtonNode.h"
#include "device/CQENDevice.h"
#include "game/nodes/GDialogNode.h"
#include "game/nodes/GNineGridHoleNode.h"
#include "nodes/TextNode.h"
#include "scene/TemplateCollectionNode.h"
#include "video/textures/AtlasTextureResource.h"

#include "engine/audio/AudioFixtures.h"
#include "game/level/LevelTestSupport.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qen {
namespace test {

// Notes every own state it plays. A state mapped to a frame takes that
// frame on, as the circle states of the real overlay do.
class RecordingHoleNode : public GNineGridHoleNode {
public:
    using GNineGridHoleNode::GNineGridHoleNode;

    void setOwnState(SNameId stateId, StateFallback fallback = nullptr, SNameId reportedId = SNameId()) override {
        Played.push_back(stateId.getName().c_str());
        auto frame = Frames.find(Played.back());
        if (frame != Frames.end())
            setAtlasTexture(frame->second);
        GNineGridHoleNode::setOwnState(stateId, fallback, reportedId);
    }

    bool played(const std::string& state) const {
        return std::find(Played.begin(), Played.end(), state) != Played.end();
    }

    std::vector<std::string> Played;
    std::map<std::string, AtlasTextureResource*> Frames;
};

// A tutorial window template with every part the controller dresses.
inline void addWindowTemplate(TemplateCollectionNode* templates, const char* name) {
    auto* window = new GDialogNode(SContentKey(), templates);
    window->setName(SNameId(name));
    window->releaseRef();
    addNamed(window, "Darkening");
    addNamed(window, "VARNO");
    addNamed(window, "Character");
    addNamed<ButtonNode>(window, "SkipButton");
    BaseNode* hintWindow = addNamed(window, "HintWindow");
    addNamed<TextNode>(hintWindow, "Text");
    addNamed<ButtonNode>(hintWindow, "SkipTutorialButton");
    window->onLoaded();
}

// The four windows, the arrow, the hole and the guideline, indexed.
inline void addTutorialTemplates(TemplateCollectionNode* templates) {
    for (const char* name :
         {"TutorialWindow", "TutorialWindowQuest", "TutorialWindowSmall", "TutorialWindowQuestSmall"})
        addWindowTemplate(templates, name);
    addNamed(templates, "TutorialArrowNew");
    addNamed<GNineGridHoleNode>(templates, "TutorialHole");
    addNamed(templates, "Guideline");
    templates->onLoaded();
}

inline std::vector<std::string>& cueJournal() {
    static std::vector<std::string> journal;
    return journal;
}

// Registers a cue of one scripted sound under the name (once per process)
// and empties the journal. `tracked` cues announce their end to every
// receiver.
inline CSoundCue* registerJournalledCue(const char* name, bool tracked = false) {
    CSoundManager* sounds = getDevice()->SoundManager.get();
    const SNameId id(name);
    // Instances of earlier tests would count as playing.
    for (CSoundCue* playing : sounds->getPlaying())
        if (playing->getCueId() == id.getId())
            playing->stop(0);
    sounds->update(0);
    cueJournal().clear();
    if (CSoundCue* existing = sounds->findTemplate(id.getId()))
        return existing;
    auto* cue = new CSoundCue(id.getId());
    cue->TrackPlayStates = tracked;
    auto* sound = new CScriptedSound(name, &cueJournal());
    cue->addSound(sound);
    sound->releaseRef();
    sounds->registerCue(cue);
    cue->releaseRef();
    return cue;
}

inline size_t plays(const char* name) {
    return static_cast<size_t>(std::count(cueJournal().begin(), cueJournal().end(), std::string("play ") + name));
}

} // namespace test
} // namespace qen
