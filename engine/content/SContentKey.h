#pragma once

#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

class CContentManager;

// The identity of a content: the manager that made it (and that the content
// uses to load what it refers to) and the id of its name in the wide-name
// registry: a pointer and an integer, so cache lookups never compare strings.
struct SContentKey {
    SContentKey() = default;
    // Interns the name; the manager is not owned and may be null.
    SContentKey(CContentManager* contentManager, const core::stringw& name);

    // The content's name, normally the full path of its file.
    const core::stringw& getName() const;

    CContentManager* manager = nullptr;
    s32 nameId = -1;
};

} // namespace qen
