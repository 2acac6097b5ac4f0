#pragma once

#include "core/containers/SNameId.h"

namespace qen {

class BaseNode;

// The game's shared vocabulary of names: sound cues, tutorial window
// templates, resources, character templates, node names and node states.
// Every game source file includes this header. The constants are inline
// variables, so the whole program holds one copy of each, interned during
// static initialisation before any code of an including file runs (the name
// registry builds itself on first use). Reading one is a plain load.
namespace GameNameConstants {

// Sound cues.
inline const SNameId CampSetup{"CampSetup"};
inline const SNameId ResourcesAppear{"ResourcesAppear"};
inline const SNameId Inventory{"Inventory"};
inline const SNameId TaskComplete{"TaskComplete"};
inline const SNameId NewTask{"NewTask"};
inline const SNameId EndTask{"EndTask"};
inline const SNameId ObjectInaccessible{"ObjectInaccessible"};
inline const SNameId Tutorial{"Tutorial"};
inline const SNameId ObjectiveWindow{"ObjectiveWindow"};
inline const SNameId Dwarf{"Dwarf"};
inline const SNameId Dialogues{"Dialogues"};
inline const SNameId Transformation{"Transformation"};
inline const SNameId HeroCrossing{"HeroCrossing"};
inline const SNameId NewResources{"NewResources"};
inline const SNameId LevelComplete{"LevelComplete"};
inline const SNameId HideObject{"HideObject"};
inline const SNameId ShowObject{"ShowObject"};
inline const SNameId SpiderForward{"SpiderForward"};
inline const SNameId SpiderBackward{"SpiderBackward"};
inline const SNameId CharacterSatisfied{"CharacterSatisfied"};
inline const SNameId CharacterUnsatisfied{"CharacterUnsatisfied"};
inline const SNameId TutorialWindow{"TutorialWindow"};
inline const SNameId ButtonMissed{"ButtonMissed"};
inline const SNameId ButtonClick{"ButtonClick"};
inline const SNameId ButtonOver{"ButtonOver"};
inline const SNameId MenuMusic{"MenuMusic"};
inline const SNameId MainMenuAmbient{"MainMenuAmbient"};
inline const SNameId AlmostEnd{"AlmostEnd"};
inline const SNameId TimeOver{"TimeOver"};
inline const SNameId SoundVolumeChange{"SoundVolumeChange"};

// Tutorial window templates. The first shares its text, and so its id, with
// the sound cue TutorialWindow.
inline const SNameId TutorialWindowTemplate{"TutorialWindow"};
inline const SNameId TutorialWindowQuest{"TutorialWindowQuest"};
inline const SNameId TutorialWindowSmall{"TutorialWindowSmall"};
inline const SNameId TutorialWindowQuestSmall{"TutorialWindowQuestSmall"};

// Resources: the kinds of building costs, production and the inventory.
inline const SNameId Materials{"Materials"};
inline const SNameId Gold{"Gold"};
inline const SNameId Workers{"Workers"};
inline const SNameId Stone{"Stone"};
inline const SNameId Food{"Food"};

// Character templates of a level.
inline const SNameId Player1{"Player1"};
inline const SNameId CharacterTroll1{"CharacterTroll1"};
inline const SNameId Worker1{"Worker1"};
inline const SNameId CharacterWizard1{"CharacterWizard1"};

// Node names.
inline const SNameId SkipTutorialButton{"SkipTutorialButton"};

// Node states.
inline const SNameId NormalHighlight{"NormalHighlight"};
inline const SNameId DeficitHighlight{"DeficitHighlight"};
inline const SNameId Appear{"Appear"};
inline const SNameId Disappear{"Disappear"};
inline const SNameId Show{"Show"};
inline const SNameId Hide{"Hide"};
inline const SNameId Enabled{"Enabled"};
inline const SNameId Disabled{"Disabled"};

} // namespace GameNameConstants

// True exactly for the five resource names (Materials, Gold, Workers, Stone,
// Food); buildings, hints and the inventory tell resources from items by it.
bool isResourceName(SNameId id);

// Sets the width of a node's "Bounds" (which marks its transform dirty);
// nothing for a null node.
void setNodeBoundsWidth(BaseNode* node, f32 width);

} // namespace qen
