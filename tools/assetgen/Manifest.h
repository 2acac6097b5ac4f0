#pragma once

// The manifest of the generated data: one "sha256  path" line for every file
// below assets/ and assets_en/, sorted by path, so that an unintended change
// of data shows as a changed line.

#include <string>

namespace qen {
namespace assetgen {

std::string buildManifest(const std::string& outDir);
// Compares the data with a manifest file; false with a list of the files
// that changed, are missing or are new.
bool checkManifest(const std::string& outDir, const std::string& manifestPath);

} // namespace assetgen
} // namespace qen
