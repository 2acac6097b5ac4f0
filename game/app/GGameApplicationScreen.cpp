// The application's window, cursor and sound settings: fitting the design
// picture into the window, the window modes, the display sleep, the image
// cursor and the channel volumes.

#include "game/app/GGameApplication.h"

#include "audio/CSoundManager.h"
#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/Log.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GSettings.h"
#include "scene/SceneManager.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoDriver.h"

namespace qen {

namespace {

// Turns a number into text for the %s log formats below. The string is returned by value and lives
// until the end of the calling statement, so its c_str() stays valid for the whole log call.
core::stringc numberText(f32 value) {
    core::stringc text;
    text.append(value);
    return text;
}

} // namespace

// Takes the real screen size from the driver, has computeScreenFit work out position, scale and
// bars, and applies the result to the main scene manager only. Without a scene manager or a driver
// nothing changes, so the bars keep their former places.
void GGameApplication::alignScreen() {
    IVideoDriver* driver = device ? device->VideoDriver.get() : nullptr;
    if (!sceneManager || !driver)
        return;
    const core::size2du& screen = driver->getScreenSize();
    const SScreenFit fit = computeScreenFit(static_cast<s32>(screen.Width), static_cast<s32>(screen.Height));
    firstBar = fit.firstBar;
    secondBar = fit.secondBar;
    if (fit.stretched)
        core::log(ELL_INFORMATION, "Stretched");
    // Only x and y are fitted: a depth of 0 and a depth scale of 1 keep the scene's z order out of
    // it.
    sceneManager->setPosition(core::vector3df(fit.position.x, fit.position.y, 0.f));
    sceneManager->setScale(core::vector3df(fit.scale.x, fit.scale.y, 1.f));
    core::log(ELL_INFORMATION,
              "Screen ratio: %s, UI ratio: %s, diff: %s",
              numberText(fit.screenRatio).c_str(),
              numberText(fit.designRatio).c_str(),
              numberText(fit.ratioDifference).c_str());
    core::log(ELL_INFORMATION,
              "Game screen aligned. Scene pos: %s,%s; Scale: %s,%s",
              numberText(fit.position.x).c_str(),
              numberText(fit.position.y).c_str(),
              numberText(fit.scale.x).c_str(),
              numberText(fit.scale.y).c_str());
}

// Chooses between the normal and the wide window from the profile's setting and the desktop's
// width. In full screen the size is only remembered and takes effect when the window returns.
void GGameApplication::applyAutoWideMode() {
    CProfile* active = device->ProfileService ? device->ProfileService->getActiveProfile() : nullptr;
    if (!active)
        return;
    windowSize =
        chooseWindowSize(getSettingBool(active, "AutoWideMode"), getDesktopWidth(), normalWindowSize, wideWindowSize);
    deviceParameters.Video.WindowSize = windowSize;
    if (!deviceParameters.Video.Fullscreen)
        applyVideoParameters();
}

// Compares the profile's wishes with the current mode and touches the device only when they
// differ. When full screen is both wanted and active, a new window size stays in windowSize, from
// where setFullScreen copies it on leaving.
void GGameApplication::applyDisplaySettings() {
    CProfile* active = device->ProfileService ? device->ProfileService->getActiveProfile() : nullptr;
    if (!active)
        return;
    windowSize =
        chooseWindowSize(getSettingBool(active, "AutoWideMode"), getDesktopWidth(), normalWindowSize, wideWindowSize);
    SQENVideoParameters& video = deviceParameters.Video;
    const bool wantFullscreen = getSettingBool(active, "FullScreen");
    bool change = false;
    if (wantFullscreen && !video.Fullscreen) {
        change = true;
    } else if (!wantFullscreen && video.Fullscreen) {
        change = getDesktopHeight() >= SmallDesktopHeight;
    } else if (!wantFullscreen && video.WindowSize != windowSize) {
        change = true;
    }
    if (change) {
        video.WindowSize = windowSize;
        video.Fullscreen = wantFullscreen;
        applyVideoParameters();
    }
    // Runs even without a mode change, since the cursor has settings of its own that may have
    // changed.
    updateCursor();
}

void GGameApplication::setFullScreen(bool on) {
    if (!on && getDesktopHeight() <= SmallDesktopHeight)
        return;
    // The whole parameter set and the sleep state are copied before anything is altered; the
    // failure branch needs both to go back.
    const SQENVideoParameters previous = deviceParameters.Video;
    const bool sleepWasBlocked = displaySleepBlocked;
    // Full screen keeps the display awake, a window lets it sleep.
    setDisplaySleep(!on);
    deviceParameters.Video.WindowSize = windowSize;
    deviceParameters.Video.Fullscreen = on;
    if (!applyVideoParameters()) {
        // The old mode stays, and with it the stored choice.
        core::log(ELL_ERROR, "The window could not %s full screen; the mode stays as it was", on ? "enter" : "leave");
        // Undoes the steps above: the old parameters are restored and applied again, then the
        // sleep state. If sleep was allowed before a failed switch to full screen, sleepWasBlocked
        // is false and sleep is allowed again.
        deviceParameters.Video = previous;
        applyVideoParameters();
        setDisplaySleep(!sleepWasBlocked);
        return;
    }
    CProfile* active = device->ProfileService ? device->ProfileService->getActiveProfile() : nullptr;
    if (active) {
        // Reached only after the device accepted the mode, so the profile never stores one that
        // could not be set.
        setSettingBool(active, "FullScreen", on);
        active->save();
        updateCursor();
    }
}

bool GGameApplication::setDisplaySleep(bool allow) {
    // One flag, not one assertion per call: a second request of the same
    // kind changes nothing, so nothing is left held.
    if (allow == !displaySleepBlocked)
        return true;
    // The flag follows the request even when there is no device to tell.
    displaySleepBlocked = !allow;
    if (device)
        device->setDisplaySleepAllowed(allow);
    core::log(ELL_INFORMATION, allow ? "sleep ON" : "sleep OFF");
    return true;
}

// Picks the image by window mode, so it has to run again after each switch. It leaves the cursor
// alone when the settings ask for the system's one or when the image cannot be loaded.
void GGameApplication::updateCursor() {
    CProfile* settings = getSettingsSet();
    if (!settings || !contentManager || !device->CursorControl)
        return;
    if (getSettingBool(settings, "WindowsCursor"))
        return;
    // A depth of 16 bits or less gets no image; null takes away one set earlier.
    if (colorDepth < ImageCursorMinDepth) {
        device->CursorControl->setCursorImage(nullptr, 0, 0);
        return;
    }
    const core::stringw& path = deviceParameters.Video.Fullscreen ? fullscreenCursorImage : windowCursorImage;
    CSoftwareImage* image = takeContentAs<CSoftwareImage>(contentManager->getContent(ECT_IMAGE, path, true));
    if (!image)
        return;
    device->CursorControl->setCursorImage(image, CursorHotSpot, CursorHotSpot);
    // Gives up the reference taken with the image above; the early return before it has none to
    // release.
    image->releaseRef();
}

void GGameApplication::fadeChannelVolume(s32 channel, s32 durationMs, f32 targetVolume) {
    if (CSoundManager* sounds = device ? device->SoundManager.get() : nullptr)
        volumeFades.fade(*sounds, channel, durationMs, targetVolume);
}

// Turns the stored settings into channel volumes and starts a fade for each channel. A quest
// dialogue lowers music and two of the sound channels by the configured factors and uses the
// shorter fade. globalConfig is read only in that case and must be loaded by then.
void GGameApplication::applySoundSettings(bool questDialogue) {
    const CProfile* settings = getSettingsSet();
    if (!settings)
        return;
    const bool soundOn = getSettingBool(settings, "SoundOn");
    const bool musicOn = getSettingBool(settings, "MusicOn");
    const f32 musicFactor = questDialogue ? globalConfig->QuestDialogueMusicThrottleValue : 1.f;
    const f32 soundsFactor = questDialogue ? globalConfig->QuestDialogueSoundsThrottleValue : 1.f;
    const s32 duration = questDialogue ? QuestDialogueFadeMs : SoundFadeMs;
    // Volumes are stored as percentages: 80 becomes 0.8, and a dialogue factor of 0.5 would make
    // it 0.4. A switched-off setting counts as volume 0.
    const f32 sound = soundOn ? getSettingFloat(settings, "SoundVolume") * 0.01f : 0.f;
    fadeChannelVolume(ESC_SOUNDS, duration, sound * soundsFactor);
    fadeChannelVolume(ESC_MORE_SOUNDS, duration, sound * soundsFactor);
    // This channel follows the sound volume but not the dialogue factor, so it stays at full
    // strength while the others are lowered.
    fadeChannelVolume(ESC_UNTHROTTLED, duration, sound);
    const f32 music = musicOn ? getSettingFloat(settings, "MusicVolume") * 0.01f : 0.f;
    fadeChannelVolume(ESC_MUSIC, duration, music * musicFactor);
    CSoundManager* sounds = device->SoundManager;
    // With sound off, the three sound groups are stopped at once instead of playing on through the
    // fade. Music is not stopped, only faded to 0.
    if (!soundOn && sounds) {
        sounds->stopGroup(ESC_SOUNDS);
        sounds->stopGroup(ESC_MORE_SOUNDS);
        sounds->stopGroup(ESC_UNTHROTTLED);
    }
}

bool GGameApplication::isHeroicMode() const {
    // Reads the active profile only, without the fallback to the common set that getSettingsSet
    // offers, and can be asked before there is a device.
    CProfile* active = device && device->ProfileService ? device->ProfileService->getActiveProfile() : nullptr;
    return getSettingBool(active, "HeroicMode");
}

// Saves at once, so the choice does not depend on a later save. Without an active profile it is
// dropped.
void GGameApplication::setHeroicMode(bool on) {
    CProfile* active = device->ProfileService ? device->ProfileService->getActiveProfile() : nullptr;
    if (!active)
        return;
    setSettingBool(active, "HeroicMode", on);
    active->save();
}

} // namespace qen
