/*
 * Fills the shared object maps from three documents and answers lookups in them by name id.
 * Loading empties the templates, worker kinds and work states, then runs each document through the
 * same element dispatch, where nested readers take over for elements with children. Repeated
 * definitions follow two rules: inserted records keep the first, while work descriptions are
 * assigned and so keep the last.
 */
#include "game/app/GObjectsConfiguration.h"

#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigText.h"
#include "game/app/GConfigXml.h"

namespace qen {

namespace {

// A number list attribute; an absent one gives none.
core::array<s32> listAttribute(const IXMLReader& reader, const wchar_t* name) {
    return parseIntList(attributeText(reader, name));
}

void readWorkDescriptions(GObjectsConfiguration& objects, IXMLReader& reader) {
    GElementWalk walk(reader, L"WorkDescriptions");
    while (walk.next()) {
        if (walk.isElement())
            objects.WorkDescriptions[nameIdOf(reader.getNodeName())] = valueText(reader);
    }
}

void readWorkerAction(GObjectsConfiguration& objects, IXMLReader& reader) {
    // Taken before the walk starts, because the attributes belong to the element the reader stands
    // on and the walk moves it.
    const SNameId workerTemplate = attributeNameId(reader, L"Name");
    GElementWalk walk(reader, L"WorkerAction");
    while (walk.next()) {
        if (!walk.isElement(L"State"))
            continue;
        SWorkStateTimes times;
        times.AnimTime = listAttribute(reader, L"AnimTime");
        // Filled in before ActionTime is looked at, since that list falls back on this one: a
        // state with neither attribute ends with [300] in both.
        if (times.AnimTime.empty())
            times.AnimTime.push_back(SWorkStateTimes::DefaultAnimTime);
        times.ActionTime = listAttribute(reader, L"ActionTime");
        if (times.ActionTime.empty())
            times.ActionTime = times.AnimTime;
        // A state defined twice keeps its first times.
        objects.WorkerActions[workerTemplate].insert(attributeNarrow(reader, L"Postfix"), times);
    }
}

} // namespace

const wchar_t* const GObjectsConfiguration::DocumentPaths[3] = {
    L"levels/common/BuildingsConfiguration.xml",
    L"levels/common/WorkersConfiguration.xml",
    L"levels/common/WorkersStateTimes.xml",
};

GObjectsConfiguration::~GObjectsConfiguration() { clear(); }

bool GObjectsConfiguration::load(IFileSystem* fileSystem) {
    // Emptied before the check, so a null file system leaves no templates or workers from the
    // previous load behind.
    clear();
    if (!fileSystem) {
        core::log(ELL_ERROR, "Objects configuration: no file system to read from");
        return false;
    }
    // Order matters: if two documents define the same building or worker, the record from the
    // earlier path stays.
    for (const wchar_t* path : DocumentPaths) {
        core::refptr<IXMLReader> reader(fileSystem->createXMLReader(path));
        if (reader)
            readXml(*reader);
    }
    return true;
}

void GObjectsConfiguration::readXml(IXMLReader& reader) {
    GElementWalk walk(reader, L"ObjectsConfiguration");
    while (walk.next()) {
        if (walk.isElement(L"Building")) {
            core::refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
            // The record must be read before it is inserted, as reading supplies the Name used as
            // its key.
            ReadBuildingConfiguration(*record, reader);
            BuildingTemplates.insert(record->Name, record);
        } else if (walk.isElement(L"WorkDescriptions")) {
            readWorkDescriptions(*this, reader);
        } else if (walk.isElement(L"Worker")) {
            core::refptr<GWorkerDescription> worker(new GWorkerDescription());
            worker->readXml(reader);
            WorkerDescriptions.insert(worker->Name, worker);
        } else if (walk.isElement(L"WorkerAction")) {
            readWorkerAction(*this, reader);
        }
    }
}

void GObjectsConfiguration::clear() {
    releaseBuildingTemplates();
    WorkerDescriptions.clear();
    WorkerActions.clear();
}

void GObjectsConfiguration::releaseBuildingTemplates() { BuildingTemplates.clear(); }

// The pointer is borrowed from the map's reference; a caller that keeps it past the next clear()
// or load() needs a reference of its own.
GBuildingConfiguration* GObjectsConfiguration::findBuildingTemplate(SNameId name) const {
    const auto* node = BuildingTemplates.find(name);
    return node ? node->getValue().get() : nullptr;
}

GWorkerDescription* GObjectsConfiguration::findWorkerDescription(SNameId name) const {
    const auto* node = WorkerDescriptions.find(name);
    return node ? node->getValue().get() : nullptr;
}

const core::stringw& GObjectsConfiguration::findWorkDescription(const core::stringw& name) const {
    const auto* node = WorkDescriptions.find(nameIdOf(name));
    return node ? node->getValue() : core::stringw::emptyString();
}

core::stringw WorkActionDisplayName(const GObjectsConfiguration& objects,
                                    const GBuildingConfiguration& record,
                                    const core::stringw& actionName) {
    constexpr s32 FirstUpgradeLevel = 2;
    // With a Build.Name of "Build", a level 2 record gives the text of "Upgrade" for "Build" but
    // the action's own text for any other; at level 1 "Build" keeps its own too.
    if (record.Level >= FirstUpgradeLevel && actionName == record.Build.Name)
        return objects.findWorkDescription(L"Upgrade");
    return objects.findWorkDescription(actionName);
}

} // namespace qen
