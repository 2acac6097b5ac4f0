/*
 * Opens a message box from a template assembled node by node, without scene files or a test world,
 * and follows the texts into the real text and button nodes. The collection is filled first, then
 * given to the manager, and a scene is set before it is asked for the box.
 */
#include "controls/ButtonNode.h"
#include "controls/MessageBoxNode.h"
#include "core/refptr.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

// The parent takes its own reference in the constructor, so the one from new is released here and
// the parent is left as owner. The returned pointer is good for as long as the parent keeps the
// node.
template <class T>
T* addPart(BaseNode* parent, const char* name) {
    T* node = new T(SContentKey(), parent);
    node->setName(SNameId(name));
    node->releaseRef();
    return node;
}

// The message box gives the engine's own text and button nodes of a
// template made in code their texts.
TEST(MessageBoxParts, TheEnginesTextAndButtonNodesShowTheBoxsTexts) {
    core::refptr<TemplateCollectionNode> templates(new TemplateCollectionNode());
    BaseNode* layout = addPart<BaseNode>(templates.get(), "Box");
    addPart<TextNode>(layout, "TitleText");
    addPart<TextNode>(layout, "BodyText");
    addPart<ButtonNode>(layout, "Button");
    addPart<ButtonNode>(layout, "Button");
    // No file loader runs here, so the test makes this call itself, once the layout is complete.
    templates->onLoaded();

    core::refptr<SceneManager> manager(new SceneManager());
    manager->setTemplateCollection(templates.get());
    core::refptr<SceneNode> scene(new SceneNode());
    ASSERT_TRUE(manager->setScene(scene.get()));

    // One text for two buttons, so the second must come out empty.
    core::array<core::stringw> texts;
    texts.push_back(L"Yes");
    MessageBoxNode::registerMessageBoxLinks();
    auto* box = nodeCast<MessageBoxNode>(scene->showMessageBox(SNameId("Box"), texts, L"Title", L"Body"));
    ASSERT_NE(box, nullptr);
    auto* title = nodeCast<TextNode>(box->getTitlePart());
    auto* body = nodeCast<TextNode>(box->getBodyPart());
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(title->getText(), core::stringw(L"Title"));
    EXPECT_EQ(body->getText(), core::stringw(L"Body"));
    ASSERT_EQ(box->getButtonCount(), 2u);
    EXPECT_EQ(nodeCast<ButtonNode>(box->getButton(0))->getText(), core::stringw(L"Yes"));
    EXPECT_EQ(nodeCast<ButtonNode>(box->getButton(1))->getText(), core::stringw(L""));

    // A later change reaches the same text node that was filled at opening.
    box->setTitleText(L"Again");
    EXPECT_EQ(title->getText(), core::stringw(L"Again"));
}

} // namespace
