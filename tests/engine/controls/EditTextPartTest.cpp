/*
 * Runs the edit field on the engine's own text node, so that lines and caret positions come from
 * its layout with a test font. The fixture builds the template "Field" by hand, without loading a
 * scene, and the field gets its "Text" and "Cursor" parts from it. Key events go straight into the
 * field's handleEvent().
 */
#include "controls/EditNode.h"
#include "device/CTimer.h"
#include "device/DeviceServices.h"
#include "device/events/CEventKeyInput.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include "engine/nodes/FontTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;
using core::stringw;

u32 now = 0;
u32 readNow() { return now; }

// An edit field whose template's "Text" part is the engine's text node.
class EditTextPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerDeviceServices());
        now = 1000;
        CTimer::setRealTimeSource(&readNow);
        auto* look = new BaseNode(SContentKey(), templates.get());
        look->setName(SNameId("Field"));
        // The parent holds the node from here on, so the reference that came with new is given
        // back.
        look->releaseRef();
        auto* text = new TextNode(SContentKey(), look);
        text->setName(SNameId("Text"));
        text->setBounds(core::vector3df(200.f, 100.f, 0.f));
        text->setFont(font.get());
        text->releaseRef();
        auto* cursor = new BaseNode(SContentKey(), text);
        cursor->setName(SNameId("Cursor"));
        cursor->releaseRef();
        // The tree is complete before the collection is told that it is loaded, and the manager
        // has the collection before the field names its template.
        templates->onLoaded();
        manager->setTemplateCollection(templates.get());
        field = refptr<EditNode>(new EditNode(SContentKey(), nullptr, manager.get()));
        field->setTemplateName(SNameId("Field"));
        now += 1000;
    }
    void TearDown() override { CTimer::setRealTimeSource(nullptr); }

    void key(u32 code, u32 character = 0) {
        // The event takes the character first and the code second, the reverse of this helper.
        auto* down = new CEventKeyInputDown(character, code, false, false);
        field->handleEvent(down);
        down->releaseRef();
    }
    void type(const wchar_t* text) {
        for (const wchar_t* c = text; *c; ++c)
            key(static_cast<u32>(*c), static_cast<u32>(*c));
    }

    // Members are made in this order, as the page needs the image and the font needs the page.
    // They go in reverse, so the field is released before the manager and the templates.
    refptr<ImageTextureResource> image = test::makeImageTexture(512, 32);
    refptr<AtlasTextureResource> page = test::makeFrame(nullptr, L"page.png", image.get());
    refptr<test::CTestFont> font = test::makeRowFont(page.get());
    refptr<TemplateCollectionNode> templates{new TemplateCollectionNode()};
    refptr<SceneManager> manager{new SceneManager()};
    refptr<EditNode> field;
};

TEST_F(EditTextPartTest, TheFieldEditsTheTextNodesLinesByCaret) {
    auto* text = nodeCast<TextNode>(field->getTextPart());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(field->getCursorPart(), nullptr);

    type(L"ab");
    key(ECK_ENTER, 13);
    type(L"cd");
    EXPECT_EQ(text->getText(), stringw(L"ab\ncd"));
    EXPECT_EQ(text->getLines().size(), 2u);
    key(ECK_HOME);
    key(ECK_BACKSPACE, 8);
    EXPECT_EQ(field->getText(), stringw(L"abcd"));
    EXPECT_EQ(field->getCaretLine(), 0);
    EXPECT_EQ(field->getCaretColumn(), 1);
    type(L"X");
    EXPECT_EQ(field->getText(), stringw(L"abXcd"));
    // The cursor stands at the right edge of the character before it.
    EXPECT_EQ(field->getCursorPart()->getPosition().x, text->getCaretPosition(0, 2).x2);
}

} // namespace
} // namespace qen
