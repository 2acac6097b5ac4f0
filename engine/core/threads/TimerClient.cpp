/*
 * Moves a client between schedulers by calling remove and then add; the back pointer itself is
 * left for the schedulers to set.
 */
#include "core/threads/TimerClient.h"

#include "core/threads/IScheduler.h"

namespace qen {

TimerClient::~TimerClient() {
    if (scheduler)
        scheduler->remove(this);
}

void TimerClient::setScheduler(IScheduler* newScheduler) {
    if (newScheduler == scheduler)
        return;
    if (scheduler)
        scheduler->remove(this);
    if (newScheduler)
        newScheduler->add(this);
}

} // namespace qen
