/*
 * Makes image textures from decoded images and keeps them in step with the video driver. Loading
 * fetches the image, has the driver make a texture and wraps it in a resource; the driver events
 * later empty the cached resources and refill them from their stored file names. The resources
 * themselves stay in place throughout, so whoever holds one sees the new texture.
 */
#include "video/textures/CContentProcessorImageTexture.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/ImageTextureResource.h"

namespace qen {

namespace {

// A texture that let go of its image holds the pixels itself: the decoded
// copy would only wait in the cache for the next sweep. Should the driver
// change, the texture is rebuilt from its file.
void forgetDiscardedImage(IContentManager* manager, CSoftwareImage* image, const IVideoTexture* texture) {
    if (texture->getImage() != image)
        manager->removeFromCache(image);
}

} // namespace

IContent* CContentProcessorImageTexture::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    IVideoDriver* driver = getVideoDriver();
    if (!manager || !file || !driver)
        return nullptr;
    auto* image = takeContentAs<CSoftwareImage>(manager->getContent(ECT_IMAGE, file));
    if (!image)
        return nullptr;
    IVideoTexture* texture = driver->createDeviceTexture(image);
    if (!texture) {
        image->releaseRef();
        return nullptr;
    }
    auto* resource = new ImageTextureResource(key, file->getFileName(), texture);
    // The margins are copied into the resource because the image may not outlive this call.
    resource->setMargins(
        image->getMarginBeforeX(), image->getMarginBeforeY(), image->getMarginAfterX(), image->getMarginAfterY());
    // Has to come before the releases below, since it still uses both pointers.
    forgetDiscardedImage(manager, image, texture);
    // The resource grabbed the texture for itself; this gives up the reference from its creation.
    texture->releaseRef();
    image->releaseRef();
    return resource;
}

void CContentProcessorImageTexture::onContentsEvent(CEvent* event, core::map<s32, IContent*>& contents) {
    if (eventCast<CEventSystemDriverVideoRemoving>(event)) {
        dropTextures(contents);
    } else if (auto* created = eventCast<CEventSystemDriverVideoCreated>(event)) {
        // The null driver makes no textures: nothing to rebuild with it.
        if (created->driver && created->driver->getDriverType() != EVDT_NULL)
            rebuildTextures(contents);
    }
}

void CContentProcessorImageTexture::dropTextures(core::map<s32, IContent*>& contents) {
    for (auto it = contents.getIterator(); !it.atEnd(); ++it) {
        // The cast also skips null entries and contents of another class.
        if (auto* resource = dynamic_cast<ImageTextureResource*>(it->getValue()))
            resource->setTexture(nullptr);
    }
}

void CContentProcessorImageTexture::rebuildTextures(core::map<s32, IContent*>& contents) {
    IVideoDriver* driver = getVideoDriver();
    if (!driver)
        return;
    for (auto it = contents.getIterator(); !it.atEnd(); ++it) {
        auto* resource = dynamic_cast<ImageTextureResource*>(it->getValue());
        // Each resource is reloaded through the manager in its own key; one without a manager
        // cannot be rebuilt and is skipped.
        CContentManager* manager = resource ? resource->getContentKey().manager : nullptr;
        if (!manager)
            continue;
        auto* image = takeContentAs<CSoftwareImage>(manager->getContent(ECT_IMAGE, resource->getFileName(), false));
        if (!image)
            continue;
        IVideoTexture* texture = driver->createDeviceTexture(image);
        if (texture)
            forgetDiscardedImage(manager, image, texture);
        // Released before the texture is tested, so that a failed creation does not leak the
        // image.
        image->releaseRef();
        // A failure affects this resource alone: it stays as it was and the loop goes on.
        if (!texture)
            continue;
        // The resource takes its own reference here, and drops the texture's image again if its
        // first texture kept none.
        resource->setTexture(texture);
        texture->releaseRef();
    }
}

} // namespace qen
