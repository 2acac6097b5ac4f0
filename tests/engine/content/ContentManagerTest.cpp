/*
 * Follows a request through the content manager: a path or open file becomes a key, the cache is
 * searched by type and name, and a miss goes to the processor of that type. The result reaches the
 * caller as a clone of a cached prototype, as the shared cached object, or as a fresh load,
 * depending on the flags and the caching switch. Tests put texts into the in-memory file system,
 * register processors, make requests and then compare loads, opened paths, cache size and
 * reference counts. A content received from getContent carries one reference that the test has to
 * release before teardown, where the fixture compares the number of living contents with the
 * number at setup.
 */
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/CWideNameRegistry.h"

#include "core/events/RouteEvent.h"
#include "core/io/CMemoryFile.h"

#include "engine/content/ContentFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qen;
using namespace qen::test;
using qen::core::stringw;

namespace {

// A content manager over an in-memory file system, with a processor per
// type the test registers. Everything is released in TearDown, and no
// content may outlive it.
class ContentManagerTest : public MemoryContentTest {
protected:
    void SetUp() override {
        // The counter is static and shared by the whole test program, so the later check compares
        // with the value found here instead of with zero.
        AliveBefore = CTextContent::alive();
        MemoryContentTest::SetUp();
    }

    void TearDown() override {
        // Has to come before the check: releasing the manager also drops the references its cache
        // holds, and cached contents would otherwise count as left behind.
        MemoryContentTest::TearDown();
        EXPECT_EQ(CTextContent::alive(), AliveBefore) << "contents left behind";
    }

    // Gives up its own reference, so the returned pointer lives as long as the processors manager
    // holds it. Register a type once per setup: a second processor of the same type is refused,
    // and the release here would then destroy it and leave the pointer dangling.
    CTextProcessor* addProcessor(u32 type, u32 flags) {
        auto* processor = new CTextProcessor(type, flags);
        Processors->registerProcessor(processor);
        processor->releaseRef();
        return processor;
    }

    // Compares whole path strings, so a file opened under another spelling is not counted, and one
    // opened twice counts twice.
    int opensOf(const wchar_t* path) const {
        return static_cast<int>(std::count(Files->opened.begin(), Files->opened.end(), path));
    }

    int AliveBefore = 0;
};

TEST_F(ContentManagerTest, HandsOutByFlagsAndCaching) {
    struct Case {
        const char* what;
        u32 flags;
        bool caching;
        bool sameObject; // both requests receive one object
        int loads;       // of two requests
        bool cachedAfter;
    };
    // With flags 0 and caching on, the first request loads a prototype into the cache and returns
    // a clone, and the second just clones again: one load, two objects. With caching off nothing
    // is kept, so even a shared content is loaded twice.
    const Case cases[] = {
        {"prototype: clones of the cached one", 0, true, false, 1, true},
        {"shared: the cached one itself", ECF_SHARED, true, true, 1, true},
        {"not cached: loaded anew", ECF_NOT_CACHED, true, false, 2, false},
        {"not cached, caching off", ECF_NOT_CACHED, false, false, 2, false},
        {"prototype, caching off", 0, false, false, 2, false},
        {"shared, caching off", ECF_SHARED, false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp for this test, so a case first ends the current
        // fixture and then starts another with an empty cache and no processors. The framework's
        // own TearDown ends the last one.
        TearDown();
        SetUp();
        CTextProcessor* processor = addProcessor(ECT_SCENE_NODE, c.flags);
        Files->files[L"scenes/Main.qscn"] = "scene";
        Manager->setCaching(c.caching);

        IContent* first = Manager->getContent(ECT_SCENE_NODE, L"scenes/Main.qscn", true);
        IContent* second = Manager->getContent(ECT_SCENE_NODE, L"scenes/Main.qscn", true);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first == second, c.sameObject);
        EXPECT_EQ(processor->loads, c.loads);
        // The number of opens equals the number of loads, because a request answered from the
        // cache does not touch the file.
        EXPECT_EQ(opensOf(L"scenes/Main.qscn"), c.loads);

        // The lookup adds no reference for the caller, which is why the result is not released and
        // why a prototype still shows a count of 1 below.
        IContent* cached = Manager->findCached(ECT_SCENE_NODE, first->getContentKey());
        EXPECT_EQ(cached != nullptr, c.cachedAfter);
        if (cached && !c.sameObject) {
            EXPECT_NE(cached, first);
            EXPECT_NE(cached, second);
            EXPECT_EQ(cached->getReferenceCount(), 1) << "the cache holds the prototype alone";
        }
        // One reference per request, whoever else holds the object.
        const int cacheShare = cached == first ? 1 : 0;
        // For the shared row this is 1 + 2 = 3, the cache plus two requests on one object. In the
        // other rows the first object belongs to its request alone, 0 + 1 = 1.
        EXPECT_EQ(first->getReferenceCount(), cacheShare + (c.sameObject ? 2 : 1));
        EXPECT_EQ(static_cast<CTextContent*>(first)->Text, "scene");
        EXPECT_EQ(first->getContentKey().getName(), stringw(L"scenes/Main.qscn"));
        first->releaseRef();
        second->releaseRef();
    }
}

TEST_F(ContentManagerTest, SharedContentGoesWhenOnlyTheCacheHoldsIt) {
    addProcessor(ECT_IMAGE_TEXTURE, ECF_SHARED);
    Files->files[L"ui/button.png"] = "pixels";
    IContent* first = Manager->getContent(ECT_IMAGE_TEXTURE, L"ui/button.png", true);
    IContent* second = Manager->getContent(ECT_IMAGE_TEXTURE, L"ui/button.png", true);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 3);

    first->releaseRef();
    // Two references are left here, the second caller's and the cache's, so the content counts as
    // used and stays.
    Manager->removeUnused();
    EXPECT_EQ(Manager->getCachedCount(), 1u) << "still held by a caller";

    second->releaseRef();
    // Read while the cache's reference still keeps the object alive, so the drop by one that
    // follows is the work of removeUnused and not of the caller's release.
    const int alive = CTextContent::alive();
    Manager->removeUnused();
    EXPECT_EQ(CTextContent::alive(), alive - 1);
    EXPECT_EQ(Manager->getCachedCount(), 0u);
    EXPECT_EQ(Manager->findCached(ECT_IMAGE_TEXTURE, SContentKey(nullptr, L"ui/button.png")), nullptr);
}

TEST_F(ContentManagerTest, ContentCachedAlreadyIsHandedOutWithCachingOff) {
    addProcessor(ECT_IMAGE_TEXTURE, ECF_SHARED);
    Files->files[L"a.png"] = "a";
    IContent* first = Manager->getContent(ECT_IMAGE_TEXTURE, L"a.png", true);
    // Switching caching off leaves existing entries in place and lookups working; it stops new
    // entries from being added. The count of 3 below is the cache plus the two requests.
    Manager->setCaching(false);
    IContent* second = Manager->getContent(ECT_IMAGE_TEXTURE, L"a.png", true);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 3);
    first->releaseRef();
    second->releaseRef();
}

TEST_F(ContentManagerTest, ImageTypesRetryAsTheEngineImageFormat) {
    struct Case {
        u32 type;
        const wchar_t* requested;
        const wchar_t* present; // the only file there is
        bool found;
    };
    // The retry replaces whatever follows the last '.' of the file name, or appends when there is
    // none: "ui/button.png", "ui/logo." and "ui/logo" all end in ".qimg". The scene row shows that
    // other types get no retry, and the last row that the rest of the path must still match.
    const Case cases[] = {
        {ECT_IMAGE, L"ui/button.png", L"ui/button.qimg", true},
        {ECT_ATLAS_TEXTURE, L"ui/button.png", L"ui/button.qimg", true},
        {ECT_IMAGE_TEXTURE, L"ui/button.png", L"ui/button.qimg", true},
        {ECT_IMAGE, L"ui/logo", L"ui/logo.qimg", true},
        {ECT_IMAGE, L"ui/logo.", L"ui/logo.qimg", true},
        // A '.' in a folder name is no extension.
        {ECT_IMAGE, L"levels.v2/logo", L"levels.v2/logo.qimg", true},
        {ECT_SCENE_NODE, L"ui/button.png", L"ui/button.qimg", false},
        {ECT_IMAGE, L"ui/button.png", L"ui/other.qimg", false},
    };
    for (const Case& c : cases) {
        // The hex mode stays on for the length too, so the 13 characters of "ui/button.png" show
        // as d.
        SCOPED_TRACE(testing::Message() << std::hex << c.type << " " << std::wstring(c.requested).size());
        TearDown();
        SetUp();
        addProcessor(c.type, ECF_SHARED);
        Files->files[c.present] = "qimg";

        IContent* content = Manager->getContent(c.type, c.requested, true);
        EXPECT_EQ(content != nullptr, c.found);
        // A request that fails even after the retry must leave no entry behind, and there is no
        // content to examine further.
        if (!content) {
            EXPECT_EQ(Manager->getCachedCount(), 0u);
            continue;
        }
        EXPECT_EQ(content->getContentKey().getName(), stringw(c.requested)) << "cached under the request";
        // The entry sits under the name asked for, not under the ".qimg" file that was read, so a
        // repeated request finds it directly.
        EXPECT_EQ(Manager->findCached(c.type, SContentKey(nullptr, c.requested)), content);
        content->releaseRef();
    }
}

TEST_F(ContentManagerTest, FolderStackKeepsItsBottomAndResolvesAgainstTheTop) {
    // The stack starts with one empty entry that popFolder reports but does not remove, so the
    // depth stays 1 and there is a top to resolve against.
    EXPECT_EQ(Manager->popFolder(), stringw());
    EXPECT_EQ(Manager->getFolderDepth(), 1u);
    EXPECT_EQ(Manager->makePathAbsolute(L"Tiles.xml"), stringw(L"Tiles.xml"));

    // Takes the path of a file, not of a folder. Resolving drops the last part, so "Tiles.xml"
    // lands in "levels/a/", and the relative path to "levels/b/x.png" climbs one folder first.
    Manager->pushFolder(L"levels/a/Level.qscn");
    EXPECT_EQ(Manager->makePathAbsolute(L"Tiles.xml"), stringw(L"levels/a/Tiles.xml"));
    EXPECT_EQ(Manager->makePathRelative(L"levels/b/x.png"), stringw(L"../b/x.png"));
    EXPECT_TRUE(Manager->isOnFolderStack(L"levels/a/Level.qscn"));
    EXPECT_FALSE(Manager->isOnFolderStack(L"levels/a/Tiles.xml"));
    EXPECT_FALSE(Manager->isOnFolderStack(L"")) << "the bottom entry names no file";
    // Returns the entry as it was pushed, file name included; the next pop meets the empty bottom
    // entry again.
    EXPECT_EQ(Manager->popFolder(), stringw(L"levels/a/Level.qscn"));
    EXPECT_FALSE(Manager->isOnFolderStack(L"levels/a/Level.qscn"));
    EXPECT_EQ(Manager->popFolder(), stringw());
    EXPECT_EQ(Manager->getFolderDepth(), 1u);
}

TEST_F(ContentManagerTest, RelativePathsInAContentFileResolveAgainstThatFile) {
    CTextProcessor* processor = addProcessor(ECT_SCENE_NODE, 0);
    Files->files[L"levels/a/Level.qscn"] = "ref:Tiles.qscn";
    Files->files[L"levels/a/Tiles.qscn"] = "ref:../common/Frame.qscn";
    Files->files[L"levels/common/Frame.qscn"] = "frame";

    IContent* level = Manager->getContent(ECT_SCENE_NODE, L"levels/a/Level.qscn", true);
    ASSERT_NE(level, nullptr);
    // A name is noted after its request returns, so the deepest one comes first. Level pushes
    // itself and asks for Tiles, Tiles pushes itself and asks for "../common/Frame.qscn", which
    // resolves from "levels/a/" to "levels/common/Frame.qscn" and is noted before Tiles.
    EXPECT_EQ(processor->requested, (std::vector<std::wstring>{L"levels/common/Frame.qscn", L"levels/a/Tiles.qscn"}));
    EXPECT_EQ(Manager->getFolderDepth(), 1u);
    // One prototype per file stays cached, although the clones handed out for the two inner files
    // were released during loading.
    EXPECT_EQ(Manager->getCachedCount(), 3u);
    level->releaseRef();
}

TEST_F(ContentManagerTest, FailuresGiveNullAndLeaveTheCacheAlone) {
    CTextProcessor* processor = addProcessor(ECT_SCENE_NODE, 0);
    Files->files[L"there.qscn"] = "x";
    EXPECT_EQ(Manager->getContent(ECT_SCENE_NODE, L"", true), nullptr);
    EXPECT_TRUE(Files->opened.empty()) << "an empty path opens nothing";
    EXPECT_EQ(Manager->getContent(ECT_SCENE_NODE, L"missing.qscn", true), nullptr);
    EXPECT_EQ(Manager->getContent(ECT_FONT, L"there.qscn", true), nullptr) << "no processor";
    // The failing load has to be tried before a successful one: once a prototype is cached, the
    // processor is no longer asked to load that path.
    processor->failLoads = true;
    EXPECT_EQ(Manager->getContent(ECT_SCENE_NODE, L"there.qscn", true), nullptr);
    processor->failLoads = false;
    processor->cloneable = false;
    EXPECT_EQ(Manager->getContent(ECT_SCENE_NODE, L"there.qscn", true), nullptr)
        << "a prototype that cannot be cloned gives nothing";
    // The one entry is the prototype from the last request, which loaded and was cached before its
    // clone came back null. The earlier failures added nothing.
    EXPECT_EQ(Manager->getCachedCount(), 1u);
    // The cast selects the overload that takes an open file.
    EXPECT_EQ(Manager->getContent(ECT_SCENE_NODE, static_cast<IReadFile*>(nullptr)), nullptr);
}

TEST_F(ContentManagerTest, ContentFromAnOpenFileIsKeyedByTheFilesOwnName) {
    addProcessor(ECT_SOUND_PACK, ECF_SHARED);
    // Puts a folder on the stack so that a resolved name would differ: it would read
    // "sounds/Menu.sndp" instead of "Menu.sndp".
    Manager->pushFolder(L"sounds/packs.xml");
    static char text[] = "pack";
    auto* file = new CMemoryFile(text, 4, L"Menu.sndp", false);

    IContent* first = Manager->getContent(ECT_SOUND_PACK, file);
    IContent* second = Manager->getContent(ECT_SOUND_PACK, file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getContentKey().getName(), stringw(L"Menu.sndp")) << "not resolved";
    EXPECT_EQ(file->getReferenceCount(), 1) << "the file stays the caller's";
    EXPECT_TRUE(Files->opened.empty());
    first->releaseRef();
    second->releaseRef();
    file->releaseRef();
}

TEST_F(ContentManagerTest, ACacheEntryIsAddedOnceAndRemovedByItsOwnKey) {
    const SContentKey key(Manager, L"fx/sparks.pemt");
    // A second key, used later to file the same object under another name.
    const SContentKey alias(Manager, L"sparks");
    auto* first = new CTextContent(key, ECT_PARTICLE_EMITTER, 0, "1", true);
    auto* second = new CTextContent(key, ECT_PARTICLE_EMITTER, 0, "2", true);
    auto* uncached = new CTextContent(key, ECT_PARTICLE_EMITTER, ECF_NOT_CACHED, "3", true);

    EXPECT_TRUE(Manager->addToCache(first));
    // A refused content gains no reference, so its count of 1 is still the test's own.
    EXPECT_FALSE(Manager->addToCache(second)) << "the name is taken";
    EXPECT_FALSE(Manager->addToCache(uncached));
    EXPECT_FALSE(Manager->addToCache(nullptr));
    EXPECT_EQ(Manager->findCached(ECT_PARTICLE_EMITTER, key), first);
    EXPECT_EQ(second->getReferenceCount(), 1);

    // Cached under a second name as well, as emitters are by their own name.
    EXPECT_TRUE(Manager->addToCache(alias, first));
    // The test holds one reference and each of the two entries holds another.
    EXPECT_EQ(first->getReferenceCount(), 3);
    EXPECT_EQ(Manager->findCached(ECT_PARTICLE_EMITTER, alias), first);

    // Finds the entry through the content's own key, so the alias entry survives and the count
    // goes from 3 to 2.
    Manager->removeFromCache(first);
    EXPECT_EQ(Manager->findCached(ECT_PARTICLE_EMITTER, key), nullptr);
    EXPECT_EQ(Manager->findCached(ECT_PARTICLE_EMITTER, alias), first) << "other keys stay";
    EXPECT_EQ(first->getReferenceCount(), 2);
    // The own key has no entry any more, so repeating the removal must not release the reference
    // that belongs to the alias.
    Manager->removeFromCache(first);
    Manager->removeFromCache(nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2);
    // Nothing of this type was ever cached: nothing to remove, nothing released.
    auto* neverCached = new CTextContent(key, ECT_IMAGE_TEXTURE, 0, "4", true);
    // Has the same name as the emitters but another type; entries are separated by type before the
    // name matters.
    Manager->removeFromCache(neverCached);
    EXPECT_EQ(neverCached->getReferenceCount(), 1);
    EXPECT_EQ(Manager->findCached(ECT_PARTICLE_EMITTER, alias), first);
    neverCached->releaseRef();

    Manager->setCaching(false);
    // The name is free again since the removal above, so this refusal comes from the caching
    // switch alone.
    EXPECT_FALSE(Manager->addToCache(second));
    Manager->setCaching(true);

    // Drops the alias entry, the last one, and leaves the test's own reference: 2 becomes 1.
    Manager->clearCache();
    EXPECT_EQ(Manager->getCachedCount(), 0u);
    EXPECT_EQ(first->getReferenceCount(), 1);
    first->releaseRef();
    second->releaseRef();
    uncached->releaseRef();
}

TEST_F(ContentManagerTest, KeysOfDifferentManagersShareTheNameId) {
    // Has neither a file system nor processors, so a request to it must end in null without using
    // either.
    auto* other = new CContentManager(nullptr, nullptr, nullptr);
    const SContentKey mine(Manager, L"fonts/Title.fnt");
    const SContentKey theirs(other, L"fonts/Title.fnt");
    EXPECT_EQ(mine.nameId, theirs.nameId);
    EXPECT_NE(mine.manager, theirs.manager);

    // And lookups ignore the manager of the key.
    auto* font = new CTextContent(theirs, ECT_FONT, ECF_SHARED, "", false);
    EXPECT_TRUE(Manager->addToCache(font));
    EXPECT_EQ(Manager->findCached(ECT_FONT, mine), font);
    EXPECT_EQ(other->getContent(ECT_FONT, L"fonts/Title.fnt", true), nullptr) << "no file system";
    font->releaseRef();
    other->releaseRef();
}

TEST_F(ContentManagerTest, SavePassesTheUserDataToTheProcessor) {
    CTextProcessor* processor = addProcessor(ECT_IMAGE, ECF_SHARED);
    auto* image = new CTextContent(SContentKey(Manager, L"shot"), ECT_IMAGE, ECF_SHARED, "png", false);
    // Its address travels through a void pointer, and the test processor stores it without reading
    // the value.
    s32 quality = 80;

    EXPECT_TRUE(Manager->saveContent(ECT_IMAGE, image, L"shots/1.png", &quality));
    EXPECT_EQ(processor->lastUserData, &quality);
    EXPECT_EQ(Files->written, std::vector<std::wstring>{L"shots/1.png"});

    EXPECT_FALSE(Manager->saveContent(ECT_FONT, image, L"shots/2.png", nullptr)) << "no processor";
    // The processor is looked up before the file is opened, so a type without one leaves no empty
    // file behind.
    EXPECT_EQ(Files->written.size(), 1u) << "nothing opened without a processor";
    processor->failSaves = true;
    EXPECT_FALSE(Manager->saveContent(ECT_IMAGE, image, L"shots/3.png", nullptr));
    processor->failSaves = false;
    Files->refuseWrites = true;
    // The processor would succeed again by now, so the false result comes from the refused write.
    EXPECT_FALSE(Manager->saveContent(ECT_IMAGE, image, L"shots/4.png", nullptr));
    image->releaseRef();
}

} // namespace
