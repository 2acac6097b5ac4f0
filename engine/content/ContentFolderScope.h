#pragma once

#include "content/IContentManager.h"
#include "core/containers/String.h"

namespace qen {

// Keeps a file's name on the content manager's folder stack for as long as
// the scope lives, so that the relative paths a processor meets while it
// reads the file resolve against the file's folder. Without a manager it
// does nothing.
class ContentFolderScope {
public:
    ContentFolderScope(IContentManager* manager, const core::stringw& fileName) : Manager(manager) {
        if (Manager)
            Manager->pushFolder(fileName);
    }
    ~ContentFolderScope() {
        if (Manager)
            Manager->popFolder();
    }

    ContentFolderScope(const ContentFolderScope&) = delete;
    ContentFolderScope& operator=(const ContentFolderScope&) = delete;

private:
    IContentManager* Manager;
};

} // namespace qen
