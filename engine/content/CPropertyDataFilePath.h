#pragma once

#include "content/CPropertyDataContent.h"
#include "content/IContent.h"

namespace qen {

// The content a file-path value holds: a resolved path and nothing else.
// It loads nothing and is never cached ("fpth"); the value holds its only
// reference.
class CFilePathContent : public IContent {
public:
    explicit CFilePathContent(const SContentKey& key);

    u32 getContentType() const override { return ECT_FILE_PATH; }
    const core::stringw& getPath() const { return Path; }

private:
    core::stringw Path;
};

// A property value naming a file by its path ("filePath", type id 14). Text
// is resolved against the content manager's current folder and kept as a
// content key, so that a path read from a scene file is written back
// relative to the file it is saved into. Reading never fails and opens
// nothing; an empty text keeps the path held before.
class CPropertyDataFilePath : public CPropertyDataContent {
    QEN_PROPERTY_DATA_REFLECTION(EPT_FILE_PATH, L"filePath", L"CPropertyDataFilePath")

    // An empty value whose text the manager will resolve.
    explicit CPropertyDataFilePath(CContentManager* manager = nullptr);
    // A value holding the content (grabbed; null allowed) with its manager.
    explicit CPropertyDataFilePath(IContent* content);

    // The same content; without one, the same manager.
    IPropertyData* clone() const override;
    void fromStringW(const core::stringw& text) override;
    // Paths do not interpolate.
    bool interpolate(const IPropertyData*, IPropertyData*, f32) const override { return false; }

    // The resolved path; empty without a content.
    core::stringw getPath() const;
};

} // namespace qen
