/*
 * Copies the path out of its key and opts out of caching.
 */
#include "device/CFilePathContent.h"

namespace qen {

CFilePathContent::CFilePathContent(const SContentKey& key) : IContent(key), Path(key.getName()) {
    ContentFlags = ECF_NOT_CACHED;
}

} // namespace qen
