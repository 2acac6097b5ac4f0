/*
 * Drives a group of random event requests as one, passing start, suspension and stop to each in
 * list order.
 */
#include "game/app/GRandomEventList.h"

#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"

namespace qen {

void GRandomEventList::readXml(IXMLReader& reader) {
    readTypedElements(reader, L"RandomEvents", L"Event", "Random event", Requests);
}

void GRandomEventList::start(IEventHandler* target, IScheduler* scheduler) {
    for (const core::refptr<GRandomEventRequest>& request : Requests) {
        request->start(target, scheduler);
        // Must follow start(), which draws the wait this tick shortens: 1000 ms drawn leaves 700.
        // A request still suspended ignores it.
        request->tick(StartTickMs);
        request->Suspended = false;
    }
}

void GRandomEventList::setSuspended(bool suspended) {
    for (const core::refptr<GRandomEventRequest>& request : Requests)
        request->Suspended = suspended;
}

void GRandomEventList::stop() {
    for (const core::refptr<GRandomEventRequest>& request : Requests)
        request->stop();
}

} // namespace qen
