/*
 * Connects the video code to the engine services, the property types, the content processors and
 * the device by handing them function pointers. The two register functions pass on addresses and
 * construct no codec registry, processor or driver themselves; that happens when one of the
 * creators is called. The driver creators write their result straight into the device, and the
 * resize function later works on that same pointer.
 */
#include "video/VideoServices.h"

#include "content/CContentProcessorsManager.h"
#include "core/CEngineServices.h"
#include "core/properties/CPropertyDataFactory.h"
#include "device/CQENDevice.h"
#include "device/VideoLinks.h"
#include "video/CContentProcessorImage.h"
#include "video/CSoftwareImage.h"
#include "video/CVideoDriverNull.h"
#include "video/codecs/CImageCodecRegistry.h"
#include "video/opengl/CVideoDriverOpenGL.h"
#include "video/textures/CContentProcessorAtlasTexture.h"
#include "video/textures/CContentProcessorImageTexture.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

#include <cstring>

namespace qen {

namespace {

CRefCounted* createImageCodecRegistry() { return new CImageCodecRegistry(); }

// The driver is fetched when the processor is created, so the processor gets whatever driver the
// manager has at that moment.
IContentProcessor* createImageTextureProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorImageTexture(manager.getVideoDriver());
}

IContentProcessor* createAtlasTextureProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorAtlasTexture(manager.getVideoDriver());
}

IContentProcessor* createImageProcessor(const CContentProcessorsManager&) { return new CContentProcessorImage(); }

bool createDeviceNullDriver(CQENDevice& device) {
    IVideoDriver* driver = createVideoDriverNull(device.Parameters.Video, device.FileSystem);
    // Stored before the check, so after a false result the device's driver pointer is null.
    device.VideoDriver = driver;
    return driver != nullptr;
}

bool createDeviceOpenGLDriver(CQENDevice& device, IOpenGLContextOwner* owner) {
    IVideoDriver* driver = createVideoDriverOpenGL(device.Parameters.Video, device.FileSystem, owner);
    device.VideoDriver = driver;
    return driver != nullptr;
}

void resizeDeviceDriver(CQENDevice& device, const core::size2du& size) {
    if (device.VideoDriver)
        device.VideoDriver->onResize(size);
}

// Gives the caller its own A8R8G8B8 copy of the pixels, converting through a temporary image when
// the format differs. Every false return comes before the first write to pixels, so a failure
// leaves the record as it was.
bool copyImagePixels(const CSoftwareImage* image, SImagePixels& pixels) {
    if (!image || !image->getData() || image->getSize().Width == 0 || image->getSize().Height == 0)
        return false;
    // Declared outside the if because image points into the converted picture until the memcpy
    // below has run.
    core::refptr<CSoftwareImage> converted;
    if (image->getColorFormat() != ColorFormat::A8R8G8B8) {
        converted = new CSoftwareImage(SContentKey(), ColorFormat::A8R8G8B8, image);
        if (!converted->getData())
            return false;
        image = converted.get();
    }
    pixels.width = image->getSize().Width;
    pixels.height = image->getSize().Height;
    // The data is copied as one block with its row layout unchanged, so a reader has to step from
    // row to row by this pitch.
    pixels.pitch = image->getPitch();
    const u64 size = image->getDataSize();
    pixels.data.set_used(static_cast<u32>(size));
    std::memcpy(pixels.data.pointer(), image->getData(), static_cast<size_t>(size));
    return true;
}

} // namespace

void registerVideoServices() {
    CEngineServices::registerCreator(CEngineServices::ESS_IMAGE_CODECS, &createImageCodecRegistry);
    registerEnginePropertyType(L"atlasTexture", &createPropertyValueWithManager<CPropertyDataAtlasTexture>);
    SVideoLinks links;
    links.createNullDriver = &createDeviceNullDriver;
    links.createOpenGLDriver = &createDeviceOpenGLDriver;
    links.resizeDriver = &resizeDeviceDriver;
    links.copyImagePixels = &copyImagePixels;
    setVideoLinks(links);
}

void registerVideoContentProcessors() {
    using Manager = CContentProcessorsManager;
    Manager::registerProcessorCreator(Manager::EPS_IMAGE_TEXTURE, &createImageTextureProcessor);
    Manager::registerProcessorCreator(Manager::EPS_ATLAS_TEXTURE, &createAtlasTextureProcessor);
    Manager::registerProcessorCreator(Manager::EPS_IMAGE, &createImageProcessor);
}

CImageCodecRegistry* getImageCodecRegistry() {
    // Registered on each call without a check, so the lookup below works whether or not
    // registerVideoServices has run.
    CEngineServices::registerCreator(CEngineServices::ESS_IMAGE_CODECS, &createImageCodecRegistry);
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CImageCodecRegistry>(CEngineServices::ESS_IMAGE_CODECS) : nullptr;
}

} // namespace qen
