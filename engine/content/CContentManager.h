#pragma once

#include "content/IContentManager.h"
#include "content/IContentProcessor.h"
#include "content/events/CEventSystemDriver.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/events/EventMap.h"

namespace qen {

class IFileSystem;
class IVideoDriver;

// Loads content through the processor of its type, once, and caches it by
// (type code, name id), one reference per cached content. A request gets a
// clone of a cached prototype, the cached instance itself for ECF_SHARED, or
// the freshly loaded instance for ECF_NOT_CACHED or with caching off; every
// non-null result carries one reference for the caller. Also keeps the folder
// stack for relative paths inside content files, and hands driver events with
// the cached contents to the processors, so textures are rebuilt and sounds
// dropped when a driver goes. Made by the device; the application registers
// it as a receiver after the processors manager and calls removeUnused now
// and then. The file system and processors manager are grabbed; the video
// driver belongs to a library above and is kept as a plain pointer, which the
// driver events keep current.
class CContentManager : public IContentManager {
public:
    // One type's cached contents: name id -> content.
    typedef core::map<s32, IContent*> ContentMap;

    CContentManager(IVideoDriver* videoDriver, IFileSystem* fileSystem, IContentProcessorsManager* processors);
    ~CContentManager() override;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }
    // Hands the event to each processor with its type's cached contents,
    // by ascending event order; always false, so routing goes on.
    bool forwardToChildren(u32 mode, CEvent* event) override;

    void setCaching(bool caching) override { Caching = caching; }
    bool isCaching() const override { return Caching; }

    bool addToCache(IContent* content) override;
    bool addToCache(const SContentKey& key, IContent* content) override;
    void removeFromCache(IContent* content) override;
    void removeUnused() override;
    void clearCache() override;

    void pushFolder(const core::stringw& path) override;
    core::stringw popFolder() override;
    core::stringw makePathAbsolute(const core::stringw& path) const override;
    core::stringw makePathRelative(const core::stringw& path) const override;
    bool isOnFolderStack(const core::stringw& path) const override;
    u32 getFolderDepth() const override { return FolderStack.size(); }

    IContent* getContent(u32 type, const core::stringw& path, bool relative) override;
    IContent* getContent(u32 type, IReadFile* file) override;
    IContent* findCached(u32 type, const SContentKey& key) const override;
    bool saveContent(u32 type, IContent* content, const core::stringw& path, void* userData) override;

    virtual bool onVideoDriverDestroyed(CEventSystemDriverVideoRemoving* event);
    virtual bool onVideoDriverCreated(CEventSystemDriverVideoCreated* event);

    IVideoDriver* getVideoDriver() const { return VideoDriver; }
    IFileSystem* getFileSystem() const { return FileSystem; }
    IContentProcessorsManager* getProcessorsManager() const { return Processors; }
    // How many contents the cache holds over all types.
    u32 getCachedCount() const;

    CContentManager(const CContentManager&) = delete;
    CContentManager& operator=(const CContentManager&) = delete;

private:
    IContentProcessor* findProcessor(u32 type) const;
    IReadFile* openContentFile(u32 type, const core::stringw& fullPath) const;
    // The processor's content for the file; cached when it may be, the
    // cache then holding its only reference. `cached` tells which.
    IContent* loadContent(u32 type, const SContentKey& key, IReadFile* file, bool& cached);
    // What the caller receives of a content: see the class comment.
    IContent* handOut(IContent* content, bool cached);

    IVideoDriver* VideoDriver;
    IFileSystem* FileSystem;
    bool Caching = true;
    IContentProcessorsManager* Processors;
    core::array<core::stringw> FolderStack;
    core::map<u32, ContentMap> Cache;
};

} // namespace qen
