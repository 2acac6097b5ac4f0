/*
 * Holds one counted reference to a content and converts between it and path text. A change of
 * content goes through holdContent, which also adopts the new content's manager; that manager
 * later resolves text and shortens written paths. Narrow text is widened and passed to the derived
 * class's fromStringW, so both forms share one parser.
 */
#include "content/CPropertyDataContent.h"

#include "content/CContentManager.h"
#include "content/IContent.h"

namespace qen {

namespace {

// The value as a content value of the same class as `self`, else null.
template <class Value, class Other>
Value* sameClass(const CPropertyDataContent& self, Other* other) {
    // The static_cast below relies on equal type ids meaning the same class.
    if (!other || other->getTypeId() != self.getTypeId())
        return nullptr;
    return static_cast<Value*>(other);
}

} // namespace

CPropertyDataContent::~CPropertyDataContent() {
    if (Content)
        Content->releaseRef();
}

core::stringw CPropertyDataContent::toStringW() const {
    if (!Content)
        return core::stringw();
    const core::stringw& name = Content->getContentKey().getName();
    return Manager ? Manager->makePathRelative(name) : name;
}

core::stringc CPropertyDataContent::toString() const { return core::stringc(toStringW()); }

void CPropertyDataContent::fromString(const core::stringc& text) {
    core::stringw wide;
    wide.setCapacity(text.size() + 1);
    // The step through u8 keeps high bytes positive: 0xE9 becomes 0x00E9 instead of being
    // sign-extended where char is signed.
    for (u32 i = 0; i < text.size(); ++i)
        wide.append(static_cast<wchar_t>(static_cast<u8>(text[i])));
    fromStringW(wide);
}

bool CPropertyDataContent::equals(const IPropertyData* other) const {
    const auto* same = sameClass<const CPropertyDataContent>(*this, other);
    return same && same->Content == Content;
}

void CPropertyDataContent::holdContent(IContent* content) {
    if (content == Content)
        return;
    // Grabbed before the old content is released, because that release could drop the last
    // reference keeping the new one alive.
    if (content) {
        content->grab();
        Manager = content->getContentKey().manager;
    }
    if (Content)
        Content->releaseRef();
    Content = content;
}

void CPropertyDataContent::loadContent(u32 type, const core::stringw& path) {
    if (!Manager)
        return;
    IContent* loaded = Manager->getContent(type, path, true);
    holdContent(loaded);
    // holdContent took its own reference, so the one getContent gave the caller is returned here.
    if (loaded)
        loaded->releaseRef();
}

bool CPropertyDataContent::handTo(CPropertyDataContent* out, IContent* content) {
    if (!out || out->Content == content)
        return false;
    out->holdContent(content);
    return true;
}

bool CPropertyDataContent::interpolateBySwitch(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = sameClass<const CPropertyDataContent>(*this, to);
    auto* target = sameClass<CPropertyDataContent>(*this, out);
    if (!end || !target)
        return false;
    return handTo(target, t >= 1.f ? end->Content : Content);
}

} // namespace qen
