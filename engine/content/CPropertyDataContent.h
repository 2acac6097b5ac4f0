#pragma once

#include "core/properties/IPropertyData.h"

namespace qen {

class CContentManager;
class IContent;

// The shared part of the property values that refer to a content (an atlas
// frame, a file path, a font, a sound) instead of holding plain data. In
// text and XML such a value is the content's path: reading the text asks
// the value's content manager for the content, writing it turns the
// content's name back into a path relative to the manager's current folder.
//
// A value holds one reference of its content (or none) and keeps, without
// owning it, the content manager that resolves its text: the one it was made
// with, or the manager of the last content it took. A value without a
// manager ignores text. Two values are equal when they are of one class and
// hold the same content object.
class CPropertyDataContent : public IPropertyData {
public:
    ~CPropertyDataContent() override;

    CPropertyDataContent(const CPropertyDataContent&) = delete;
    CPropertyDataContent& operator=(const CPropertyDataContent&) = delete;

    // The content's name made relative to the manager's current folder (as
    // it stands without a manager); the empty text without a content.
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    // Widens the bytes one by one and reads the wide text.
    void fromString(const core::stringc& text) override;
    bool equals(const IPropertyData* other) const override;

    // No reference for the caller.
    IContent* getContent() const { return Content; }
    CContentManager* getContentManager() const { return Manager; }

protected:
    explicit CPropertyDataContent(CContentManager* manager) : Manager(manager) {}

    // Releases the old content and holds the new one (grabbed); a content
    // brings its own manager, null keeps the manager as it was.
    void holdContent(IContent* content);
    // Holds the manager's content of `type` named by the text, relative to
    // the manager's current folder; null (clearing the value) when it cannot
    // be loaded. Nothing without a manager.
    void loadContent(u32 type, const core::stringw& path);
    // Makes `out` hold `content`; false when it held it already.
    static bool handTo(CPropertyDataContent* out, IContent* content);
    // The switch of values that cannot blend: the end value's content from
    // t = 1 on, the start value's before; true when `out` changed.
    bool interpolateBySwitch(const IPropertyData* to, IPropertyData* out, f32 t) const;

private:
    IContent* Content = nullptr;
    CContentManager* Manager = nullptr;
};

} // namespace qen
