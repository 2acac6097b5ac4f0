#pragma once

#include "content/IContent.h"
#include "content/SContentKey.h"
#include "core/Types.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"
#include "core/io/IReadFile.h"

namespace qen {

// Where the game and the engine ask for content by type code and path. See
// CContentManager for the rules; processors reach the manager through this
// interface to load what a file refers to and to resolve its relative paths.
class IContentManager : public IEventHandler {
public:
    // When off, nothing new enters the cache; what is cached stays usable.
    virtual void setCaching(bool caching) = 0;
    virtual bool isCaching() const = 0;

    // Caches the content under its own key, or under the given one, holding
    // one reference. False for null, with caching off, for a content never
    // to be cached, and when the type already holds that name.
    virtual bool addToCache(IContent* content) = 0;
    virtual bool addToCache(const SContentKey& key, IContent* content) = 0;
    // Drops the cache entry of the content's type and own key, if any.
    virtual void removeFromCache(IContent* content) = 0;
    // Drops every cached content that nothing but the cache holds.
    virtual void removeUnused() = 0;
    virtual void clearCache() = 0;

    // The folder stack: a processor pushes the name of the file it reads, so
    // that relative paths written in it resolve against that file's folder.
    virtual void pushFolder(const core::stringw& path) = 0;
    // The top entry, removed; the empty string when only the bottom is left.
    virtual core::stringw popFolder() = 0;
    virtual core::stringw makePathAbsolute(const core::stringw& path) const = 0;
    virtual core::stringw makePathRelative(const core::stringw& path) const = 0;
    // Whether the path is on the folder stack, that is, names a file being
    // read right now; a processor asks before it reads a file that may refer
    // to itself, directly or through others. Exact comparison.
    virtual bool isOnFolderStack(const core::stringw& path) const = 0;
    // How many entries the folder stack holds, its bottom entry included.
    virtual u32 getFolderDepth() const = 0;

    // The content of the type at the path (resolved against the folder stack
    // when `relative`), or null. Carries one reference for the caller.
    virtual IContent* getContent(u32 type, const core::stringw& path, bool relative) = 0;
    // The same for an open file, named as the file names itself; the file
    // stays the caller's.
    virtual IContent* getContent(u32 type, IReadFile* file) = 0;
    // The cached content of the type and name, without a reference; null when
    // none. The key's manager is not compared.
    virtual IContent* findCached(u32 type, const SContentKey& key) const = 0;
    // Writes the content through the processor of the type; `userData` goes
    // to the processor unchanged.
    virtual bool saveContent(u32 type, IContent* content, const core::stringw& path, void* userData) = 0;
};

} // namespace qen
