#pragma once

#include "content/ContentTypes.h"
#include "content/SContentKey.h"
#include "core/Types.h"
#include "core/events/IEventHandler.h"

namespace qen {

// How the content manager hands a content out.
enum E_CONTENT_FLAG : u32 {
    // The cached instance itself goes, with one more reference, to everyone.
    ECF_SHARED = 1,
    // Never cached: every request loads anew and gets the loaded instance.
    ECF_NOT_CACHED = 2
};

// Base of everything the engine loads from a file and may cache: scene
// nodes, images, textures, atlases, fonts, particles, sounds. A content with
// neither flag is a prototype: the cache keeps it and each requester gets a
// clone, so a class whose clone gives null sets one of the flags. Shared
// through its reference count; the cache holds one reference.
class IContent : public IEventHandler {
public:
    explicit IContent(const SContentKey& key) : ContentKey(key) {}

    // A new content of the same class and values, owned by the caller; null
    // for classes that are only ever shared or loaded anew.
    virtual IContent* clone() { return nullptr; }

    // The type code of the class (see E_CONTENT_TYPE); constant per class.
    virtual u32 getContentType() const = 0;

    u32 getContentFlags() const { return ContentFlags; }
    void setContentFlags(u32 flags) { ContentFlags = flags; }
    bool hasContentFlag(E_CONTENT_FLAG flag) const { return (ContentFlags & flag) != 0; }

    const SContentKey& getContentKey() const { return ContentKey; }

protected:
    u32 ContentFlags = 0;
    SContentKey ContentKey;
};

} // namespace qen
