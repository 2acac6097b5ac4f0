#include "tools/assetgen/Commands.h"

namespace qen {
namespace assetgen {

bool runScenes(const SGenContext&) { return true; }
bool runValidate(const SGenContext&) { return true; }

} // namespace assetgen
} // namespace qen
