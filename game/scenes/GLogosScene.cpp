/*
 * Runs the start of the game as a countdown over a list of logos. Navigation loads the texts
 * first, and its end shows the first logo. From then on onUpdate counts TimeLeft down and calls
 * showNextLogo each time it falls below zero, which removes one entry from the application's list.
 * Once the list is empty, one more call clears the second layer and starts a final pause, after
 * which the loading scene takes over. Escape or a left click only shortens the countdown, so
 * skipping follows the same path as waiting.
 */
#include "game/scenes/GLogosScene.h"

#include "content/CContentManager.h"
#include "content/CDictionary.h"
#include "content/ContentCast.h"
#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/properties/CProperties.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/DeviceServices.h"
#include "device/ICursor.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "game/app/GGameApplication.h"
#include "game/app/GLogosConfig.h"
#include "game/app/GThousandsDelimiter.h"
#include "game/nodes/GRectangleNode.h"
#include "game/scenes/GameClassRegistration.h"
#include "nodes/SpriteNode.h"
#include "scene/events/CEventScene.h"
#include "setup/EngineNodeServices.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"

namespace qen {

namespace {

constexpr u32 KeyEscape = 27;
constexpr u32 TransparentWhite = 0x00FFFFFFu;
constexpr const wchar_t* DictionaryPath = L"strings/Dictionary.xml";

// Where a logo's picture goes in its layer.
struct SPlacement {
    core::vector2df offset;
    core::vector2df size;
    s32 stretch = SpriteNode::EIS_FIT_BOUNDS;
    s32 time = 0;
};

SPlacement placeLogo(const SLogoEntry& entry, AtlasTextureResource* texture, const BaseNode* layer) {
    SPlacement placement;
    // A logo without a texture keeps a time of 0, so an update soon moves on to the next one.
    if (!texture)
        return placement;
    // Set before the picture is examined, so a texture without a driver picture still holds its
    // place for the configured time.
    placement.time = entry.Time;
    IVideoTexture* picture = texture->getDriverTexture();
    if (!picture || !layer)
        return placement;
    const f32 width = static_cast<f32>(picture->getOriginalSize().Width);
    const f32 height = static_cast<f32>(picture->getOriginalSize().Height);
    if (entry.Stretched && width > 0.f && height > 0.f) {
        // The longer side is matched to the design size, a square picture by its height. If the
        // design were 1024 by 768, a 2048 by 1024 picture would get scale 0.5, size 1024 by 512
        // and offset 0, 128. The shorter side may still overhang, and its offset is then negative.
        const f32 scale = width > height ? DesignWidth / width : DesignHeight / height;
        placement.size = core::vector2df(width * scale, height * scale);
        placement.offset =
            core::vector2df((DesignWidth - placement.size.x) / 2.f, (DesignHeight - placement.size.y) / 2.f);
        placement.stretch = SpriteNode::EIS_SCALED;
        return placement;
    }
    const core::vector3df& bounds = layer->getBounds();
    // An unstretched picture keeps its own size and is centred in the layer: 600 wide in a layer
    // of 800 starts at 100. A picture larger than the layer gets a negative offset.
    placement.offset = core::vector2df((bounds.x - width) / 2.f, (bounds.y - height) / 2.f);
    return placement;
}

void copyPicture(SpriteNode* target, const SpriteNode* source) {
    target->setAtlasTexture(source->getAtlasTexture());
    target->setVisible(source->isVisible());
    // The target keeps its own z, so its depth within its layer does not change.
    const core::vector3df& position = target->getPosition();
    target->setPosition(core::vector3df(source->getPosition().x, source->getPosition().y, position.z));
    target->setImageStretchX(source->getImageStretchX());
    target->setImageStretchY(source->getImageStretchY());
    target->setBounds(source->getBounds());
}

} // namespace

GLogosScene::GLogosScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

void GLogosScene::onLoaded() {
    // Missing nodes cost only the pictures: showNextLogo and moveSecondLayerToFirst check for
    // them, and the countdown goes on.
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    FirstLayer = findDirectChild<BaseNode>(scene, "Logo1");
    SecondLayer = findDirectChild<BaseNode>(scene, "Logo2");
    FirstBackground = findDirectChild<GRectangleNode>(FirstLayer, "Bg");
    SecondBackground = findDirectChild<GRectangleNode>(SecondLayer, "Bg");
    FirstPicture = findDirectChild<SpriteNode>(FirstLayer, "Logo");
    SecondPicture = findDirectChild<SpriteNode>(SecondLayer, "Logo");
}

bool GLogosScene::forwardToChildren(u32 mode, CEvent* event) {
    // The click is taken before the base class can pass it to child nodes, even when the current
    // logo can't be skipped.
    if (event && event->getTypeId() == EET_MOUSE_INPUT_LEFT_DOWN) {
        skipLogos();
        return true;
    }
    return GBaseSceneNode::forwardToChildren(mode, event);
}

bool GLogosScene::onKeyUp(CEventKeyInputUp* event) {
    if (event->keyCode != KeyEscape)
        return false;
    skipLogos();
    return true;
}

bool GLogosScene::skipLogos() {
    if (Skippable) {
        // The next update that brings any time pushes this below zero and ends the logo. Clearing
        // Skippable makes further clicks do nothing until showNextLogo reads the flag of the next
        // entry.
        TimeLeft = 0;
        Skippable = false;
    }
    return true;
}

bool GLogosScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    if (event->to == this) {
        // This runs at the start of the switch, so the classes and texts are ready before
        // onNavigatedTo shows the first logo.
        if (CNodeFactory* factory = getNodeFactory())
            registerGameClasses(*factory);
        loadDictionaryAndTitle();
    }
    return true;
}

bool GLogosScene::onNavigatedTo(CEventSceneNavigationEnd* event) {
    GBaseSceneNode::onNavigatedTo(event);
    if (event->to == this)
        showNextLogo();
    return true;
}

bool GLogosScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    TimeLeft -= static_cast<s32>(elapsedMs);
    // The time must fall below zero: a logo of 3000 ms with 16 ms updates has 8 ms left after 187
    // of them and gives way at the 188th.
    if (TimeLeft >= 0)
        return true;
    GGameApplication* game = GGameApplication::instance;
    const bool logosLeft = game && !game->getLogosConfig()->logos.empty();
    // When the last logo's time is over the list is already empty but Finished is still false.
    // That leads to one more showNextLogo, which sets the flag and the final pause. Only the
    // expiry after that reaches the loader.
    if (logosLeft || !Finished) {
        showNextLogo();
        return true;
    }
    if (!goToLoader(ELM_MAIN_MENU)) {
        // Nothing could follow the logos: end rather than stay on them.
        core::log(ELL_ERROR, "The game cannot go on from the logos without its loading scene; closing");
        CQENDevice* device = getDevice();
        if (device->CursorControl)
            device->CursorControl->setVisible(true);
        device->closeDevice();
    }
    return false;
}

void GLogosScene::moveSecondLayerToFirst() {
    if (!FirstPicture || !FirstLayer || !FirstBackground)
        return;
    // The caller has checked the second layer's picture and background. It must call this before
    // giving them new content, since the copy reads what they show now.
    FirstLayer->setOwnState(SNameId("Swap"));
    copyPicture(FirstPicture, SecondPicture);
    FirstBackground->setFillColor(SecondBackground->getFillColor());
}

bool GLogosScene::showNextLogo() {
    GGameApplication* game = GGameApplication::instance;
    core::array<SLogoEntry>* logos = game ? &game->getLogosConfig()->logos : nullptr;
    if (!logos || logos->empty()) {
        // The first layer takes over the last logo, and the second is left without a picture or a
        // visible fill.
        if (SecondPicture && SecondBackground) {
            moveSecondLayerToFirst();
            SecondPicture->setAtlasTexture(nullptr);
            SecondPicture->setVisible(false);
            SecondBackground->setFillColor(core::color(TransparentWhite));
        }
        // Set even when the nodes are missing, or onUpdate would never get past the logos.
        Finished = true;
        TimeLeft = FinalPauseMs;
        return false;
    }
    // A copy, because the entry is erased from the list below while its colour is still needed.
    const SLogoEntry entry = (*logos)[0];
    CContentManager* contents = game->getContentManager();
    AtlasTextureResource* texture = contents ? takeContentAs<AtlasTextureResource>(contents->getContent(
                                                   ECT_ATLAS_TEXTURE, core::stringw(entry.Image.c_str()), true))
                                             : nullptr;
    const SPlacement placement = placeLogo(entry, texture, FirstLayer);
    TimeLeft = placement.time;
    Skippable = entry.Skippable;
    // This changes the application's own configuration, and onUpdate tells from the same list
    // whether logos are left.
    logos->erase(0);
    if (SecondPicture && SecondBackground) {
        // Must be read before the new texture is set. The second picture has no texture before the
        // first logo, nor after a logo whose texture could not be loaded, and both cases use
        // "Swap0".
        const bool firstLogo = !SecondPicture->getAtlasTexture();
        moveSecondLayerToFirst();
        SecondLayer->setOwnState(SNameId(firstLogo ? "Swap0" : "Swap"));
        SecondPicture->setAtlasTexture(texture);
        // Without a texture the picture is hidden, but the entry's background colour still shows.
        SecondPicture->setVisible(texture != nullptr);
        SecondBackground->setFillColor(core::color(entry.BgColor));
        SecondPicture->setPosition(core::vector3df(placement.offset.x, placement.offset.y, 0.f));
        SecondPicture->setImageStretchX(placement.stretch);
        SecondPicture->setImageStretchY(placement.stretch);
        SecondPicture->setBounds(core::vector3df(placement.size.x, placement.size.y, 0.f));
    }
    // Gives back the reference taken with the content above, once the sprite has been handed the
    // texture.
    if (texture)
        texture->releaseRef();
    return true;
}

void GLogosScene::loadDictionaryAndTitle() {
    CQENDevice* device = getDevice();
    CDictionary* dictionary = getDictionary();
    if (!dictionary)
        return;
    // Loading comes before the title and delimiter are read, as both are taken from the
    // dictionary. A missing file only logs a warning, and the steps below still run.
    if (IXMLReader* reader = device->FileSystem->createXMLReader(DictionaryPath)) {
        dictionary->load(reader);
        reader->releaseRef();
    } else {
        core::log(ELL_WARNING, L"No dictionary %ls: texts show their keys", DictionaryPath);
    }
    core::stringw title = dictionary->lookup("TitleName");
    if (title.empty())
        title = BuiltInTitle;
    // The title goes both into the device's properties and onto the window, so the two agree.
    device->Properties->setStringW("TitleCaption", title);
    device->setWindowCaption(title);
    thousandsDelimiter = delimiterFromDictionary(*dictionary);
}

} // namespace qen
