#include "nodes/SpriteNode.h"

#include "core/refptr.h"
#include "video/AtlasTextureResource.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

// A frame that tells when it is destroyed.
class CWatchedFrame : public AtlasTextureResource {
public:
    explicit CWatchedFrame(bool* destroyedFlag)
        : AtlasTextureResource(SContentKey(), nullptr, core::rectf(0.f, 0.f, 1.f, 1.f), {}, {}),
          destroyed(destroyedFlag) {}
    ~CWatchedFrame() override { *destroyed = true; }

    bool* destroyed;
};

TEST(SpriteNode, HoldsItsAtlasTextureUntilReplacedOrDestroyed) {
    bool firstGone = false;
    bool secondGone = false;
    core::refptr<SpriteNode> sprite(new SpriteNode());
    EXPECT_EQ(sprite->getAtlasTexture(), nullptr);
    CWatchedFrame* first = new CWatchedFrame(&firstGone);
    sprite->setAtlasTexture(first);
    first->releaseRef();
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(sprite->getAtlasTexture(), first);
    sprite->setAtlasTexture(first);
    EXPECT_FALSE(firstGone) << "setting the same frame again keeps it";

    CWatchedFrame* second = new CWatchedFrame(&secondGone);
    sprite->setAtlasTexture(second);
    second->releaseRef();
    EXPECT_TRUE(firstGone);
    sprite->setAtlasTexture(nullptr);
    EXPECT_TRUE(secondGone);

    bool lastGone = false;
    CWatchedFrame* last = new CWatchedFrame(&lastGone);
    sprite->setAtlasTexture(last);
    last->releaseRef();
    sprite = nullptr;
    EXPECT_TRUE(lastGone);
}

} // namespace
} // namespace qen
