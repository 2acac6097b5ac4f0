/*
 * Maps the type text of an objective to a newly allocated objective of the matching class. The
 * comparison is exact and case-sensitive, so a new kind of objective can be created here only once
 * it has its own branch.
 */
#include "game/objectives/GObjectiveBase.h"
#include "game/objectives/GStageFlowObjectives.h"
#include "game/objectives/GTypedObjectives.h"

namespace qen {

GObjectiveBase* createObjective(const core::stringw& type) {
    if (type == L"Workers")
        return new GWorkersLevelObjective();
    if (type == L"CraftItem")
        return new GCraftItemObjective();
    if (type == L"TypedHistoryActionsCount")
        return new GTypedHistoryActionsCountLevelObjective();
    if (type == L"TypedHistoryActionsCountWithTutorial")
        return new GTypedHistoryActionsCountWithTutorialObjective();
    if (type == L"UserStageCompleteObjective")
        return new GUserStageCompleteObjective();
    if (type == L"FirstPhantomObjective")
        return new GFirstPhantomObjective();
    if (type == L"MajorCompressedObjectiveName")
        return new GMajorCompressedObjective();
    if (type == L"LeaveDilizhansObjectiveName")
        return new GLeaveDilizhansObjective();
    // An unknown type yields null, so callers must check before use.
    return nullptr;
}

} // namespace qen
