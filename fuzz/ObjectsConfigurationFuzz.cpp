// Objects configurations of any content: building templates, worker kinds,
// work states and work texts. The input is read as one document, then
// loaded again as each of the three documents the game loads, where a
// template or worker defined twice keeps its first definition. Every
// template and worker is found by its name, and every template's modifiers
// stay finite.

#include "GameConfigFuzzSupport.h"

#include "game/app/GBuildingConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GWorkerDescription.h"

#include <string>

using namespace qen;

namespace {

void checkLookups(const GObjectsConfiguration& objects) {
    for (auto it = objects.BuildingTemplates.getConstIterator(); !it.atEnd(); ++it) {
        const GBuildingConfiguration* record = it->getValue().get();
        fuzz::require(record != nullptr, "templates are records");
        fuzz::require(objects.findBuildingTemplate(it->getKey()) == record, "templates are found by name");
        if (record->LevelModifiers)
            fuzz::requireFiniteModifiers(record->LevelModifiers->Modifiers);
        WorkActionDisplayName(objects, *record, L"Build");
    }
    for (auto it = objects.WorkerDescriptions.getConstIterator(); !it.atEnd(); ++it)
        fuzz::require(objects.findWorkerDescription(it->getKey()) == it->getValue().get(), "workers are found by name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<GObjectsConfiguration> objects(new GObjectsConfiguration());
    objects->readXml(*fuzz::configReader(data, size));
    checkLookups(*objects);

    const core::refptr<test::MemoryFileSystem> files(new test::MemoryFileSystem());
    for (const wchar_t* path : GObjectsConfiguration::DocumentPaths)
        files->add(path, std::string(reinterpret_cast<const char*>(data), size));
    fuzz::require(objects->load(files.get()), "loading with a file system succeeds");
    checkLookups(*objects);
    objects->clear();
    return 0;
}
