/*
 * Supplies the shared run cycle of the animators: start attaches one to a scheduler and marks it
 * running, and stop or a derived type ends the run through sendFinished, which tells the owning
 * state. The remaining helpers give derived types a common opening tag for their XML and a common
 * start for their clones.
 */
#include "scene/Animator.h"

#include "core/events/RouteEvent.h"
#include "core/refptr.h"
#include "core/threads/CScheduler.h"
#include "core/xml/IXMLWriter.h"
#include "scene/events/CEventNodeState.h"

namespace qen {

Animator::Animator() { interval = kDefaultInterval; }

// The TimerClient part takes the animator off its scheduler.
Animator::~Animator() = default;

void Animator::bind(BaseNode* node) { target = node; }

bool Animator::start(CScheduler* scheduler) {
    setScheduler(scheduler);
    running = true;
    return true;
}

// The running flag is cleared in sendFinished alone, so a stop without `notify` detaches the timer
// but leaves isRunning() as it was.
void Animator::stop(bool /*finish*/, bool notify) {
    if (IScheduler* scheduler = getScheduler())
        scheduler->remove(this);
    if (notify)
        sendFinished(0, false);
}

bool Animator::tick(u32 /*elapsed*/) { return false; }

bool Animator::sendFinished(s32 timeMs, bool looped) {
    // Cleared before the event goes out, so the state's handler already sees a stopped animator,
    // and cleared even when there is no state to tell.
    running = false;
    if (!state || (state->getCategoryMask() & EEC_NODE) == 0)
        return false;
    core::refptr<CEventAnimatorFinished> event(new CEventAnimatorFinished(this, timeMs, looped));
    return RouteEvent(state, ERM_DIRECT, event.get());
}

void Animator::writeElementStart(IXMLWriter* writer,
                                 const core::stringw& elementName,
                                 const core::array<core::stringw>& names,
                                 const core::array<core::stringw>& values) const {
    // Names and values pair up by position, so each push to one array needs its push to the other.
    // The tag stays open, and the caller has to close it.
    core::array<core::stringw> allNames;
    core::array<core::stringw> allValues;
    allNames.push_back(core::stringw(L"Type"));
    allValues.push_back(getTypeName());
    if (!nameId.isEmpty()) {
        allNames.push_back(core::stringw(L"Name"));
        allValues.push_back(core::stringw(nameId.getName().c_str()));
    }
    allNames.append(names);
    allValues.append(values);
    writer->writeElement(elementName.c_str(), false, allNames, allValues);
    writer->writeLineBreak();
}

void Animator::copyBaseSettingsTo(Animator& copy) const {
    copy.nameId = nameId;
    copy.setInterval(getInterval());
}

} // namespace qen
