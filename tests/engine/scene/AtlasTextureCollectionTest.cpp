/*
 * Atlas collections are loaded here from XML text through the content manager, and the frames they
 * produce are checked. A test puts its text into the in-memory file system, load() asks Contents
 * for the collection, and the frames it cuts from its pages are then looked up in the content
 * cache by name. Files, Contents and Processors come from the ImageContentWorld base and are
 * shared by all steps of a test. The cases cover rectangles, pages that are missing or without
 * pixels, name clashes between collections, and saving.
 */
#include "scene/AtlasTextureCollection.h"
#include "core/events/RouteEvent.h"
#include "engine/scene/SceneFileTestSupport.h"
#include "scene/CContentProcessorAtlasTextureCollection.h"
#include "support/ImageContentWorld.h"
#include "support/ImageFiles.h"
#include "support/LogRecorder.h"
#include "support/MemoryVideoDriver.h"
#include "video/CContentProcessorImage.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/CContentProcessorImageTexture.h"
#include "video/textures/ImageTextureResource.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

// Atlas collections over real XML and PNG files in memory, with textures
// from a memory driver.
class AtlasCollectionTest : public ::testing::Test, public test::ImageContentWorld<test::CSceneMemoryFileSystem> {
protected:
    // The page sizes are the basis of every texture coordinate expected below: a pixel edge is
    // divided by the width or height of its page, 64 x 32 or 16 x 16.
    void SetUp() override {
        addProcessor(new CContentProcessorAtlasTextureCollection(Files));
        // A 64 x 32 page and a 16 x 16 one.
        Files->files[L"atlases/page.png"] =
            test::makePngFile(64, 32, [](u32 x, u32) { return x < 32 ? 0xFFFF0000u : 0xFF0000FFu; });
        Files->files[L"atlases/small.png"] = test::makePngFile(16, 16, [](u32, u32) { return 0xFF00FF00u; });
    }

    // The text has to be stored before the request, as the manager reads it from Files. The refptr
    // takes over the returned reference and is null when the load fails or gives another class.
    // Page names inside the text are resolved beside the collection, so "page.png" is found as
    // "atlases/page.png".
    core::refptr<AtlasTextureCollection> load(const wchar_t* path, const std::string& text) {
        Files->files[path] = text;
        return core::refptr<AtlasTextureCollection>(
            dynamic_cast<AtlasTextureCollection*>(Contents->getContent(ECT_ATLAS_COLLECTION, path, false)));
    }

    // The key is the bare frame name, without the collection's path, so frames of the same name in
    // different collections compete for one entry. Null means not cached or of another class.
    // Callers use the pointer without releasing it.
    AtlasTextureResource* cachedFrame(const wchar_t* name) {
        return dynamic_cast<AtlasTextureResource*>(
            Contents->findCached(ECT_ATLAS_TEXTURE, SContentKey(Contents, name)));
    }
};

TEST_F(AtlasCollectionTest, CachesEachNamedSubImageWithItsTextureRectangle) {
    auto collection = load(L"atlases/ui.xml",
                           "<AtlasTextureCollection>\n"
                           "  <a f=\"page.png\"/>\n"
                           "  <a f=\"small.png\"/>\n"
                           "  <t n=\"left.png\" r=\"0,0,32,32\" b=\"1,2\" a=\"3,4\"/>\n"
                           "  <t n=\"right0003.png\" i=\"0\" r=\"32 8 64 24\"/>\n"
                           "  <Comment>passed over</Comment>\n"
                           "  <t n=\"dot.png\" i=\"1\" r=\"4;4;8;12\"/>\n"
                           "</AtlasTextureCollection>\n");
    ASSERT_NE(collection.get(), nullptr);
    EXPECT_EQ(collection->getFileNames().size(), 2u);
    ASSERT_EQ(collection->getAtlases().size(), 2u);
    EXPECT_EQ(collection->getAtlases()[0]->getFileName(), core::stringw(L"atlases/page.png"));
    ASSERT_EQ(collection->getSubImages().size(), 3u);

    AtlasTextureResource* left = cachedFrame(L"left.png");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left, collection->getSubImages()[0]);
    // Pixels 0,0 to 32,32 on the 64 x 32 page: 32/64 is 0.5 across and 32/32 is 1 down. With no
    // "i" attribute the frame belongs to page 0.
    EXPECT_EQ(left->getUVRect(), core::rectf(0.f, 0.f, 0.5f, 1.f));
    EXPECT_EQ(left->getOffsetBefore(), core::vector2df(1.f, 2.f));
    EXPECT_EQ(left->getOffsetAfter(), core::vector2df(3.f, 4.f));
    // The full size is the cut piece plus both offsets: 32 + 1 + 3 = 36 wide and 32 + 2 + 4 = 38
    // high.
    EXPECT_EQ(left->getFullSize(), core::size2df(36.f, 38.f));
    EXPECT_EQ(left->getImageTexture(), collection->getAtlases()[0]);

    AtlasTextureResource* right = cachedFrame(L"right0003.png");
    ASSERT_NE(right, nullptr);
    // Blanks separate the numbers as well as commas do: 32/64, 8/32, 64/64 and 24/32. The right
    // edge may equal the page width.
    EXPECT_EQ(right->getUVRect(), core::rectf(0.5f, 0.25f, 1.f, 0.75f));
    EXPECT_EQ(right->getOffsetBefore(), core::vector2df());
    // The frame name is split at its trailing digits, before the extension: "right0003.png" gives
    // prefix "right" and number 3.
    EXPECT_EQ(right->getFrameNumber(), 3);
    EXPECT_EQ(right->getPrefix(), core::stringw(L"right"));

    AtlasTextureResource* dot = cachedFrame(L"dot.png");
    ASSERT_NE(dot, nullptr);
    // Index 1 selects the 16 x 16 page, so the same kind of division uses 16: 4/16, 4/16, 8/16 and
    // 12/16.
    EXPECT_EQ(dot->getUVRect(), core::rectf(0.25f, 0.25f, 0.5f, 0.75f));
    EXPECT_EQ(dot->getImageTexture(), collection->getAtlases()[1]);

    // Frames are found by name as shared content.
    core::refptr<IContent> byName(Contents->getContent(ECT_ATLAS_TEXTURE, L"left.png", false));
    EXPECT_EQ(byName.get(), left);
    // The collection itself is never cached.
    EXPECT_EQ(Contents->findCached(ECT_ATLAS_COLLECTION, SContentKey(Contents, L"atlases/ui.xml")), nullptr);
}

TEST_F(AtlasCollectionTest, RectanglesThatNameNoPartOfThePageFollowTheirRules) {
    test::LogRecorder log;
    auto collection = load(L"atlases/rules.xml",
                           "<AtlasTextureCollection>\n"
                           "  <t n=\"early.png\" r=\"0,0,4,4\"/>\n"
                           "  <a f=\"page.png\"/>\n"
                           "  <t n=\"inverted.png\" r=\"30,40,10,20\"/>\n"
                           "  <t n=\"twoNumbers.png\" r=\"5,6\"/>\n"
                           "  <t n=\"outside.png\" r=\"0,0,65,32\"/>\n"
                           "  <t n=\"negative.png\" r=\"-1,0,4,4\"/>\n"
                           "  <t n=\"exponent.png\" r=\"0,0,1e10,4\"/>\n"
                           "  <t n=\"tenDigits.png\" r=\"0,0,4,9999999999\"/>\n"
                           "  <t n=\"farLeft.png\" r=\"-1e10,0,4,4\"/>\n"
                           "  <t n=\"\" r=\"0,0,4,4\"/>\n"
                           "  <t n=\"beyond.png\" i=\"1\" r=\"0,0,4,4\"/>\n"
                           "  <t n=\"below.png\" i=\"-1\" r=\"0,0,4,4\"/>\n"
                           "</AtlasTextureCollection>\n");
    ASSERT_NE(collection.get(), nullptr);
    // Elements are handled in document order. This frame comes before the first page element, so
    // index 0 names nothing yet; the next two ask for indices 1 and -1 when one page exists.
    EXPECT_EQ(cachedFrame(L"early.png"), nullptr);
    EXPECT_EQ(cachedFrame(L"beyond.png"), nullptr);
    EXPECT_EQ(cachedFrame(L"below.png"), nullptr);
    ASSERT_NE(cachedFrame(L"inverted.png"), nullptr);
    // A rectangle whose right or bottom edge comes before its left or top, here 30 to 10 and 40 to
    // 20, is replaced by the whole page. So is one with too few numbers. Each logs one warning.
    EXPECT_EQ(cachedFrame(L"inverted.png")->getUVRect(), core::rectf(0.f, 0.f, 1.f, 1.f));
    ASSERT_NE(cachedFrame(L"twoNumbers.png"), nullptr);
    EXPECT_EQ(cachedFrame(L"twoNumbers.png")->getUVRect(), core::rectf(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(log.count(ELL_WARNING, "Image has wrong rectangle"), 2u);

    // A rectangle leaving its page would sample outside the image.
    EXPECT_EQ(cachedFrame(L"outside.png"), nullptr);
    EXPECT_EQ(cachedFrame(L"negative.png"), nullptr);
    // Numbers beyond the integer range saturate, which puts them off the page.
    EXPECT_EQ(cachedFrame(L"exponent.png"), nullptr);
    EXPECT_EQ(cachedFrame(L"tenDigits.png"), nullptr);
    EXPECT_EQ(cachedFrame(L"farLeft.png"), nullptr);
    // One warning for each of outside, negative, exponent, tenDigits and farLeft. Unlike malformed
    // rectangles, these aren't widened to the page; the frame is dropped.
    EXPECT_EQ(log.count(ELL_WARNING, "lies outside its 64x32 atlas image"), 5u);
    // Only the two frames that fell back to the whole page remain. The element with an empty name
    // makes no frame either.
    EXPECT_EQ(collection->getSubImages().size(), 2u);
}

TEST_F(AtlasCollectionTest, MissingOrEmptyPagesMakeNoFrames) {
    test::LogRecorder log;
    auto missing = load(L"atlases/missing.xml",
                        "<AtlasTextureCollection><a f=\"gone.png\"/>"
                        "<t n=\"a.png\" r=\"0,0,1,1\"/><t n=\"b.png\" r=\"0,0,1,1\"/></AtlasTextureCollection>");
    ASSERT_NE(missing.get(), nullptr);
    // A page that can't be found still takes its slot, as a null entry, so the indices of later
    // pages don't shift. Code walking getAtlases() has to expect nulls.
    ASSERT_EQ(missing->getAtlases().size(), 1u);
    EXPECT_EQ(missing->getAtlases()[0], nullptr);
    EXPECT_TRUE(missing->getSubImages().empty());
    EXPECT_EQ(log.count(ELL_WARNING, "Atlas image not found: gone.png (in atlases/missing.xml)"), 1u);
    EXPECT_EQ(log.count(ELL_WARNING, "has no atlas image"), 2u);

    // An atlas whose texture went with the driver has no pixels to cut.
    auto first =
        load(L"atlases/page.xml",
             "<AtlasTextureCollection><a f=\"page.png\"/><t n=\"p.png\" r=\"0,0,8,8\"/></AtlasTextureCollection>");
    // The first load has already brought in the page's texture when the event goes through
    // processors and manager. The event is created with one reference, which the test gives back
    // after both routes.
    auto* removing = new CEventSystemDriverVideoRemoving();
    RouteEvent(Processors, ERM_TUNNEL, removing);
    RouteEvent(Contents, ERM_TUNNEL, removing);
    removing->releaseRef();
    auto again =
        load(L"atlases/again.xml",
             "<AtlasTextureCollection><a f=\"page.png\"/><t n=\"q.png\" r=\"0,0,8,8\"/></AtlasTextureCollection>");
    EXPECT_EQ(cachedFrame(L"q.png"), nullptr);
    EXPECT_EQ(log.count(ELL_WARNING, "Sub-image q.png: its atlas image has no pixels"), 1u);
}

TEST_F(AtlasCollectionTest, ASecondCollectionKeepsItsOwnFrameAndLeavesTheCachedOne) {
    const std::string text =
        "<AtlasTextureCollection><a f=\"page.png\"/><t n=\"shared.png\" r=\"0,0,8,8\"/></AtlasTextureCollection>";
    auto first = load(L"atlases/one.xml", text);
    auto second = load(L"atlases/two.xml", text);
    ASSERT_EQ(second->getSubImages().size(), 1u);
    // The first collection to load a name keeps the cache entry. The second one's frame is a
    // separate object, reachable only through its own sub-image list.
    EXPECT_EQ(cachedFrame(L"shared.png"), first->getSubImages()[0]);
    EXPECT_NE(second->getSubImages()[0], first->getSubImages()[0]);
    // Both collections share the page's image texture.
    EXPECT_EQ(first->getAtlases()[0], second->getAtlases()[0]);
}

TEST_F(AtlasCollectionTest, WritesWhatItReadsInTheFormItReads) {
    auto collection = load(L"atlases/ui.xml",
                           "<AtlasTextureCollection><a f=\"page.png\"/>"
                           "<t n=\"frame.png\" r=\"2,4,10,12\" b=\"1.5,2\" a=\"0,-3\"/></AtlasTextureCollection>");
    ASSERT_TRUE(Contents->saveContent(ECT_ATLAS_COLLECTION, collection.get(), L"atlases/saved.xml", nullptr));
    // Saved output is kept apart from the readable files, so it is copied back to be loaded again.
    Files->files[L"atlases/saved.xml"] = Files->written(L"atlases/saved.xml");
    // An entry already cached would stay in place, so the old frame is removed first. Otherwise
    // the last check would pass without the reread having cached anything.
    Contents->removeFromCache(cachedFrame(L"frame.png"));

    auto reread = core::refptr<AtlasTextureCollection>(
        dynamic_cast<AtlasTextureCollection*>(Contents->getContent(ECT_ATLAS_COLLECTION, L"atlases/saved.xml", false)));
    ASSERT_NE(reread.get(), nullptr);
    ASSERT_EQ(reread->getSubImageRecords().size(), 1u);
    const AtlasTextureCollection::SSubImageRecord& record = reread->getSubImageRecords()[0];
    EXPECT_EQ(record.name, core::stringw(L"frame.png"));
    EXPECT_EQ(record.rect, core::recti(2, 4, 10, 12));
    EXPECT_EQ(record.offsetBefore, core::vector2df(1.5f, 2.f));
    EXPECT_EQ(record.offsetAfter, core::vector2df(0.f, -3.f));
    EXPECT_EQ(reread->getFileNames()[0], core::stringw(L"page.png"));
    EXPECT_NE(cachedFrame(L"frame.png"), nullptr);
}

TEST_F(AtlasCollectionTest, ReadsNothingWithoutAContentManager) {
    AtlasTextureCollection loose;
    // Reading returns early here, before the null reader is used.
    loose.readXml(nullptr);
    EXPECT_TRUE(loose.getSubImages().empty());
    // This flag goes with the rule that a collection is never found in the cache, while its frames
    // are.
    EXPECT_TRUE(loose.hasContentFlag(ECF_NOT_CACHED));
}

} // namespace
