#include "content/CContentManager.h"

#include "core/io/IFileSystem.h"
#include "core/io/Path.h"

namespace qen {

namespace {

// Image files may also come as the engine's own image format under the same
// name; a request for such a type that finds no file tries that name once.
const wchar_t* const ImageFallbackExtension = L".qimg";

bool hasImageFallback(u32 type) { return type == ECT_IMAGE || type == ECT_ATLAS_TEXTURE || type == ECT_IMAGE_TEXTURE; }

// The path with its file extension replaced by the fallback one, or the
// fallback appended when the file name has none. Only a '.' after the last
// separator starts an extension: "levels.v2/logo" becomes
// "levels.v2/logo.qimg", and "../logo" keeps its "..".
core::stringw imageFallbackPath(const core::stringw& path) {
    const s32 dot = path.findLast(L'.');
    const s32 separator = core::findLastOf(path, core::pathSeparators, core::PathSeparatorCount);
    core::stringw result = dot > separator ? path.subString(0, dot) : path;
    result.append(ImageFallbackExtension);
    return result;
}

// core::map keeps its nodes until it is cleared, so an entry goes by
// rebuilding the map without it. Cache maps are small and entries leave
// rarely (an explicit removal, or the periodic sweep once per map).
template <typename Keep>
void keepEntries(CContentManager::ContentMap& contents, Keep keep) {
    CContentManager::ContentMap kept;
    for (auto it = contents.getIterator(); !it.atEnd(); ++it) {
        if (keep(it->getKey(), it->getValue()))
            kept.insert(it->getKey(), it->getValue());
    }
    contents.swap(kept);
}

// One processor's share of a driver event.
struct SContentsEventEntry {
    IContentProcessor* processor;
    CContentManager::ContentMap* contents;
    s32 order;

    bool operator<(const SContentsEventEntry& other) const { return order < other.order; }
};

} // namespace

CContentManager::CContentManager(IVideoDriver* videoDriver,
                                 IFileSystem* fileSystem,
                                 IContentProcessorsManager* processors)
    : VideoDriver(videoDriver), FileSystem(fileSystem), Processors(processors) {
    if (FileSystem)
        FileSystem->grab();
    if (Processors)
        Processors->grab();
    // The bottom entry: with nothing pushed, paths stay as they are given.
    FolderStack.push_back(core::stringw());
    addCategories(EEC_DRIVER);
}

CContentManager::~CContentManager() {
    clearCache();
    if (Processors)
        Processors->releaseRef();
    if (FileSystem)
        FileSystem->releaseRef();
    FolderStack.clear();
}

const EventMap& CContentManager::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&CContentManager::onVideoDriverDestroyed>(),
                                  EventMap::row<&CContentManager::onVideoDriverCreated>(),
                              });
    return map;
}

bool CContentManager::onVideoDriverDestroyed(CEventSystemDriverVideoRemoving*) {
    VideoDriver = nullptr;
    return false;
}

bool CContentManager::onVideoDriverCreated(CEventSystemDriverVideoCreated* event) {
    VideoDriver = event->driver;
    return false;
}

bool CContentManager::forwardToChildren(u32, CEvent* event) {
    if (!event)
        return false;
    core::array<SContentsEventEntry> entries;
    for (auto it = Cache.getIterator(); !it.atEnd(); ++it) {
        if (it->getValue().empty())
            continue;
        if (IContentProcessor* processor = findProcessor(it->getKey()))
            entries.push_back({processor, &it->getValue(), processor->getEventOrder()});
    }
    entries.sort();
    // The maps stay where they are while processors run: a content loaded
    // meanwhile only adds nodes to the cache, and nodes never move.
    for (const SContentsEventEntry& entry : entries)
        entry.processor->onContentsEvent(event, *entry.contents);
    return false;
}

bool CContentManager::addToCache(IContent* content) { return content && addToCache(content->getContentKey(), content); }

bool CContentManager::addToCache(const SContentKey& key, IContent* content) {
    if (!content || !Caching || content->hasContentFlag(ECF_NOT_CACHED))
        return false;
    ContentMap& contents = Cache[content->getContentType()];
    if (!contents.insert(key.nameId, content).inserted)
        return false;
    content->grab();
    return true;
}

void CContentManager::removeFromCache(IContent* content) {
    if (!content)
        return;
    auto* type = Cache.find(content->getContentType());
    if (!type)
        return;
    ContentMap& contents = type->getValue();
    const s32 nameId = content->getContentKey().nameId;
    auto* entry = contents.find(nameId);
    if (!entry)
        return;
    IContent* cached = entry->getValue();
    keepEntries(contents, [nameId](s32 id, IContent*) { return id != nameId; });
    // Released only once the entry is gone: its destructor may come back here.
    cached->releaseRef();
}

void CContentManager::removeUnused() {
    core::array<IContent*> unused;
    for (auto type = Cache.getIterator(); !type.atEnd(); ++type) {
        keepEntries(type->getValue(), [&unused](s32, IContent* content) {
            if (content->getReferenceCount() != 1)
                return true;
            unused.push_back(content);
            return false;
        });
    }
    // Contents dropped here may let go of others; those wait for the next
    // sweep rather than being hunted down now.
    for (IContent* content : unused)
        content->releaseRef();
}

void CContentManager::clearCache() {
    // Emptied first, so that destructors reaching back find a clean cache.
    core::map<u32, ContentMap> dropped;
    dropped.swap(Cache);
    for (auto type = dropped.getIterator(); !type.atEnd(); ++type) {
        for (auto it = type->getValue().getIterator(); !it.atEnd(); ++it)
            it->getValue()->releaseRef();
    }
}

u32 CContentManager::getCachedCount() const {
    u32 count = 0;
    for (auto type = Cache.getIterator(); !type.atEnd(); ++type)
        count += type->getValue().size();
    return count;
}

void CContentManager::pushFolder(const core::stringw& path) { FolderStack.push_back(path); }

core::stringw CContentManager::popFolder() {
    if (FolderStack.size() < 2)
        return core::stringw();
    core::stringw top = FolderStack.getLast();
    FolderStack.erase(FolderStack.size() - 1);
    return top;
}

core::stringw CContentManager::makePathAbsolute(const core::stringw& path) const {
    return core::resolveRelativePath(FolderStack.getLast(), path);
}

core::stringw CContentManager::makePathRelative(const core::stringw& path) const {
    return core::makeRelativePath(FolderStack.getLast(), path);
}

bool CContentManager::isOnFolderStack(const core::stringw& path) const {
    // The bottom entry is the empty base, not a file being read.
    for (u32 i = 1; i < FolderStack.size(); ++i) {
        if (FolderStack[i] == path)
            return true;
    }
    return false;
}

IContent* CContentManager::getContent(u32 type, const core::stringw& path, bool relative) {
    if (path.empty())
        return nullptr;
    const core::stringw fullPath = relative ? makePathAbsolute(path) : path;
    const SContentKey key(this, fullPath);
    if (IContent* cached = findCached(type, key))
        return handOut(cached, true);

    IReadFile* file = openContentFile(type, fullPath);
    if (!file)
        return nullptr;
    bool cached = false;
    IContent* content = loadContent(type, key, file, cached);
    file->releaseRef();
    return content ? handOut(content, cached) : nullptr;
}

IContent* CContentManager::getContent(u32 type, IReadFile* file) {
    if (!file)
        return nullptr;
    const SContentKey key(this, file->getFileName());
    if (IContent* cached = findCached(type, key))
        return handOut(cached, true);
    bool cached = false;
    IContent* content = loadContent(type, key, file, cached);
    return content ? handOut(content, cached) : nullptr;
}

IContent* CContentManager::findCached(u32 type, const SContentKey& key) const {
    const auto* contents = Cache.find(type);
    if (!contents)
        return nullptr;
    const auto* entry = contents->getValue().find(key.nameId);
    return entry ? entry->getValue() : nullptr;
}

bool CContentManager::saveContent(u32 type, IContent* content, const core::stringw& path, void* userData) {
    IContentProcessor* processor = findProcessor(type);
    if (!processor || !FileSystem)
        return false;
    IWriteFile* file = FileSystem->openWrite(path, false);
    if (!file)
        return false;
    const bool saved = processor->save(this, content, file, userData);
    file->releaseRef();
    return saved;
}

IContentProcessor* CContentManager::findProcessor(u32 type) const {
    return Processors ? Processors->findProcessor(type) : nullptr;
}

IReadFile* CContentManager::openContentFile(u32 type, const core::stringw& fullPath) const {
    if (!FileSystem)
        return nullptr;
    IReadFile* file = FileSystem->openRead(fullPath);
    if (!file && hasImageFallback(type))
        file = FileSystem->openRead(imageFallbackPath(fullPath));
    return file;
}

IContent* CContentManager::loadContent(u32 type, const SContentKey& key, IReadFile* file, bool& cached) {
    cached = false;
    IContentProcessor* processor = findProcessor(type);
    if (!processor)
        return nullptr;
    IContent* content = processor->load(this, file, key);
    if (content && addToCache(content)) {
        // The cache's reference is now the only one.
        content->releaseRef();
        cached = true;
    }
    return content;
}

IContent* CContentManager::handOut(IContent* content, bool cached) {
    // A content the cache does not hold still carries the reference the
    // processor gave it: that one goes to the caller.
    if (!cached)
        return content;
    if (!content->hasContentFlag(ECF_SHARED) && !content->hasContentFlag(ECF_NOT_CACHED))
        return content->clone();
    content->grab();
    return content;
}

} // namespace qen
