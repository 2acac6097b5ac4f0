// The keys the application handles before any scene: the window keys that
// work everywhere and, in the developer mode, screenshots, the clear
// colour, reloading the objects configuration, the update repeat and the
// dictionary switch.

#include "game/app/GGameApplication.h"

#include "content/CContentManager.h"
#include "content/CDictionary.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/DeviceServices.h"
#include "device/events/CEventKeyInput.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GThousandsDelimiter.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventNode.h"
#include "video/CQuadBatch2D.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoDriver.h"

#include <algorithm>

namespace qen {

namespace {

// Engine key codes.
constexpr u32 KeyReturn = 13;
// The digit keys 1 to 4 have consecutive codes, 49 to 52, which lets onKeyDown test them as one
// range and turn a code into a number by subtraction.
constexpr u32 KeyDigit1 = 49;
constexpr u32 KeyDigit4 = 52;
constexpr u32 KeyF = 70;
constexpr u32 KeyK = 75;
constexpr u32 KeyM = 77;
constexpr u32 KeyR = 82;
constexpr u32 KeyS = 83;
constexpr u32 KeyF3 = 114;

// Opaque white as ARGB. It is the alternate clear colour and also the second background of
// takeScreenshot, whose opacity formula needs the red channel at exactly 255.
constexpr u32 White = 0xFFFFFFFFu;

// Holds when control and shift are both down with the given key; the other modifiers are not
// looked at.
bool controlShift(const CEventKeyInput& key, u32 code) { return key.control && key.shift && key.keyCode == code; }

} // namespace

bool GGameApplication::onKeyDown(CEventKeyInputDown* event) {
    // The Alt switch the platform never reports stands in the reserved field.
    const bool alt = event->reserved;
    // Toggles from the mode now stored in deviceParameters, which setFullScreen puts back when a
    // switch fails, so the next press tries the same switch again.
    if ((alt && event->keyCode == KeyReturn) || (event->command && event->keyCode == KeyF))
        setFullScreen(!deviceParameters.Video.Fullscreen);
    // Leaves full screen before minimizing. The mode is tested a second time because
    // setFullScreen(false) may change nothing, on a small desktop or when the device refuses; an
    // application still in full screen is hidden instead of minimized.
    if (event->command && event->keyCode == KeyM) {
        if (deviceParameters.Video.Fullscreen)
            setFullScreen(false);
        if (deviceParameters.Video.Fullscreen)
            device->hideApplication();
        else
            device->minimizeWindow();
    }
    if (!developerMode)
        return false;
    if (controlShift(*event, KeyS) && device->VideoDriver) {
        takeScreenshot();
        return false;
    }
    if (controlShift(*event, KeyK)) {
        // Any clear colour other than 0 goes back to 0, so two presses always end on transparent
        // black.
        clearColor = clearColor == 0 ? White : 0;
        return false;
    }
    if (controlShift(*event, KeyR)) {
        reloadObjectsConfiguration();
        return false;
    }
    // Shift with 1 gives 49 - 49 + 1 = 1 update, shift with 4 gives 52 - 49 + 1 = 4.
    if (event->shift && event->keyCode >= KeyDigit1 && event->keyCode <= KeyDigit4)
        device->UpdateRepeatCount = event->keyCode - KeyDigit1 + 1;
    return false;
}

bool GGameApplication::onKeyUp(CEventKeyInputUp* event) {
    if (!developerMode || event->keyCode != KeyF3)
        return false;
    // Unlike the key-down handler, which reports false for every key, this passes on whether the
    // dictionary switch used the key.
    return switchDictionary();
}

// The background comes from the parameter, not from the clearColor member, so a caller can draw
// the same scene over any colour. Null means that there was no driver, that the frame could not
// begin or that nothing could be read back.
CSoftwareImage* GGameApplication::captureFrame(u32 clear) {
    IVideoDriver* driver = device ? device->VideoDriver.get() : nullptr;
    if (!driver || !driver->beginFrame(true, true, core::color(clear)))
        return nullptr;
    drawFrameContent(driver);
    // Read before the frame is shown: the buffer behind a shown frame holds
    // nothing that can be trusted.
    CSoftwareImage* image = driver->createScreenShot();
    // Every frame that began is ended here, even when the read-back gave no image.
    driver->endFrame();
    return image;
}

// Recovers the picture's opacity by drawing the scene twice, over black and over white, and
// comparing the two. No update is run between the two captures here, so the background is what
// differs.
bool GGameApplication::takeScreenshot() {
    const u32 savedClear = clearColor;
    core::refptr<CSoftwareImage> overBlack(captureFrame(0));
    core::refptr<CSoftwareImage> overWhite(captureFrame(White));
    // The frames that follow are cleared as before.
    clearColor = savedClear;
    if (!overBlack || !overWhite || !contentManager) {
        core::log(ELL_WARNING, "No screenshot: the frame could not be read back");
        return false;
    }
    // The PNG keeps the opacity only in a format with alpha.
    core::refptr<CSoftwareImage> shot(new CSoftwareImage(SContentKey(), ColorFormat::A8R8G8B8, overBlack.get()));
    // The loop covers only the area both captures share, so neither image is read outside its
    // bounds should their sizes differ.
    const u32 width = std::min(shot->getSize().Width, overWhite->getSize().Width);
    const u32 height = std::min(shot->getSize().Height, overWhite->getSize().Height);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            // Over black a pixel shows alpha x colour, over white the same
            // plus (1 - alpha) x 255: the red channels give the opacity.
            core::color pixel = shot->getPixel(x, y);
            // For a half-opaque pixel of red 200, black shows 100 and white about 227, so 100 -
            // 227 + 255 = 128. An opaque pixel reads the same in both and gives 255; an empty one
            // gives 0 - 255 + 255 = 0.
            const s32 alpha =
                static_cast<s32>(pixel.getRed()) - static_cast<s32>(overWhite->getPixel(x, y).getRed()) + 255;
            // Rounding can push the result out of range: 101 over black against 100 over white
            // gives 256. The clamp comes before the cast, since a negative value would wrap to a
            // huge unsigned one.
            pixel.setAlpha(static_cast<u32>(std::clamp(alpha, 0, 255)));
            shot->setPixel(x, y, pixel);
        }
    }
    IFileSystem* files = device->FileSystem;
    core::stringw path;
    // Takes the first free number, so earlier screenshots are kept: with screenshot0.png and
    // screenshot1.png present, the new one becomes screenshot2.png.
    for (u32 number = 0;; ++number) {
        path = files->getUserFolder() + L"/screenshot" + core::stringw(number) + L".png";
        if (!files->fileExists(path, false))
            break;
    }
    if (!contentManager->saveContent(ECT_IMAGE, shot.get(), path, nullptr)) {
        core::log(ELL_WARNING, L"The screenshot could not be written to %ls", path.c_str());
        return false;
    }
    core::log(ELL_INFORMATION, L"Screenshot written to %ls", path.c_str());
    return true;
}

void GGameApplication::reloadObjectsConfiguration() {
    // Cleared once, before the loop, so that the documents add up instead of wiping each other. A
    // document that cannot be opened is skipped, and its entries stay missing until a later reload
    // finds it.
    objectsConfiguration->clear();
    IFileSystem* files = device->FileSystem;
    for (const wchar_t* path : GObjectsConfiguration::DocumentPaths) {
        if (IXMLReader* reader = files->createXMLReader(path)) {
            objectsConfiguration->readXml(*reader);
            reader->releaseRef();
        }
    }
}

bool GGameApplication::switchDictionary() {
    // Alternates 0, 1, 0. The index moves on before anything is loaded, so a dictionary that fails
    // to load is passed over and the next press tries the other one.
    dictionaryIndex = (dictionaryIndex + 1) % 2;
    CDictionary* dictionary = getDictionary();
    if (!dictionary)
        return false;
    const core::stringw assetsRoot = startOptions.dataFolder + L"/assets";
    const core::stringw path =
        resolveDataPath(startOptions.dataFolder, assetsRoot, core::stringw(dictionaryPaths[dictionaryIndex]));
    // An empty path is the resolver's refusal. In that case, and when the file cannot be opened,
    // the dictionary keeps the texts it has, while the steps below still run.
    if (path.empty()) {
        core::log(ELL_WARNING, L"The dictionary %ls lies outside the game's data", dictionaryPaths[dictionaryIndex]);
    } else if (IXMLReader* reader = device->FileSystem->createXMLReader(path)) {
        dictionary->load(reader);
        reader->releaseRef();
    }
    // The delimiter depends on the dictionary's content, so it is read after the load and before
    // the event, letting texts that react to the event find the new value.
    thousandsDelimiter = delimiterFromDictionary(*dictionary);
    // One event object serves both scene trees; the reference from its creation is given up only
    // after the second routing.
    CEventNodeLocaleChanged* changed = new CEventNodeLocaleChanged();
    if (sceneManager)
        RouteEvent(sceneManager.get(), ERM_TUNNEL, changed);
    if (levelSceneManager)
        RouteEvent(levelSceneManager.get(), ERM_TUNNEL, changed);
    changed->releaseRef();
    return true;
}

} // namespace qen
