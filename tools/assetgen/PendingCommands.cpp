#include "tools/assetgen/Commands.h"

namespace qen {
namespace assetgen {

bool runImages(const SGenContext&) { return true; }
bool runArt(const SGenContext&, const std::string&) { return true; }
bool runAtlas(const SGenContext&) { return true; }
bool runFonts(const SGenContext&) { return true; }
bool runAudio(const SGenContext&) { return true; }
bool runScenes(const SGenContext&) { return true; }
bool runValidate(const SGenContext&) { return true; }

} // namespace assetgen
} // namespace qen
