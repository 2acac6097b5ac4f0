#pragma once

#include "core/containers/SNameId.h"

namespace qen {

class GObjectNode;
class GWorkerNode;

// What the stagecoach asks of a main office, which implements it beside
// its node base and IWorkerSource: its residents (the workers and story
// characters living there), handing them to the next office, and the
// expansion a stage may ask for.
class IResidentOffice {
public:
    virtual ~IResidentOffice() = default;

    // True when the residents have an entry for the kind, even an empty one.
    virtual bool hasResidentKind(SNameId kind) const = 0;
    // Makes the worker a resident and this office its home; null does
    // nothing.
    virtual void addResident(GWorkerNode* worker) = 0;
    // Sends the residents of the kind that are at home to the other office.
    virtual void moveResidentsTo(GObjectNode* office, SNameId kind) = 0;
    virtual bool isExpanded() const = 0;
    // Gives the office its expanding task (the office turns busy) and marks
    // it expanded; the task announces the stage ready when it ends.
    virtual void startExpanding() = 0;
};

// The object's resident office, or null for an object that is none.
IResidentOffice* residentOfficeOf(GObjectNode* object);

} // namespace qen
