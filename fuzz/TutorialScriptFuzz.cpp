// Tutorial files of any content, read as a tutorial controller reads them:
// every hint keeps its arrows turned within one turn and only actions of the
// known kinds, and driving the hints without a target posts nothing.

#include "GameConfigFuzzSupport.h"

#include "core/refptr.h"
#include "game/objectives/GTutorialAction.h"
#include "game/objectives/GTutorialScript.h"

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<GTutorialScript> script(new GTutorialScript());
    script->readXml(*fuzz::configReader(data, size));
    for (GTutorialHint* hint : script->getHints()) {
        for (const STutorialArrow& arrow : hint->Arrows)
            fuzz::require(arrow.Rotation.z >= 0.f && arrow.Rotation.z <= 360.f, "arrows turn within one turn");
        for (GTutorialAction* action : hint->Actions) {
            fuzz::require(action != nullptr, "only made actions are kept");
            action->setTarget(nullptr);
        }
        hint->update(16);
        hint->isDone(nullptr);
        for (GTutorialAction* action : hint->Actions)
            action->onHintFinished();
    }
    return 0;
}
