/*
 * Stores a path as a content of its own, so the base class's text conversion and reference
 * handling serve paths too. Text is made absolute, interned in a key and wrapped in a fresh
 * content.
 */
#include "content/CPropertyDataFilePath.h"

#include "content/CContentManager.h"

namespace qen {

CFilePathContent::CFilePathContent(const SContentKey& key) : IContent(key), Path(key.getName()) {
    setContentFlags(ECF_NOT_CACHED);
}

CPropertyDataFilePath::CPropertyDataFilePath(CContentManager* manager) : CPropertyDataContent(manager) {}

CPropertyDataFilePath::CPropertyDataFilePath(IContent* content) : CPropertyDataContent(nullptr) {
    holdContent(content);
}

IPropertyData* CPropertyDataFilePath::clone() const {
    // The manager is passed separately because holdContent does not set one for a null content.
    auto* copy = new CPropertyDataFilePath(getContentManager());
    copy->holdContent(getContent());
    return copy;
}

void CPropertyDataFilePath::fromStringW(const core::stringw& text) {
    CContentManager* manager = getContentManager();
    if (!manager || text.empty())
        return;
    auto* path = new CFilePathContent(SContentKey(manager, manager->makePathAbsolute(text)));
    holdContent(path);
    // Gives up the creation reference, leaving the value's own.
    path->releaseRef();
}

core::stringw CPropertyDataFilePath::getPath() const {
    return getContent() ? getContent()->getContentKey().getName() : core::stringw();
}

} // namespace qen
