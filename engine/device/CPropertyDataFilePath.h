#pragma once

#include "core/properties/IPropertyData.h"
#include "core/refptr.h"

namespace qen {

class CContentManager;
class IContent;

// The property value of type "filePath": a path that names a file without
// loading it (a video clip, a frame to load later). Its text is the path
// relative to the content manager's current folder; reading text resolves
// it against that folder into a CFilePathContent, which the value holds
// (one reference). The manager is not owned and must outlive the value; a
// value without one ignores text.
class CPropertyDataFilePath : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_FILE_PATH, L"filePath", L"CPropertyDataFilePath")

    // An empty value that resolves its text through the manager.
    explicit CPropertyDataFilePath(CContentManager* manager = nullptr);
    // A value holding the content (grabbed), with the manager of its key.
    explicit CPropertyDataFilePath(IContent* content);

    // Holds the content instead; a null content leaves the manager as it is.
    void setContent(IContent* content);
    // No reference for the caller; null while the value holds none.
    IContent* getContent() const { return Content.get(); }
    CContentManager* getContentManager() const { return Manager; }

    IPropertyData* clone() const override;
    // The content's path made relative to the manager's current folder;
    // empty without content.
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    // Empty text keeps the path held.
    void fromStringW(const core::stringw& text) override;
    void fromString(const core::stringc& text) override;
    // True for a file-path value holding the same content object.
    bool equals(const IPropertyData* other) const override;
    // Paths do not interpolate: false.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;

private:
    core::refptr<IContent> Content;
    CContentManager* Manager = nullptr;
};

// Registers "filePath" with the engine services' property value factory.
void registerFilePathPropertyValue();

} // namespace qen
