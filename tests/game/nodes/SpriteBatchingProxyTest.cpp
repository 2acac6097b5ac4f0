/*
 * Exercises a node that switches its direct sprite children into the driver's quad batch when it
 * is loaded, and a sprite that gets its atlas frame through a file path. The batching cases build
 * a small tree, render it through a memory driver, and compare the number of recorded draws before
 * and after onLoaded. The proxy cases share a fixture whose content manager has a current folder
 * and two frames to resolve. They follow the path through reading, drawing, writing, failing to
 * resolve and cloning.
 */
#include "game/nodes/GSpriteBatchingNode.h"
#include "game/nodes/GSpriteProxyNode.h"

#include "content/CContentManager.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "nodes/TextNode.h"
#include "video/CQuadBatch2D.h"

#include "game/nodes/GameNodesTestSupport.h"
#include "support/AtlasFrames.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qen;

namespace {

using core::refptr;

// The parent takes its own reference in the constructor, so the creating one is dropped here. The
// returned pointer is borrowed and stays valid only while the parent keeps the child.
template <class T>
T* addChild(BaseNode* parent) {
    T* child = new T(SContentKey(), parent);
    child->releaseRef();
    return child;
}

// How many draw calls a frame of the subtree takes through the batch.
u32 drawCallsOf(BaseNode& root, test::CMemoryVideoDriver& driver) {
    // The driver is reused between calls, so earlier draws must go first or they would be counted
    // again.
    driver.clearRecordedDraws();
    RenderList list;
    root.collectRenderItems(list);
    CQuadBatch2D* batch = driver.getQuadBatch();
    batch->begin();
    for (const SRenderListEntry& item : list)
        item.node->render(&driver);
    // Batched quads wait in the batch until it is flushed, so the count is read only after this
    // call.
    batch->flush();
    return driver.getRecordedDraws().size();
}

} // namespace

TEST(SpriteBatchingNode, BatchesItsDirectSpritesWhenLoadedAndCutsTheirDrawCalls) {
    refptr<test::CMemoryVideoDriver> driver(new test::CMemoryVideoDriver());
    refptr<AtlasTextureResource> frame = test::makeAtlasFrame(nullptr, L"tile.png", 16, 16);
    refptr<GSpriteBatchingNode> batching(new GSpriteBatchingNode());
    std::vector<SpriteNode*> sprites;
    for (int i = 0; i < 3; ++i) {
        SpriteNode* sprite = addChild<SpriteNode>(batching.get());
        sprite->setAtlasTexture(frame.get());
        sprite->setPosition(core::vector3df(20.f * i, 0.f, 0.f));
        sprites.push_back(sprite);
    }
    // These children have nothing to draw, which keeps the expected counts down to the three
    // sprites. They are here to show which kinds of child the batching picks up.
    TextNode* text = addChild<TextNode>(batching.get());
    BaseNode* holder = addChild<BaseNode>(batching.get());
    SpriteNode* grandchild = addChild<SpriteNode>(holder);
    GSpriteProxyNode* proxy = addChild<GSpriteProxyNode>(batching.get());

    EXPECT_EQ(drawCallsOf(*batching, *driver), 3u) << "each sprite alone";
    batching->onLoaded();
    for (SpriteNode* sprite : sprites)
        EXPECT_TRUE(sprite->isBatched());
    EXPECT_TRUE(proxy->isBatched()) << "sprite classes count too";
    // Only direct children are switched; a sprite below a plain node keeps drawing by itself.
    EXPECT_FALSE(grandchild->isBatched());
    EXPECT_EQ(text->getParent(), batching.get());
    EXPECT_EQ(drawCallsOf(*batching, *driver), 1u) << "one material, one draw";

    // A sprite added after loading stays as it is; nothing is switched back.
    SpriteNode* late = addChild<SpriteNode>(batching.get());
    // Turning the setting off does not undo what loading did: sprites[0] stays batched.
    batching->setUseBatchingForChildren(false);
    EXPECT_FALSE(late->isBatched());
    EXPECT_TRUE(sprites[0]->isBatched());

    // A clone batches its own copies when it is loaded.
    batching->setUseBatchingForChildren(true);
    refptr<BaseNode> clone(batching->cloneNode());
    u32 batchedCopies = 0;
    for (BaseNode* child : clone->getChildren())
        if (SpriteNode* sprite = nodeCast<SpriteNode>(child))
            batchedCopies += sprite->isBatched() ? 1 : 0;
    // Five are the three sprites, the proxy and the late sprite. The late one was not batched in
    // the source, but its copy is, because the clone goes over its own children. The text and the
    // holder are no sprites, and the copied grandchild is not a direct child.
    EXPECT_EQ(batchedCopies, 5u);
}

// Batching is on by default and the default is not written, so a missing entry means true. False
// has to be written, or a saved node would batch again after the next load.
TEST(SpriteBatchingNode, TurnedOffInItsFileItBatchesNothingAndWritesFalseBack) {
    refptr<GSpriteBatchingNode> plain(new GSpriteBatchingNode());
    CProperties nothing;
    plain->writeProperties(nothing);
    EXPECT_LT(nothing.indexOf("UseBatchingForChildren"), 0);

    CProperties file;
    file.setBool("UseBatchingForChildren", false);
    refptr<GSpriteBatchingNode> batching(new GSpriteBatchingNode());
    // The setting must be read before onLoaded, which is where it takes effect.
    batching->readProperties(file);
    SpriteNode* sprite = addChild<SpriteNode>(batching.get());
    batching->onLoaded();
    EXPECT_FALSE(sprite->isBatched());
    CProperties out;
    batching->writeProperties(out);
    ASSERT_GE(out.indexOf("UseBatchingForChildren"), 0);
    EXPECT_FALSE(PropertyValueTraits<bool>::read(out.get("UseBatchingForChildren").get()));
}

// A proxy names its frame by a path that its content manager resolves.
class SpriteProxyNodeTest : public ::testing::Test {
protected:
    // The pushed scene file makes scenes/ the current folder, so "atlas/button.png" resolves to
    // "scenes/atlas/button.png". The two frames differ in size, 24 x 12 and 8 x 8, so that bounds
    // tell them apart.
    void SetUp() override {
        manager = new CContentManager(nullptr, nullptr, nullptr);
        manager->pushFolder(L"scenes/Main.qscn");
        frame = test::makeAtlasFrame(manager.get(), L"scenes/atlas/button.png", 24, 12);
        other = test::makeAtlasFrame(manager.get(), L"scenes/atlas/other.png", 8, 8);
    }
    // The frames are let go before the manager they were made with.
    void TearDown() override {
        frame = nullptr;
        other = nullptr;
        manager = nullptr;
    }

    // A file-path value read from text in the current folder.
    refptr<CPropertyDataFilePath> pathValue(const wchar_t* text) {
        refptr<CPropertyDataFilePath> value(new CPropertyDataFilePath(manager.get()));
        value->fromStringW(text);
        return value;
    }

    // The cast is unchecked and holds because the content of a file-path value is a
    // CFilePathContent. The pointer is borrowed from the value, so callers keep the value alive
    // while they use it.
    CFilePathContent* pathOf(CPropertyDataFilePath* value) {
        return static_cast<CFilePathContent*>(value->getContent());
    }

    refptr<CContentManager> manager;
    refptr<AtlasTextureResource> frame;
    refptr<AtlasTextureResource> other;
};

TEST_F(SpriteProxyNodeTest, ThePathLoadsTheFrameAndOverridesAStoredAtlasTexture) {
    refptr<GSpriteProxyNode> proxy(new GSpriteProxyNode(SContentKey(manager.get(), L"scenes/Main.qscn")));
    CProperties file(manager.get());
    // Both entries are present and name different frames, so the result shows which one wins.
    file.set("AtlasTexture", refptr<IPropertyData>(new CPropertyDataAtlasTexture(other.get())).get());
    file.set("ProxyAtlasTexture", pathValue(L"atlas/button.png").get());
    proxy->readProperties(file);
    EXPECT_EQ(proxy->getAtlasTexture(), frame.get());
    ASSERT_NE(proxy->getProxyAtlasTexture(), nullptr);
    EXPECT_EQ(proxy->getProxyAtlasTexture()->getPath(), core::stringw(L"scenes/atlas/button.png"));
    // Bounds are brought up to date here; a width of 24 belongs to the button frame, while the
    // stored one would give 8.
    proxy->updateDirty();
    EXPECT_EQ(proxy->getBounds().x, 24.f) << "a sprite of the loaded frame";

    // Without a path the stored frame is read as a sprite reads it.
    CProperties stored(manager.get());
    stored.set("AtlasTexture", refptr<IPropertyData>(new CPropertyDataAtlasTexture(other.get())).get());
    refptr<GSpriteProxyNode> plain(new GSpriteProxyNode(SContentKey(manager.get(), L"")));
    plain->readProperties(stored);
    EXPECT_EQ(plain->getAtlasTexture(), other.get());

    // Written back: the loaded frame and the path, relative to the file.
    CProperties out(manager.get());
    proxy->writeProperties(out);
    ASSERT_GE(out.indexOf("AtlasTexture"), 0);
    ASSERT_GE(out.indexOf("ProxyAtlasTexture"), 0);
    EXPECT_EQ(out.get("ProxyAtlasTexture")->toStringW(), core::stringw(L"atlas/button.png"));

    // The table names the frame only through its path.
    const std::vector<std::string> rows = test::rowNames(*proxy);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "AtlasTexture"), 0);
    EXPECT_EQ(rows.back(), "ProxyAtlasTexture");
}

TEST_F(SpriteProxyNodeTest, MissingFramesNoManagerAndNoPath) {
    // A path naming no frame: no frame, the path stays and is written.
    refptr<GSpriteProxyNode> missing(new GSpriteProxyNode(SContentKey(manager.get(), L"")));
    // A frame is set first, so that the null below proves that the failed lookup cleared it.
    missing->setAtlasTexture(other.get());
    refptr<CPropertyDataFilePath> absent = pathValue(L"atlas/absent.png");
    // A refptr made from a raw pointer takes over a reference without adding one. The temporary in
    // the next line therefore needs its own, or the value would be released once too often.
    absent->grab();
    missing->setPropertyByName("ProxyAtlasTexture", refptr<IPropertyData>(absent.get()));
    EXPECT_EQ(missing->getAtlasTexture(), nullptr);
    RenderList list;
    missing->collectRenderItems(list);
    EXPECT_EQ(list.size(), 0u) << "draws nothing";
    CProperties out(manager.get());
    missing->writeProperties(out);
    EXPECT_GE(out.indexOf("ProxyAtlasTexture"), 0);

    // Without a content manager the frame it had stays.
    refptr<GSpriteProxyNode> loose(new GSpriteProxyNode());
    // With an empty content key there is no manager to ask, so the path is stored but the current
    // frame is left alone.
    loose->setAtlasTexture(other.get());
    refptr<CPropertyDataFilePath> button = pathValue(L"atlas/button.png");
    loose->setProxyAtlasTexture(pathOf(button.get()));
    EXPECT_EQ(loose->getAtlasTexture(), other.get());
    EXPECT_NE(loose->getProxyAtlasTexture(), nullptr);

    // No path (or a value of another type) clears the frame.
    refptr<GSpriteProxyNode> cleared(new GSpriteProxyNode(SContentKey(manager.get(), L"")));
    cleared->setProxyAtlasTexture(pathOf(button.get()));
    EXPECT_EQ(cleared->getAtlasTexture(), frame.get());
    // An integer is no file path and counts as having none: both the path and the frame loaded
    // from it go.
    cleared->setPropertyByName("ProxyAtlasTexture", refptr<IPropertyData>(new CPropertyDataInt(3)));
    EXPECT_EQ(cleared->getAtlasTexture(), nullptr);
    EXPECT_EQ(cleared->getProxyAtlasTexture(), nullptr);

    // A copy asks its own manager for the frame again.
    cleared->setProxyAtlasTexture(pathOf(button.get()));
    refptr<BaseNode> clone(cleared->cloneNode());
    auto* copy = nodeCast<GSpriteProxyNode>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAtlasTexture(), frame.get());
    // The clone refers to the same path object as its source, not to an equal copy.
    EXPECT_EQ(copy->getProxyAtlasTexture(), cleared->getProxyAtlasTexture());
}
