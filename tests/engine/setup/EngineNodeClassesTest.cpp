/*
 * Checks what the node factory creates once the device services and the engine node services are
 * registered, which the fixture does before each test. A table of class names and type ids drives
 * the main test: every name must give a fresh, unattached node that reports its own id and accepts
 * those of its bases. The other tests cover animators, names that must be refused, casts by type
 * id, and the way a text travels from a button through its template's text node to the dictionary
 * expansion on display.
 */
#include "content/CDictionary.h"
#include "controls/BaseListNode.h"
#include "controls/BaseProgressBarNode.h"
#include "controls/ButtonNode.h"
#include "core/properties/CPropertyData.h"
#include "core/refptr.h"
#include "device/DeviceServices.h"
#include "nodes/TextNode.h"
#include "scene/Animator.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "setup/EngineNodeServices.h"

#include <gtest/gtest.h>

#include <set>

namespace qen {
namespace {

using core::refptr;
using core::stringw;

// The highest engine node type id.
constexpr u32 kLastEngineNodeId = 24;

// One row: the name the factory knows, the id the node reports and the ids that isOfType must
// accept. The set holds the node's own id and those of its bases; for BaseNode it is empty because
// its id is 0.
struct SNodeClassCase {
    const wchar_t* typeName;
    u32 typeId;
    std::set<u32> accepted; // besides 0
};

// BackButtonNode, for example, accepts 11, its own, then 10 for ButtonNode and 6 for ControlNode.
// The ids 14 and 16 occur only inside the sets: they belong to bases that the factory does not
// create by name.
const SNodeClassCase kEngineClasses[] = {
    {L"BaseNode", 0, {}},
    {L"TemplateCollectionNode", 22, {22}},
    {L"SpriteNode", 3, {3}},
    {L"NineGridSpriteNode", 4, {4}},
    {L"PolygonNode", 5, {5}},
    {L"TextNode", 2, {2}},
    {L"ControlNode", 6, {6}},
    {L"ButtonNode", 10, {10, 6}},
    {L"BackButtonNode", 11, {11, 10, 6}},
    {L"CheckBoxNode", 12, {12, 10, 6}},
    {L"EditNode", 13, {13, 6}},
    {L"ListNode", 15, {15, 14, 6}},
    {L"SliderNode", 18, {18, 6}},
    {L"ProgressBarNode", 17, {17, 16, 6}},
    {L"SceneNode", 7, {7, 6}},
    {L"TabSceneNode", 9, {9, 7, 6}},
    {L"ParticleSystemNode", 19, {19}},
    {L"SoundNode", 20, {20}},
    {L"SpawnerNode", 21, {21}},
};

class EngineNodeClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test in the same process, so both registrations must also report
        // success when they are repeated.
        ASSERT_TRUE(registerDeviceServices());
        ASSERT_TRUE(registerEngineNodeServices());
        Factory = getNodeFactory();
        ASSERT_NE(Factory, nullptr);
    }
    CNodeFactory* Factory = nullptr;
};

TEST_F(EngineNodeClassesTest, EveryEngineNameCreatesItsClass) {
    // The key has no content manager behind it; its nameId is compared below to see that the
    // creator hands the key on to the node.
    const SContentKey key(nullptr, L"scenes/main.xml");
    for (const SNodeClassCase& c : kEngineClasses) {
        refptr<BaseNode> node(Factory->createNode(c.typeName, key));
        ASSERT_NE(node, nullptr) << c.typeName;
        EXPECT_EQ(node->getReferenceCount(), 1) << c.typeName;
        EXPECT_EQ(node->getParent(), nullptr) << c.typeName;
        EXPECT_EQ(node->getSceneManager(), nullptr) << c.typeName;
        EXPECT_EQ(node->getContentKey().nameId, key.nameId) << c.typeName;
        EXPECT_EQ(node->getTypeName(), stringw(c.typeName));
        EXPECT_EQ(node->getClassName(), stringw(c.typeName));
        EXPECT_EQ(node->getTypeId(), c.typeId) << c.typeName;
        // Every id up to the last is tried, so one accepted by mistake fails just like one that is
        // missing. Ids that no row mentions, such as 1 or 23, must be refused by all classes.
        for (u32 id = 0; id <= kLastEngineNodeId; ++id)
            EXPECT_EQ(node->isOfType(id), id == 0 || c.accepted.count(id) > 0) << c.typeName << " id " << id;
        EXPECT_EQ(node->getContentType(), u32(ECT_SCENE_NODE)) << c.typeName;

        // A copy is of the same class.
        refptr<BaseNode> copy(node->cloneNode());
        ASSERT_NE(copy, nullptr) << c.typeName;
        // The id is compared because the pointer type is BaseNode either way: a class that used
        // its base's clone would come back with the base's id.
        EXPECT_EQ(copy->getTypeId(), c.typeId) << c.typeName;
    }
}

TEST_F(EngineNodeClassesTest, EveryAnimatorKindIsCreatedByItsName) {
    const struct {
        const wchar_t* typeName;
        u32 typeId;
    } kinds[] = {{L"KeyFrame", EAT_KEY_FRAME}, {L"SetProps", EAT_SET_PROPS}, {L"SetStates", EAT_SET_STATES}};
    for (const auto& kind : kinds) {
        refptr<Animator> animator(Factory->createAnimator(kind.typeName));
        ASSERT_NE(animator, nullptr) << kind.typeName;
        EXPECT_EQ(animator->getReferenceCount(), 1) << kind.typeName;
        EXPECT_EQ(animator->getTypeId(), kind.typeId) << kind.typeName;
        EXPECT_TRUE(animator->isOfType(0)) << kind.typeName;
    }
    EXPECT_EQ(Factory->createAnimator(L"Base"), nullptr) << "the base kind is not registered";
    // Names are matched by case, so this is not the KeyFrame created above.
    EXPECT_EQ(Factory->createAnimator(L"keyframe"), nullptr);
}

TEST_F(EngineNodeClassesTest, BasesAndUnknownNamesCreateNothing) {
    // The names cover several ways to miss: a class that exists but is not registered, such as
    // BaseListNode, a wrong case as in textnode, and a partial name as in Sprite.
    for (const wchar_t* name :
         {L"BaseListNode", L"BaseProgressBarNode", L"MessageBoxNode", L"SceneManager", L"textnode", L"Sprite", L""})
        EXPECT_EQ(Factory->createNode(name, SContentKey()), nullptr) << "name \"" << name << "\"";

    // The bases exist with their ids all the same.
    refptr<BaseListNode> list(new BaseListNode());
    EXPECT_EQ(list->getTypeId(), 14u);
    EXPECT_TRUE(list->isOfType(6));
    refptr<BaseProgressBarNode> bar(new BaseProgressBarNode());
    EXPECT_EQ(bar->getTypeId(), 16u);
    EXPECT_EQ(bar->cloneNode(), nullptr) << "an abstract base is never copied";
}

TEST_F(EngineNodeClassesTest, AGameClassCannotTakeAnEngineName) {
    // The lambda would make a TextNode, whose id is 2. Getting id 3 below shows that the refused
    // call left the engine's creator in place.
    EXPECT_FALSE(
        Factory->registerNode(L"SpriteNode", [](const SContentKey& key) -> BaseNode* { return new TextNode(key); }));
    refptr<BaseNode> sprite(Factory->createNode(L"SpriteNode", SContentKey()));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTypeId(), 3u);
}

TEST_F(EngineNodeClassesTest, NodeCastPicksTheClassByItsId) {
    refptr<BaseNode> button(Factory->createNode(L"BackButtonNode", SContentKey()));
    refptr<BaseNode> text(Factory->createNode(L"TextNode", SContentKey()));
    // The cast goes by the ids a node accepts: a BackButtonNode accepts 10 and so passes as a
    // ButtonNode, but it does not accept 2, the id of TextNode.
    EXPECT_EQ(nodeCast<ButtonNode>(button.get()), button.get());
    EXPECT_EQ(nodeCast<TextNode>(button.get()), nullptr);
    EXPECT_EQ(nodeCast<TextNode>(text.get()), text.get());
    EXPECT_EQ(nodeCast<ButtonNode>(text.get()), nullptr);
    EXPECT_EQ(nodeCast<ButtonNode>(static_cast<BaseNode*>(nullptr)), nullptr);
}

TEST_F(EngineNodeClassesTest, TextNodeShowsTheDictionaryExpansionOfItsRawText) {
    CDictionary* dictionary = getDictionary();
    ASSERT_NE(dictionary, nullptr);
    dictionary->set("CLASSES_TEST_PLAY", L"Play now");

    refptr<TextNode> text(new TextNode());
    text->setText(L"%CLASSES_TEST_PLAY%!");
    EXPECT_EQ(text->getText(), stringw(L"%CLASSES_TEST_PLAY%!"));
    EXPECT_EQ(text->getDisplayedText(), stringw(L"Play now!"));

    // The same raw text again changes nothing, even when the entry did.
    dictionary->set("CLASSES_TEST_PLAY", L"Start");
    // An equal raw text is not expanded again, so a changed dictionary entry reaches the node only
    // with a text that differs from the stored one.
    text->setText(L"%CLASSES_TEST_PLAY%!");
    EXPECT_EQ(text->getDisplayedText(), stringw(L"Play now!"));

    // The "Text" row takes the text of any value and reads back the raw text.
    EXPECT_TRUE(text->setPropertyByName("Text", refptr<IPropertyData>(new CPropertyDataString("%CLASSES_TEST_PLAY%"))));
    // This raw text has no exclamation mark, so it counts as a change and is expanded anew, now
    // with the second entry.
    EXPECT_EQ(text->getDisplayedText(), stringw(L"Start"));
    EXPECT_EQ(propertyValueToStringW(text->getPropertyByName("Text").get()), stringw(L"%CLASSES_TEST_PLAY%"));
}

// The button binds the "Text" text node of its template as its text part.
TEST_F(EngineNodeClassesTest, ButtonTextKeepsTheRawCaptionAndShowsItInItsTextPart) {
    getDictionary()->set("CLASSES_TEST_OK", L"OK");
    refptr<TemplateCollectionNode> templates(new TemplateCollectionNode());
    for (const char* name : {"Captioned", "Bare"}) {
        auto* look = new BaseNode(SContentKey(), templates.get());
        look->setName(SNameId(name));
        look->releaseRef();
    }
    // Child 0 is Captioned, the first name of the loop, so Bare stays without a text node.
    auto* caption = new TextNode(SContentKey(), templates->getChildren()[0]);
    caption->setName(SNameId("Text"));
    caption->releaseRef();
    // Indexing comes after the names and children are in place; the button later finds its look by
    // name through the manager's collection.
    templates->onLoaded();
    refptr<SceneManager> manager(new SceneManager());
    manager->setTemplateCollection(templates.get());

    refptr<ButtonNode> button(new ButtonNode(SContentKey(), nullptr, manager.get()));
    EXPECT_TRUE(button->getText().empty());
    button->setText(L"%CLASSES_TEST_OK%");
    EXPECT_EQ(button->getText(), stringw(L"%CLASSES_TEST_OK%")) << "the text part expands it, not the button";

    button->setTemplateName(SNameId("Captioned"));
    refptr<TextNode> part(nodeCast<TextNode>(button->getTextPart()));
    ASSERT_NE(part.get(), nullptr);
    // getTextPart lends its pointer, while the refptr takes one over without adding a reference.
    // The grab supplies the reference that the refptr will release; without it the part would be
    // released once too often.
    part->grab();
    EXPECT_EQ(part->getReferenceCount(), 3) << "the template root, the button and the test";
    EXPECT_EQ(part->getDisplayedText(), stringw(L"OK")) << "a new part shows the caption at once";
    button->setText(L"Cancel");
    EXPECT_EQ(part->getText(), stringw(L"Cancel"));

    // Bare has no node named Text. Changing the look drops the references of the template root and
    // of the button, which leaves the test's own.
    button->setTemplateName(SNameId("Bare"));
    EXPECT_EQ(button->getTextPart(), nullptr);
    EXPECT_EQ(part->getReferenceCount(), 1) << "the old template's part is freed";
    button->setText(L"Later");
    // The button has let go of the old part, so a later caption no longer reaches it.
    EXPECT_EQ(part->getText(), stringw(L"Cancel"));
}

} // namespace
} // namespace qen
