#include "game/app/GRandomEventList.h"

#include "core/Log.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"

namespace qen {

void GRandomEventList::readXml(IXMLReader& reader) {
    Requests.clear();
    GElementWalk walk(reader, L"RandomEvents");
    while (walk.next()) {
        if (!walk.isElement(L"Event"))
            continue;
        const core::stringw& type = attributeText(reader, L"Type");
        core::refptr<GRandomEventRequest> request(GRandomEventRequest::create(type));
        if (!request) {
            core::log(ELL_WARNING, "Random event of unknown type \"%s\" skipped", core::stringc(type).c_str());
            continue;
        }
        request->readXml(reader);
        Requests.push_back(request);
    }
}

void GRandomEventList::start(IEventHandler* target, IScheduler* scheduler) {
    for (const core::refptr<GRandomEventRequest>& request : Requests) {
        request->start(target, scheduler);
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
