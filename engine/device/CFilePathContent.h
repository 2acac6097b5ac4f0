#pragma once

#include "core/containers/String.h"
#include "device/IContent.h"

namespace qen {

// The content a file-path property value makes from its text: a path, and
// nothing loaded from it. Its key is {content manager, id of the resolved
// path}; it is never cached and never cloned. Costs the key and a copy of
// the path.
class CFilePathContent : public IContent {
public:
    explicit CFilePathContent(const SContentKey& key);

    u32 getContentType() const override { return ECT_FILE_PATH; }

    // The resolved path, as the key names it.
    const core::stringw& getPath() const { return Path; }

private:
    core::stringw Path;
};

} // namespace qen
