/*
 * Shows a build line and the frame rate in a text node that is made in code. The node is created
 * once, on a navigation that leads to this scene, and later updates rewrite its text. The
 * constructor's interval sets the pace of those updates.
 */
#include "game/scenes/GDebugStatsScene.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "device/CQENDevice.h"
#include "nodes/CBitmapFont.h"
#include "nodes/TextNode.h"
#include "scene/CNodeFactory.h"
#include "scene/events/CEventScene.h"
#include "setup/EngineNodeServices.h"
#include "video/IVideoDriver.h"

namespace qen {

namespace {

constexpr const wchar_t* CaptionFontPath = L"fonts/Caption.qfnt";

} // namespace

GDebugStatsScene::GDebugStatsScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {
    setInterval(RefreshIntervalMs);
}

core::stringw GDebugStatsScene::statisticsText(u32 framesPerSecond) {
    core::stringw text(L"Build: 8243 Date: Thu, Feb 28 20:39:49 2013\nfps: ");
    text += core::stringw(static_cast<int>(framesPerSecond));
    return text;
}

bool GDebugStatsScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    // Creation waits for an arrival, and the null test keeps a second arrival from adding another
    // text node.
    if (event->to == this && !Text)
        createText();
    return false;
}

void GDebugStatsScene::createText() {
    CNodeFactory* factory = getNodeFactory();
    BaseNode* node = factory ? factory->createNode(L"TextNode", SContentKey(nullptr, core::stringw())) : nullptr;
    Text = core::reflectCast<TextNode>(node);
    if (Text) {
        addChild(Text);
        Text->setPosition(core::vector3df(0.f, 0.f, 0.f));
    }
    // The test is on node, not Text, so the creation reference is dropped even when the node
    // failed the cast. After that Text is a plain pointer to a child.
    if (node)
        node->releaseRef();
    CContentManager* contents = getContentKey().manager;
    // Without a content manager or the font, the text node still stays in the scene, just with no
    // font set here.
    if (!Text || !contents)
        return;
    CBitmapFontBase* font = takeContentAs<CBitmapFontBase>(contents->getContent(ECT_FONT, CaptionFontPath, true));
    if (!font)
        return;
    Text->setFont(font);
    font->releaseRef();
}

bool GDebugStatsScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    IVideoDriver* driver = getDevice()->VideoDriver.get();
    if (!Text || !driver)
        return true;
    Text->setVisible(!isDebugDataVisible());
    Text->setText(statisticsText(driver->getFPS()));
    return true;
}

bool GDebugStatsScene::onButtonClick(CEventControlClicked* event) { return GBaseSceneNode::onButtonClick(event); }

} // namespace qen
