#pragma once

// SHA-256 of a byte string, as 64 lower-case hex digits, for the data
// manifest.

#include <string>

namespace qen {
namespace assetgen {

std::string sha256Hex(const std::string& bytes);

} // namespace assetgen
} // namespace qen
