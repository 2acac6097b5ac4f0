/*
 * Checks that the factory maps a name to a creator function and hands back a fresh node from it.
 * Each test builds its own factory, registers creators and then asks for nodes by name, so no
 * registration carries over from one test to the next. The type id of the result tells which
 * creator ran: 3 for EngineSprite, 2001 for GameSprite and 0 for a plain BaseNode.
 */
#include "scene/CNodeFactory.h"

#include "core/properties/Reflection.h"
#include "core/refptr.h"
#include "scene/BaseNode.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;

// Two node classes of the tests' own, standing for an engine class and a
// game class that tries to take its name.
class EngineSprite : public BaseNode {
    QEN_REFLECTIVE_CLASS(EngineSprite, BaseNode, 3, L"SpriteNode")
    QEN_NODE_CLONE(EngineSprite)

public:
    explicit EngineSprite(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr)
        : BaseNode(key, parent, manager) {}
};

class GameSprite : public BaseNode {
    QEN_REFLECTIVE_CLASS(GameSprite, BaseNode, 2001, L"GameSprite")
    QEN_NODE_CLONE(GameSprite)

public:
    explicit GameSprite(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr)
        : BaseNode(key, parent, manager) {}
};

// The creators return a node that still carries its creation reference. The refptr in the tests
// takes that one over, hence the expected reference count of 1.
BaseNode* createEngineSprite(const SContentKey& key) { return new EngineSprite(key); }
BaseNode* createGameSprite(const SContentKey& key) { return new GameSprite(key); }

TEST(NodeFactoryTest, CreatesRegisteredNodesByExactName) {
    refptr<CNodeFactory> factory(new CNodeFactory());
    EXPECT_EQ(factory->getCategoryMask(), 0u) << "the factory wants no events";
    EXPECT_TRUE(factory->registerNode(L"SpriteNode", &createEngineSprite));
    EXPECT_TRUE(factory->registerNode(L"BaseNode", &core::createInstance<BaseNode, BaseNode, const SContentKey&>));

    const SContentKey key(nullptr, L"scenes/menu.xml");
    refptr<BaseNode> sprite(factory->createNode(L"SpriteNode", key));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTypeId(), 3u);
    EXPECT_EQ(sprite->getReferenceCount(), 1);
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(sprite->getSceneManager(), nullptr);
    EXPECT_EQ(sprite->getContentKey().nameId, key.nameId);

    refptr<BaseNode> plain(factory->createNode(L"BaseNode", key));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTypeId(), 0u);

    // Lookup compares the whole name, case included: other capitals, the shorter "Sprite" and a
    // trailing space find nothing.
    for (const wchar_t* unknown : {L"spritenode", L"SPRITENODE", L"Sprite", L"SpriteNode ", L""})
        EXPECT_EQ(factory->createNode(unknown, key), nullptr) << "name \"" << unknown << "\"";
}

TEST(NodeFactoryTest, AnExistingRegistrationIsKept) {
    refptr<CNodeFactory> factory(new CNodeFactory());
    ASSERT_TRUE(factory->registerNode(L"SpriteNode", &createEngineSprite));
    EXPECT_FALSE(factory->registerNode(L"SpriteNode", &createGameSprite));
    // A null creator is refused and leaves the name unregistered.
    EXPECT_FALSE(factory->registerNode(L"Other", nullptr));
    EXPECT_FALSE(factory->isNodeRegistered(L"Other"));

    refptr<BaseNode> sprite(factory->createNode(L"SpriteNode", SContentKey()));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTypeId(), 3u) << "still the first class registered under the name";

    EXPECT_TRUE(factory->registerNode(L"GameSprite", &createGameSprite));
    refptr<BaseNode> game(factory->createNode(L"GameSprite", SContentKey()));
    ASSERT_NE(game, nullptr);
    // isOfType follows the base classes: 2001 is the class itself and 0 its base BaseNode, while 3
    // belongs to EngineSprite, which is no base of it.
    EXPECT_TRUE(game->isOfType(2001));
    EXPECT_TRUE(game->isOfType(0));
    EXPECT_FALSE(game->isOfType(3));
}

TEST(NodeFactoryTest, AnimatorsHaveTheirOwnNames) {
    refptr<CNodeFactory> factory(new CNodeFactory());
    EXPECT_EQ(factory->createAnimator(L"KeyFrame"), nullptr);
    // The name is registered on the node side only, so a table shared with the animators would
    // show up in the checks below.
    ASSERT_TRUE(factory->registerNode(L"KeyFrame", &createEngineSprite));
    EXPECT_EQ(factory->createAnimator(L"KeyFrame"), nullptr) << "node names are not animator names";
    EXPECT_FALSE(factory->isAnimatorRegistered(L"KeyFrame"));
    EXPECT_FALSE(factory->registerAnimator(L"KeyFrame", nullptr));
}

} // namespace
} // namespace qen
