/*
 * Converts between path text and a held content object: the manager makes text absolute on the way
 * in and relative on the way out, so the same content can give different text once the manager's
 * current folder changes.
 */
#include "device/CPropertyDataFilePath.h"

#include "core/CEngineServices.h"
#include "core/properties/CPropertyDataFactory.h"
#include "device/CContentManager.h"
#include "device/CFilePathContent.h"

namespace qen {

namespace {

IPropertyData* createFilePathValue(CContentManager* manager) { return new CPropertyDataFilePath(manager); }

} // namespace

CPropertyDataFilePath::CPropertyDataFilePath(CContentManager* manager) : Manager(manager) {}

CPropertyDataFilePath::CPropertyDataFilePath(IContent* content) { setContent(content); }

void CPropertyDataFilePath::setContent(IContent* content) {
    Content.share(content);
    // A null content drops the one held but keeps the manager, so later text can still be
    // resolved.
    if (content)
        Manager = content->getContentKey().manager;
}

IPropertyData* CPropertyDataFilePath::clone() const {
    CPropertyDataFilePath* copy = new CPropertyDataFilePath(Manager);
    // The content object is shared, so the clone equals the original until one of them takes new
    // content.
    copy->Content = Content;
    return copy;
}

core::stringw CPropertyDataFilePath::toStringW() const {
    if (!Content)
        return core::stringw();
    const core::stringw& path = Content->getContentKey().getName();
    // Without a manager the path goes out exactly as the key stores it.
    return Manager ? Manager->makePathRelative(path) : path;
}

core::stringc CPropertyDataFilePath::toString() const { return core::stringc(toStringW()); }

void CPropertyDataFilePath::fromStringW(const core::stringw& text) {
    if (!Manager || text.empty())
        return;
    // Each call makes a new object, so two values read from the same text do not compare equal.
    Content = core::refptr<IContent>(new CFilePathContent(SContentKey(Manager, Manager->makePathAbsolute(text))));
}

void CPropertyDataFilePath::fromString(const core::stringc& text) { fromStringW(core::stringw(text)); }

bool CPropertyDataFilePath::equals(const IPropertyData* other) const {
    const CPropertyDataFilePath* path = propertyCast<CPropertyDataFilePath>(other);
    return path && path->Content == Content;
}

bool CPropertyDataFilePath::interpolate(const IPropertyData*, IPropertyData*, f32) const { return false; }

void registerFilePathPropertyValue() {
    CEngineServices* services = CEngineServices::instance();
    // Without services or a factory, nothing is registered.
    if (CPropertyDataFactory* factory = services ? services->getPropertyDataFactory() : nullptr)
        factory->registerType(L"filePath", &createFilePathValue);
}

} // namespace qen
