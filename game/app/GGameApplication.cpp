/*
 * Starts the game, passes it device events and takes it down again. The constructor obtains the
 * device, init brings up settings, window, sound, managers, data and the first scene in that
 * order, and runFrame then drives the device. Events reach onEvent, which picks a handler through
 * a static map; updates advance volume fades and content clean-up, and rendering draws the scene
 * with black bars over it. Each receiver the device accepts is also listed here, so the destructor
 * can withdraw it before the objects behind it are released.
 */
#include "game/app/GGameApplication.h"

#include "audio/CSoundManager.h"
#include "audio/IAudioDriver.h"
#include "content/CContentManager.h"
#include "content/CDictionary.h"
#include "content/ContentCast.h"
#include "content/events/CEventSystemDriver.h"
#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/events/EventMap.h"
#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/threads/CScheduler.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/CTimer.h"
#include "device/DeviceServices.h"
#include "device/ICursor.h"
#include "device/SVideoModeList.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLogosConfig.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GSettings.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "video/CQuadBatch2D.h"
#include "video/IVideoDriver.h"

#ifndef QEN_PROFILE_SCRAMBLE_KEY
#error "the build names the profile scrambling key (QEN_PROFILE_SCRAMBLE_KEY)"
#endif

namespace qen {

namespace {

// The profile files are scrambled with this key of the build's settings.
// It keeps them from being read or edited at a glance and no more: the key
// ships inside the program, so it is obfuscation, not protection.
constexpr const c8 ProfileScrambleKey[] = QEN_PROFILE_SCRAMBLE_KEY;
// The size counts the terminating zero, so 16 characters make 17.
static_assert(sizeof(ProfileScrambleKey) == 17, "the profile scrambling key has 16 characters");

constexpr const wchar_t* GlobalConfigPath = L"levels/common/GlobalConfig.xml";
constexpr const wchar_t* LogosConfigPath = L"logos/Logos.xml";
constexpr const wchar_t* LogosScenePath = L"scenes/LogosScene.qscn";
constexpr const wchar_t* QuitScenePath = L"scenes/QuitConfirmationScene.qscn";
// Scene classes the close request looks for along the navigation chain.
constexpr u32 GamePlaySceneTypeId = 2015;
constexpr u32 QuitConfirmationSceneTypeId = 2019;

// The sound groups: policy, fade-out, fade-in and most cues at once.
struct SGroupSetup {
    // The policy is not part of a row: setUpSound gives every group the same one.
    s32 group;
    s32 fadeOut;
    s32 fadeIn;
    u32 maxCues;
};
// Music is limited to one cue and is the only group that fades in. The other groups start at once
// and differ in how many cues they allow.
constexpr SGroupSetup SoundGroups[] = {
    {GGameApplication::ESC_MUSIC, 1000, 2000, 1},
    {GGameApplication::ESC_SOUNDS, 1000, 0, 8},
    {GGameApplication::ESC_MORE_SOUNDS, 1000, 0, 16},
    {GGameApplication::ESC_UNTHROTTLED, 1000, 0, 4},
};

// Read once by init, so it must be set before then; a later change has no effect on a running
// game. Null means there is nothing to register.
GGameApplication::ClassRegistration StartupClassRegistration = nullptr;

} // namespace

// Set by the constructor and cleared by the destructor, so code that runs outside the life of the
// application finds null.
GGameApplication* GGameApplication::instance = nullptr;
bool GGameApplication::developerMode = false;
const wchar_t* const GGameApplication::dictionaryPaths[2] = {L"../assets_en/strings/Dictionary.xml",
                                                             L"../assets_ru/strings/Dictionary.xml"};
s32 GGameApplication::dictionaryIndex = 0;

void GGameApplication::setStartupClassRegistration(ClassRegistration registration) {
    StartupClassRegistration = registration;
}

// Builds the configuration objects with their defaults, to be filled by readConfiguration later. A
// missing device is accepted here and reported by init.
GGameApplication::GGameApplication() {
    instance = this;
    setCategoryMask(EEC_DRIVER | EEC_SYSTEM_FLOW | EEC_KEYBOARD | EEC_MOUSE);
    deviceParameters.SDK_version_do_not_use = CQENDevice::VersionText;
    globalConfig = core::refptr<GGlobalConfig>(new GGlobalConfig());
    logosConfig = core::refptr<GLogosConfig>(new GLogosConfig());
    objectsConfiguration = core::refptr<GObjectsConfiguration>(new GObjectsConfiguration());
    barMaterial = makeOutlineMaterial();
    barMaterial.textureLayers[0].bilinearFilter = true;
    // The first use of the device makes it with its own defaults.
    device = getDevice();
    // The application holds its own reference to the device, given back as the last step of the
    // destructor.
    if (device)
        device->grab();
    if (device && device->VideoModeList)
        colorDepth = device->VideoModeList->DesktopMode.Depth;
}

// Undoes the start-up in an order that matters: kept contents, then receivers, then the managers,
// and the device last, since it made the managers and is needed to withdraw receivers. The
// receiver loop runs from the end because unregisterReceiver erases from the list being walked,
// and it counts i down to 1 because an unsigned index cannot go below 0.
GGameApplication::~GGameApplication() {
    instance = nullptr;
    for (IContent* content : keptContents)
        content->releaseRef();
    keptContents.clear();
    // Nothing is released while the device could still offer it an event.
    for (u32 i = registeredReceivers.size(); i > 0; --i)
        unregisterReceiver(registeredReceivers[i - 1]);
    // Display sleep is a setting outside the game, so a block still in force is lifted while the
    // device is there.
    if (displaySleepBlocked)
        setDisplaySleep(true);
    levelScheduler = nullptr;
    mainScheduler = nullptr;
    levelSceneManager = nullptr;
    sceneManager = nullptr;
    contentManager = nullptr;
    if (device)
        device->releaseRef();
    device = nullptr;
}

// The order of the steps carries the dependencies. Profiles come before the video parameters,
// which read the full screen and wide mode settings from them; drivers come before managers; data
// is mounted before the configuration and the first scene are read from it. False means that the
// device, a needed driver or the first scene is missing.
bool GGameApplication::init(const SGameStartOptions& options) {
    if (!device) {
        core::log(ELL_ERROR, "No device: the game cannot start");
        return false;
    }
    startOptions = options;
    developerMode = options.developer;
    configureDevice();
    loadProfiles();
    // Runs before any scene is loaded, so the classes a scene file may name are known by then.
    if (StartupClassRegistration)
        StartupClassRegistration();
    // Done before createDrivers, so the application can already take events while the window and
    // drivers are made.
    registerReceiver(this, ApplicationPriority);
    chooseVideoParameters();
    if (!createDrivers())
        return false;
    createManagers();
    mountData();
    setUpSound();
    updateCursor();
    if (device->CursorControl)
        device->CursorControl->setVisible(false);
    readConfiguration();
    return showFirstScene();
}

void GGameApplication::configureDevice() {
    // Seeded from the real clock, so random draws differ from run to run.
    if (CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator())
        random->seed(CTimer::getRealTime());
    setClockSpeed(startOptions.clockSpeed);
    device->Properties->setStringW("PublisherName", L"TolvaneEntertainment");
    device->Properties->setStringW("StudioName", L"TolvaneMarlgate");
    device->Properties->setStringW("TitleName", L"PemrikOfVarno");
    device->Properties->setStringW("TitleCaption", L"PemrikOfVarno");
}

// Speeds 0 and 1 both mean normal time and restore the usual limits. Any higher speed, such as 4,
// sets the timer to 4 and puts the shortest step, the longest step and the lag limit all at
// FastClockStepMs.
void GGameApplication::setClockSpeed(u32 speed) {
    const bool fast = speed > 1;
    device->Timer->setSpeed(fast ? speed : 1);
    device->setMinUpdateInterval(fast ? FastClockStepMs : UpdateMinIntervalMs);
    device->setMaxUpdateStep(fast ? FastClockStepMs : UpdateMaxStepMs);
    // One step a frame at most, as at real time, where every frame brings
    // one update: what a frame does between two looks of the player (or of
    // a script) stays the same, the rest of the faster time is let go.
    device->setUpdateLagLimit(fast ? FastClockStepMs : CQENDevice::UpdateLagLimit);
}

u32 GGameApplication::getClockSpeed() const { return device ? device->Timer->getSpeed() : 1; }

void GGameApplication::loadProfiles() {
    CProfileService* profiles = device->ProfileService;
    if (!profiles)
        return;
    // The key and the defaults must be in place before the files are loaded: the files are
    // scrambled with that key.
    profiles->setKey(ProfileScrambleKey);
    registerSettingsDefaults(*profiles);
    profiles->loadProfiles();
    CProfile* active = profiles->getActiveProfile();
    // Puts the player's name in the dictionary under "user_name". Without an active profile or a
    // dictionary the entry is left as it was.
    if (active && getDictionary())
        getDictionary()->set("user_name", active->getProfileName());
}

void GGameApplication::chooseVideoParameters() {
    deviceParameters.Audio.DriverType = SQENAudioParameters::EDT_OPENAL;
    deviceParameters.Audio.Threaded = true;
    SQENVideoParameters& video = deviceParameters.Video;
    video.DriverType = SQENVideoParameters::EDT_OPENGL;
    CProfileService* profiles = device->ProfileService;
    const CProfile* active = profiles ? profiles->getActiveProfile() : nullptr;
    // The active profile decides, then the profile defaults; without a profile service there are
    // no settings to ask. This differs from getSettingsSet, which falls back to the common set.
    const CProfile* settings = active ? active : (profiles ? profiles->ProfileDefaults : nullptr);
    video.Fullscreen = getSettingBool(settings, "FullScreen");
    windowSize =
        chooseWindowSize(getSettingBool(settings, "AutoWideMode"), getDesktopWidth(), normalWindowSize, wideWindowSize);
    video.Vsync = false;
    video.AntiAlias = 0;
    video.WindowSize = windowSize;
    video.Bits = 32;
    video.Stencilbuffer = false;
    video.HighPrecisionFPU = false;
    video.ZBufferBits = 0;
    video.FullscreenWithDesktopResolution = true;
    // A desktop no higher than the limit has no room for the window, so full screen is forced and
    // stored in the common set. A device without a list of video modes reports height 0 and is
    // therefore forced to full screen too.
    if (!video.Fullscreen && getDesktopHeight() <= SmallDesktopHeight) {
        video.Fullscreen = true;
        if (profiles)
            setSettingBool(profiles->CommonSet, "FullScreen", true);
        core::log(ELL_INFORMATION, "run only in fullscreen mode");
        setDisplaySleep(false);
    }
}

// Video is required, sound is not: when OpenAL fails, the silent driver is tried, and only if that
// fails as well does the start end here.
bool GGameApplication::createDrivers() {
    if (!applyVideoParameters()) {
        core::log(ELL_ERROR, "The game window or its OpenGL driver could not be made");
        return false;
    }
    if (IVideoDriver* driver = device->VideoDriver) {
        // Set right after the driver is made, before the game loads its first texture, because the
        // flags act when a texture is created. onVideoDriverCreated repeats this for a driver made
        // later.
        driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
        driver->setTextureCreationFlag(ETCF_DISCARD_IMAGE, true);
    }
    if (!device->setAudioParameters(deviceParameters.Audio)) {
        deviceParameters.Audio.DriverType = SQENAudioParameters::EDT_NULL;
        if (!device->setAudioParameters(deviceParameters.Audio)) {
            core::log(ELL_ERROR, "Neither the OpenAL nor the silent audio driver could be made");
            return false;
        }
    }
    return true;
}

// Schedulers are made before the scene managers, which are handed theirs here. Menus and levels
// have a scheduler each, so the two can be timed apart.
void GGameApplication::createManagers() {
    contentManager = core::refptr<CContentManager>(device->createContentManager());
    registerReceiver(contentManager.get(), ContentManagerPriority);
    mainScheduler = core::refptr<CScheduler>(device->createScheduler());
    registerReceiver(mainScheduler.get(), SchedulerPriority);
    levelScheduler = core::refptr<CScheduler>(device->createScheduler());
    registerReceiver(levelScheduler.get(), SchedulerPriority);

    sceneManager = core::refptr<SceneManager>(device->createSceneManager());
    if (sceneManager) {
        sceneManager->setDepthSorting(true);
        sceneManager->setScheduler(mainScheduler.get());
        registerReceiver(sceneManager.get(), SceneManagerPriority);
    }
    // Unlike the main scene manager, this one is not registered as a receiver, and
    // drawFrameContent does not draw it. It is placed at its own depth.
    levelSceneManager = core::refptr<SceneManager>(device->createSceneManager());
    if (levelSceneManager) {
        levelSceneManager->setDepthSorting(true);
        levelSceneManager->setScheduler(levelScheduler.get());
        levelSceneManager->setPosition(core::vector3df(0.f, 0.f, LevelSceneManagerDepth));
    }
}

void GGameApplication::mountData() {
    IFileSystem* files = device->FileSystem;
    // The slash is added only after a real folder name: "data" gives "data/assets", while an empty
    // folder gives "assets" and not "/assets", which would start at the root of the disk.
    const core::stringw root = startOptions.dataFolder.empty() ? core::stringw() : startOptions.dataFolder + L"/";
    if (!startOptions.languageFolder.empty())
        files->addArchive(root + startOptions.languageFolder, nullptr);
    files->addArchive(root + L"assets", nullptr);
}

void GGameApplication::setUpSound() {
    if (device->AudioDriver)
        device->AudioDriver->setStreamingThreshold(StreamingThresholdBytes);
    // The limits are set before the sound settings are applied below. Without a sound manager the
    // groups are skipped.
    if (CSoundManager* sounds = device->SoundManager) {
        for (const SGroupSetup& setup : SoundGroups) {
            SSoundGroup& group = sounds->getGroup(setup.group);
            group.policy = SSoundGroup::EP_REPLACE_OLDEST;
            group.fadeOut = setup.fadeOut;
            group.fadeIn = setup.fadeIn;
            group.maxCues = setup.maxCues;
        }
    }
    applySoundSettings(false);
}

// A file that cannot be opened gives no reader, and that configuration keeps its defaults without
// stopping the start. Each reader is released after use.
void GGameApplication::readConfiguration() {
    IFileSystem* files = device->FileSystem;
    if (IXMLReader* reader = files->createXMLReader(GlobalConfigPath)) {
        globalConfig->readXml(reader, files);
        reader->releaseRef();
    }
    if (IXMLReader* reader = files->createXMLReader(LogosConfigPath)) {
        logosConfig->readXml(reader);
        reader->releaseRef();
    }
}

// The scene taken from the content manager carries a reference that belongs to this method, so it
// is released on the failure path as well as after the scene manager has been given the scene.
bool GGameApplication::showFirstScene() {
    SceneNode* scene = contentManager
                           ? takeContentAs<SceneNode>(contentManager->getContent(ECT_SCENE_NODE, LogosScenePath, true))
                           : nullptr;
    if (!scene || !sceneManager) {
        core::log(ELL_ERROR, L"The first scene %ls could not be loaded", LogosScenePath);
        if (scene)
            scene->releaseRef();
        return false;
    }
    sceneManager->setScene(scene, SceneManager::defaultEnterState());
    scene->releaseRef();
    // Lays the screen out once the first scene is in place.
    alignScreen();
    return true;
}

// False tells the caller to leave its loop, either because the device has ended or because there
// is none.
bool GGameApplication::runFrame() { return device && device->run(); }

// Holds one reference for each call until the destructor. Content passed twice is listed twice and
// released twice, so the counts stay even.
void GGameApplication::keepContent(IContent* content) {
    if (!content)
        return;
    content->grab();
    keptContents.push_back(content);
}

s32 GGameApplication::getDesktopWidth() const {
    return device && device->VideoModeList ? device->VideoModeList->DesktopMode.Width : 0;
}

s32 GGameApplication::getDesktopHeight() const {
    return device && device->VideoModeList ? device->VideoModeList->DesktopMode.Height : 0;
}

// The set that settings are read from and written to: the active profile's own, or the common set
// while no profile is active. Null only when the service or the common set is missing.
CProfile* GGameApplication::getSettingsSet() const {
    CProfileService* profiles = device ? device->ProfileService.get() : nullptr;
    if (!profiles)
        return nullptr;
    if (CProfile* active = profiles->getActiveProfile())
        return active;
    return profiles->CommonSet;
}

// Needs a device; init has checked for one before this is reached through createDrivers.
bool GGameApplication::applyVideoParameters() { return device->setVideoParameters(deviceParameters.Video); }

// Only receivers the device accepted are listed, so the destructor withdraws just those. A null
// receiver is ignored.
void GGameApplication::registerReceiver(IEventHandler* receiver, s32 priority) {
    if (receiver && device->addEventReceiver(receiver, priority))
        registeredReceivers.push_back(receiver);
}

// The device is told even when the receiver is not in the list. The loop stops after the first
// match, because erasing shifts the entries behind it.
void GGameApplication::unregisterReceiver(IEventHandler* receiver) {
    device->removeEventReceiver(receiver);
    for (u32 i = 0; i < registeredReceivers.size(); ++i) {
        if (registeredReceivers[i] == receiver) {
            registeredReceivers.erase(i);
            break;
        }
    }
}

// --- Events -----------------------------------------------------------------

const EventMap& GGameApplication::getEventMap() {
    // Built on the first event and shared from then on. Handlers that take a plain CEvent have
    // their event type written in the row, and onScreenChanged serves two types; handlers such as
    // onUpdate, which take a specific event class, need none.
    static const EventMap map(
        EventMap::getEmptyMap(),
        {
            EventMap::row<&GGameApplication::onVideoDriverRemoving>(EET_SYSTEM_DRIVER_VIDEO_REMOVING),
            EventMap::row<&GGameApplication::onVideoDriverCreated>(),
            EventMap::row<&GGameApplication::onColorDepthChanged>(EET_SYSTEM_COLOR_DEPTH),
            EventMap::row<&GGameApplication::onScreenChanged>(16),
            EventMap::row<&GGameApplication::onScreenChanged>(18),
            EventMap::row<&GGameApplication::onUpdate>(),
            EventMap::row<&GGameApplication::onRender>(),
            EventMap::row<&GGameApplication::onWindowFocus>(),
            EventMap::row<&GGameApplication::onCloseRequest>(EET_SYSTEM_FLOW_CLOSE_REQUEST),
            EventMap::row<&GGameApplication::onApplicationClose>(EET_SYSTEM_FLOW_APPLICATION_CLOSE),
            EventMap::row<&GGameApplication::onKeyDown>(),
            EventMap::row<&GGameApplication::onKeyUp>(),
        });
    return map;
}

bool GGameApplication::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GGameApplication::onVideoDriverRemoving(CEvent*) { return false; }

bool GGameApplication::onVideoDriverCreated(CEventSystemDriverVideoCreated*) {
    // A new driver starts without the flags chosen in createDrivers, so they are set again before
    // textures are made with it.
    if (IVideoDriver* driver = device->VideoDriver) {
        driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
        driver->setTextureCreationFlag(ETCF_DISCARD_IMAGE, true);
    }
    // The caption comes from the device property that configureDevice stores, which is why that
    // step precedes the making of the window.
    device->setWindowCaption(core::stringw(device->getPropertyText("TitleCaption").c_str()));
    alignScreen();
    return false;
}

bool GGameApplication::onColorDepthChanged(CEvent*) {
    // The notice names no depth of its own here: the desktop's is read.
    if (device->VideoModeList)
        colorDepth = device->VideoModeList->DesktopMode.Depth;
    updateCursor();
    return false;
}

bool GGameApplication::onScreenChanged(CEvent*) {
    alignScreen();
    return true;
}

bool GGameApplication::onUpdate(CEventSystemFlowUpdate* event) {
    const s32 elapsed = static_cast<s32>(event->elapsed);
    lastUpdateMs = elapsed;
    totalUpdateMs += elapsed;
    // Fades move with update time, so a faster game clock also shortens them. The sound manager is
    // looked up only while a fade is running.
    if (!volumeFades.empty()) {
        CSoundManager* sounds = device->SoundManager;
        if (!sounds)
            return false;
        volumeFades.advance(*sounds, elapsed);
    }
    contentReleaseCounter += elapsed;
    // Unused content is dropped at intervals, not on every update. The counter restarts from 0, so
    // time beyond the interval is not carried over.
    if (contentReleaseCounter > ContentReleaseIntervalMs) {
        if (contentManager)
            contentManager->removeUnused();
        contentReleaseCounter = 0;
    }
    return false;
}

bool GGameApplication::onRender(CEventSystemFlowRender*) {
    IVideoDriver* driver = device->VideoDriver;
    // When the frame cannot be begun, nothing is drawn and endFrame is not called: the two belong
    // together.
    if (!driver || !driver->beginFrame(true, true, core::color(clearColor)))
        return false;
    drawFrameContent(driver);
    driver->endFrame();
    return false;
}

void GGameApplication::drawFrameContent(IVideoDriver* driver) {
    // The scene comes first, so that the bars cover whatever reaches beyond the visible area.
    if (sceneManager)
        sceneManager->render(driver);
    // Quads still waiting in the batch must be drawn before the material and transform change
    // below, or they could land on top of the bars.
    if (CQuadBatch2D* batch = driver->getQuadBatch())
        batch->flushNow();
    driver->setMaterial(barMaterial);
    // The identity matrix clears whatever transform the scene left behind, so the bars sit at
    // their own coordinates.
    driver->setTransform(TransformState::World, core::matrix4());
    // Alpha is the top byte: 0xFF is opaque, with red, green and blue at 0.
    const core::color black(0xFF000000u);
    driver->drawRectangle2D(black, firstBar, nullptr);
    driver->drawRectangle2D(black, secondBar, nullptr);
}

bool GGameApplication::onWindowFocus(CEventSystemFlowWindowFocus* event) {
    core::log(ELL_INFORMATION, "Window focus%s", event->active ? "true" : "false");
    CSoundManager* sounds = device->SoundManager;
    // Focus gained resumes exactly the two groups that focus lost pauses, music and ordinary
    // sounds. The other two groups are not touched either way.
    if (event->active) {
        updateCursor();
        if (sounds) {
            sounds->pauseGroup(false, ESC_MUSIC);
            sounds->pauseGroup(false, ESC_SOUNDS);
        }
        return false;
    }
    // A full screen window would go on covering the desktop after the player has switched away, so
    // the application is hidden. A normal window stays where it is.
    if (deviceParameters.Video.Fullscreen)
        device->hideApplication();
    if (sounds) {
        sounds->pauseGroup(true, ESC_MUSIC);
        sounds->pauseGroup(true, ESC_SOUNDS);
    }
    return false;
}

bool GGameApplication::onCloseRequest(CEvent*) {
    core::log(ELL_INFORMATION, "CEventSystemFlowCloseRequest event received");
    SceneNode* current = sceneManager ? sceneManager->getCurrentScene() : nullptr;
    if (!current)
        return false;
    // The question is already on the screen, so another close request must not open a second one.
    if (current->isOfType(QuitConfirmationSceneTypeId))
        return true;
    bool inGame = false;
    // Follows the back links from the current scene, itself included, so a dialog opened over the
    // game still counts as being in the game.
    for (SceneNode* scene = current; scene; scene = scene->getBackLink())
        inGame = inGame || scene->isOfType(GamePlaySceneTypeId);
    if (!inGame || !contentManager)
        return false;
    // Loaded only when a game is in progress. From a menu, or when the scene cannot be loaded, the
    // method returns false and shows no question.
    SceneNode* quit = takeContentAs<SceneNode>(contentManager->getContent(ECT_SCENE_NODE, QuitScenePath, true));
    if (!quit)
        return false;
    const bool shown = sceneManager->navigate(current, quit, SNameId(), SNameId("NoTransTo"));
    // Gives back the reference taken at loading, whether or not the navigation worked; the answer
    // is whether the question is now shown.
    quit->releaseRef();
    return shown;
}

bool GGameApplication::onApplicationClose(CEvent*) { return false; }

} // namespace qen
