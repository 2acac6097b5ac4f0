/*
 * Connects the audio code to the engine through function pointers: creators for the decoder
 * registry and the two content processors, and links through which a device gets its driver and
 * sound manager. The working state lies in the device and the engine services, not here. For a
 * device the driver comes first, since the sound manager is built from the device's AudioDriver.
 */
#include "audio/AudioServices.h"

#include "audio/CAudioDriverNull.h"
#include "audio/CContentProcessorSound.h"
#include "audio/CContentProcessorSoundPack.h"
#include "audio/CPropertyDataSound.h"
#include "audio/CSoundDecoderRegistry.h"
#include "audio/CSoundManager.h"
#include "audio/openal/CAudioDriverOpenAL.h"
#include "content/CContentProcessorsManager.h"
#include "content/events/CEventSystemDriver.h"
#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CPropertyDataFactory.h"
#include "device/AudioLinks.h"
#include "device/CQENDevice.h"

namespace qen {

namespace {

// The audio driver's place among the device's receivers.
constexpr s32 AudioDriverPriority = 1;

CRefCounted* createSoundDecoderRegistry() { return new CSoundDecoderRegistry(); }

// The driver is read once, when the processor is made; later changes reach the processor through
// the driver events. With a null driver it still exists, but its load returns null.
IContentProcessor* createSoundProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorSound(manager.getAudioDriver());
}

IContentProcessor* createSoundPackProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorSoundPack(manager.getFileSystem());
}

// Returns a new driver, or null once the reason is logged. A failed OpenAL start is not replaced
// by the null driver, so the caller sees the failure. The registry is only borrowed here;
// CAudioDriver takes its own reference.
IAudioDriver* makeDriver(const SQENAudioParameters& parameters, IFileSystem* fileSystem) {
    CSoundDecoderRegistry* decoders = getSoundDecoderRegistry();
    switch (parameters.DriverType) {
    case SQENAudioParameters::EDT_NULL:
        return new CAudioDriverNull(parameters, fileSystem, decoders);
    case SQENAudioParameters::EDT_OPENAL:
        if (IAudioDriver* driver = createAudioDriverOpenAL(parameters, fileSystem, decoders))
            return driver;
        core::log(ELL_ERROR, "Could not create OpenAL Audio Driver.");
        return nullptr;
    default:
        core::log(ELL_ERROR, "Unable to create audio driver of unknown type.");
        return nullptr;
    }
}

} // namespace

void registerAudioServices() {
    CEngineServices::registerCreator(CEngineServices::ESS_SOUND_DECODERS, &createSoundDecoderRegistry);
    registerEnginePropertyType(L"sound", &createPropertyValueWithManager<CPropertyDataSound>);
    SAudioLinks links;
    links.createAudioDriver = &createDeviceAudioDriver;
    links.releaseAudioDriver = &releaseDeviceAudioDriver;
    links.createSoundManager = &createDeviceSoundManager;
    setAudioLinks(links);
}

void registerAudioContentProcessors() {
    using Manager = CContentProcessorsManager;
    Manager::registerProcessorCreator(Manager::EPS_SOUND, &createSoundProcessor);
    Manager::registerProcessorCreator(Manager::EPS_SOUND_PACK, &createSoundPackProcessor);
}

CSoundDecoderRegistry* getSoundDecoderRegistry() {
    // Registering here lets the registry be fetched before registerAudioServices has run. This
    // covers the decoder creator alone, not the property type or the device links.
    CEngineServices::registerCreator(CEngineServices::ESS_SOUND_DECODERS, &createSoundDecoderRegistry);
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CSoundDecoderRegistry>(CEngineServices::ESS_SOUND_DECODERS) : nullptr;
}

bool createDeviceAudioDriver(CQENDevice& device) {
    IAudioDriver* driver = makeDriver(device.Parameters.Audio, device.FileSystem);
    if (!driver)
        return false;
    // Stored before the event goes out, so that receivers looking at the device find the new
    // driver. The driver itself joins the receivers after that routing.
    device.AudioDriver = driver;
    core::log(ELL_INFORMATION, "Using audio: %s", driver->getDescription().c_str());
    auto* created = new CEventSystemDriverAudioCreated(driver);
    RouteEvent(&device, ERM_TUNNEL, created);
    created->releaseRef();
    device.addEventReceiver(driver, AudioDriverPriority);
    return true;
}

void releaseDeviceAudioDriver(CQENDevice& device) {
    if (!device.AudioDriver)
        return;
    // Unhooked while the device still holds its reference, so the receiver list is not left with a
    // pointer to a destroyed driver.
    device.removeEventReceiver(device.AudioDriver.get());
    device.AudioDriver.release();
}

void createDeviceSoundManager(CQENDevice& device) {
    // Takes whatever driver the device holds at this moment, so a driver must be created before
    // this call to be used.
    auto* manager = new CSoundManager(device.AudioDriver);
    manager->setEventTarget(&device);
    device.SoundManager = manager;
    device.addEventReceiver(manager, CQENDevice::SoundManagerPriority);
}

} // namespace qen
