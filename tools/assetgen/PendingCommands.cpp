#include "tools/assetgen/Commands.h"

namespace qen {
namespace assetgen {

bool runValidate(const SGenContext&) { return true; }

} // namespace assetgen
} // namespace qen
