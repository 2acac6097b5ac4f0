// The validate subcommand: the data checks and the engine checks over the
// written data, every fault on its own line, exit status 1 when any.

#include "tools/assetgen/Commands.h"
#include "tools/assetgen/DataChecks.h"
#include "tools/assetgen/EngineChecks.h"

#include <iostream>

namespace qen {
namespace assetgen {

bool runValidate(const SGenContext& context) {
    std::vector<std::string> faults;
    checkData(context, faults);
    checkWithEngine(context, faults);
    for (const std::string& fault : faults)
        std::cerr << "fault: " << fault << "\n";
    if (!faults.empty())
        reportError(std::to_string(faults.size()) + " fault(s) in the data of " + context.OutDir);
    return faults.empty();
}

} // namespace assetgen
} // namespace qen
