/*
 * Paints a translucent dark layer with holes on the CPU and shows it as the sprite's texture.
 * Loading picks a hole image for each GHoleNode child, creates the layer and its texture, then
 * paints. updateHoles does the painting: it refills the layer, stamps the holes that isHoleActive
 * reports as open and uploads the result, or frees layer and texture when none is open. The video
 * driver events drop and rebuild the texture around the same DarkeningImage, so without that image
 * neither painting nor uploading takes place.
 */
#include "game/level/GMultipleHolesNode.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "content/ContentTypes.h"
#include "content/events/CEventSystemDriver.h"
#include "core/Log.h"
#include "device/CQENDevice.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GHoleNode.h"
#include "game/level/IWalkSite.h"
#include "scene/NodeState.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include <cmath>

namespace qen {

namespace {

// The hole images, smallest first; the first of equally near ones wins.
const wchar_t* const kHoleImagePaths[] = {
    L"../common/MicroTutorial/Hole110x110.png",
    L"../common/MicroTutorial/Hole155x155.png",
    L"../common/MicroTutorial/Hole175x175.png",
    L"../common/MicroTutorial/Hole200x200.png",
};

// Start value of the search in addHole: an image is chosen only if its diagonal differs from the
// hole's by less than this.
constexpr f32 kNoImageDistance = 100000.f;

// Null without a device; createTexture then leaves the node with neither image nor texture.
IVideoDriver* deviceVideoDriver() {
    CQENDevice* device = getDevice();
    return device ? device->VideoDriver.get() : nullptr;
}

f32 diagonal(f32 width, f32 height) { return std::sqrt(width * width + height * height); }

// A node that has no current state matches no name.
bool isCurrentState(const BaseNode& node, SNameId state) {
    return node.getCurrentState() && node.getCurrentState()->getNameId() == state;
}

// Whether one of the hole's objects is an on-road location of the level
// that is still open: only the first location of each name under a
// matching parent counts.
bool hasOpenObject(const GHoleNode& hole, const GGameLevelScene& level) {
    // A default-constructed name as the map key puts no condition on the parent's name, but the
    // location must still have a parent.
    const SNameId anyParent;
    for (auto entry = hole.getObjectMap().getConstIterator(); !entry.atEnd(); ++entry) {
        const SNameId parentName = entry->getKey();
        for (const SNameId object : entry->getValue()) {
            for (GObjectNode* location : level.getOnRoadLocations()) {
                const BaseNode* parent = location->getParent();
                if (location->getName() != object || !parent ||
                    (parentName != anyParent && parent->getName() != parentName))
                    continue;
                const IWalkSite* site = walkSiteOf(location);
                const s32 state = site ? site->getWorkState() : 0;
                // A disabled location counts as closed whatever its work state, and the search
                // goes on with the next object.
                if (location->isEnabled() && state != IWalkSite::kWorkStateCompleted)
                    return true;
                break;
            }
        }
    }
    return false;
}

// Whether an action of the hole has no record of its own in the level's
// history: each record answers one action.
bool hasPendingAction(const GHoleNode& hole, const GGameLevelScene& level) {
    const SNameId building(hole.getBuildingName());
    // A working copy, because matched records are struck off below; the level's own history stays
    // as it is.
    core::array<GHistoryRecord> records = level.getHistory();
    for (const s32 code : hole.getActionCodes()) {
        bool found = false;
        for (u32 i = 0; i < records.size() && !found; ++i) {
            if (records[i].Action == code && records[i].Place == building) {
                // Striking off the record keeps it from answering a second action. With codes 3
                // and 3 and a single record of action 3 at this building, the first code uses up
                // the record and the second finds none, so the hole is still pending. Setting
                // found ends the loop, so the shifted indices do no harm.
                records.erase(i);
                found = true;
            }
        }
        if (!found)
            return true;
    }
    // Also reached when the hole has no action codes: nothing is pending then.
    return false;
}

} // namespace

GMultipleHolesNode::GMultipleHolesNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : SpriteNode(key, parent, manager) {
    setImageStretchX(EIS_SCALED);
    setImageStretchY(EIS_SCALED);
    addCategories(EEC_DRIVER);
}

GMultipleHolesNode::~GMultipleHolesNode() { releaseResources(); }

void GMultipleHolesNode::setLevel(GGameLevelScene* level) { Level = level; }

GGameLevelScene* GMultipleHolesNode::getLevel() const { return Level.get(); }

// --- Loading ------------------------------------------------------------------------

void GMultipleHolesNode::onLoaded() {
    // Loaded again, the node takes its holes anew rather than twice.
    Holes.clear();
    // The images come first: addHole ignores holes while HoleImages is empty, and createTexture
    // uses the colour format taken from the first loaded image.
    loadHoleImages();
    // Children of other types come out of the cast as null, which addHole ignores.
    for (BaseNode* child : getChildren())
        addHole(nodeCast<GHoleNode>(child));
    // Must precede updateHoles, which returns at once without a DarkeningImage. If no hole was
    // added or is open, updateHoles frees the new image and texture again.
    createTexture();
    updateHoles();
}

// The copy gets no hole entries or images here; the paths let its own loadHoleImages find the
// files outside a scene reading.
void GMultipleHolesNode::copyValuesFrom(const BaseNode* source) {
    SpriteNode::copyValuesFrom(source);
    if (const GMultipleHolesNode* other = nodeCast<GMultipleHolesNode>(source))
        HoleImagePaths = other->HoleImagePaths;
}

// Refills HoleImages from the resolved paths. A file that fails to load is logged and left out, so
// the list can be shorter than the path list or empty, in which case addHole adds nothing.
void GMultipleHolesNode::loadHoleImages() {
    HoleImages.clear();
    CContentManager* manager = getContentKey().manager;
    if (!manager)
        return;
    // While a scene file is read, the paths are relative to its folder. A
    // copy is loaded after the reading, when the folder is gone: it uses
    // the paths its source found.
    if (manager->getFolderDepth() > 1 || HoleImagePaths.empty()) {
        HoleImagePaths.clear();
        for (const wchar_t* path : kHoleImagePaths)
            HoleImagePaths.push_back(manager->makePathAbsolute(path));
    }
    for (const core::stringw& path : HoleImagePaths) {
        CSoftwareImage* image = takeContentAs<CSoftwareImage>(manager->getContent(ECT_IMAGE, path, false));
        if (!image) {
            core::log(ELL_WARNING, L"Micro tutorial: no hole image \"%ls\"", path.c_str());
            continue;
        }
        // The first image that loads decides the format of the darkening image; if none loads, the
        // former format stays.
        if (HoleImages.empty())
            ImageColorFormat = image->getColorFormat();
        HoleImages.push_back(core::refptr<CSoftwareImage>(image));
    }
}

void GMultipleHolesNode::addHole(GHoleNode* hole) {
    if (!hole || HoleImages.empty())
        return;
    const f32 wanted = diagonal(hole->getBounds().x, hole->getBounds().y);
    CSoftwareImage* chosen = nullptr;
    f32 best = kNoImageDistance;
    for (const core::refptr<CSoftwareImage>& image : HoleImages) {
        const core::size2du& size = image->getSize();
        const f32 distance = std::fabs(diagonal(static_cast<f32>(size.Width), static_cast<f32>(size.Height)) - wanted);
        // The strict comparison keeps the earlier image when two are equally near.
        if (distance < best) {
            best = distance;
            chosen = image.get();
        }
    }
    if (!chosen)
        return;
    GHoleEntry entry;
    entry.Name = hole->getName();
    // The top left corner of the stamp: the pivot offset is taken off the position, and the cast
    // cuts the fraction towards zero, so 20.5 becomes 20.
    entry.X = static_cast<s32>(hole->getPosition().x - hole->getPivotPoint().x);
    entry.Y = static_cast<s32>(hole->getPosition().y - hole->getPivotPoint().y);
    entry.Width = static_cast<s32>(hole->getBounds().x);
    entry.Height = static_cast<s32>(hole->getBounds().y);
    entry.Hole = hole;
    entry.Image.share(chosen);
    hole->setVisible(true);
    Holes.push_back(entry);
}

// --- Holes --------------------------------------------------------------------------

bool GMultipleHolesNode::isHoleActive(const GHoleNode* hole) const {
    if (!hole)
        return false;
    const GGameLevelScene* level = Level.get();
    if (!level)
        return true;
    // One open object or one pending action is enough. A hole with neither objects nor action
    // codes is therefore closed as soon as a level is set.
    return hasOpenObject(*hole, *level) || hasPendingAction(*hole, *level);
}

void GMultipleHolesNode::updateHoles() {
    if (!DarkeningImage)
        return;
    // Each repaint starts from a full layer, so a hole that has closed since the last call is
    // covered again and stamps do not add up over several calls.
    DarkeningImage->fill(core::color(kDarkeningAlpha, 0, 0, 0));
    // A4R4G4B4 keeps only 4 bits of alpha, 16 levels, so nearly opaque pixels read back more
    // coarsely and need a lower limit.
    const u32 threshold = ImageColorFormat == ColorFormat::A4R4G4B4 ? kStampAlphaThreshold4444 : kStampAlphaThreshold;
    bool anyOpen = false;
    for (const GHoleEntry& entry : Holes) {
        GHoleNode* hole = entry.Hole.get();
        // The hole node is gone; its entry stays in the list but no longer counts as open.
        if (!hole)
            continue;
        if (!isHoleActive(hole)) {
            hole->setVisible(false);
            continue;
        }
        hole->setVisible(true);
        stampHole(entry, threshold);
        anyOpen = true;
    }
    if (anyOpen) {
        copyToScaling();
        return;
    }
    // From here on updateHoles returns at its first check and recreateTexture makes no texture, so
    // a hole that opens later does not bring the overlay back; only createTexture makes a new
    // image.
    releaseTexture();
    DarkeningImage = nullptr;
}

// Stamps the image at its own size, with its top left corner at the entry's X and Y. The darkening
// must already be filled, since its alpha is read back for each pixel that is written.
void GMultipleHolesNode::stampHole(const GHoleEntry& entry, u32 threshold) {
    const CSoftwareImage* image = entry.Image.get();
    if (!image)
        return;
    const core::size2du& size = DarkeningImage->getSize();
    for (u32 j = 0; j < image->getSize().Height; ++j) {
        // Widened to 64 bits before adding: X and Y may be negative, and adding an unsigned index
        // to a negative s32 would wrap round to a huge value.
        const s64 y = static_cast<s64>(entry.Y) + j;
        for (u32 k = 0; k < image->getSize().Width; ++k) {
            const s64 x = static_cast<s64>(entry.X) + k;
            // Parts of the image that stick out of the darkening are clipped pixel by pixel.
            if (x < 0 || y < 0 || x >= static_cast<s64>(size.Width) || y >= static_cast<s64>(size.Height))
                continue;
            core::color pixel = image->getPixel(k, j);
            // Nearly opaque pixels are the surroundings of the hole and keep what is there,
            // including what an overlapping hole has already stamped.
            if (pixel.getAlpha() > threshold)
                continue;
            const core::color under = DarkeningImage->getPixel(static_cast<u32>(x), static_cast<u32>(y));
            // The two alphas are multiplied while the colour is taken from the hole image. Over
            // the plain layer of alpha 100, an image alpha of 0 gives 0, fully clear, and 128
            // gives 128 * 100 >> 8 = 50. Where a second hole overlaps, 128 over that 50 gives 25,
            // so overlaps get clearer, never darker.
            pixel.setAlpha((pixel.getAlpha() * under.getAlpha()) >> 8);
            DarkeningImage->setPixel(static_cast<u32>(x), static_cast<u32>(y), pixel);
        }
    }
}

// --- Showing ------------------------------------------------------------------------

void GMultipleHolesNode::appear() {
    // This is the case for an overlay whose holes are all closed, and while no video driver has
    // supplied a texture.
    if (!DarkeningImage || !TextureFrame) {
        setVisible(false);
        return;
    }
    // A state that is already current is not set a second time, so repeated calls change nothing.
    if (!isCurrentState(*this, GameNameConstants::Appear))
        setOwnState(GameNameConstants::Appear);
}

void GMultipleHolesNode::hide() {
    if (!isCurrentState(*this, GameNameConstants::Hide))
        setOwnState(GameNameConstants::Hide);
}

// --- Texture ------------------------------------------------------------------------

void GMultipleHolesNode::createTexture() { createTexture(deviceVideoDriver()); }

// Drops the old image and texture first, so an early return does not leave outdated ones behind.
// The new image is not painted here: updateHoles has to follow.
void GMultipleHolesNode::createTexture(IVideoDriver* driver) {
    DarkeningImage = nullptr;
    releaseTexture();
    if (!driver)
        return;
    // Negative bounds are raised to 0, because converting a negative float to an unsigned integer
    // is undefined.
    const core::size2du size(static_cast<u32>(std::max(0.f, getBounds().x)),
                             static_cast<u32>(std::max(0.f, getBounds().y)));
    DarkeningImage = core::refptr<CSoftwareImage>(CSoftwareImage::create(getContentKey(), ImageColorFormat, size));
    if (!DarkeningImage)
        return;
    IVideoTexture* texture = driver->createDeviceTexture(DarkeningImage.get());
    if (!texture) {
        core::log(ELL_WARNING, "Micro tutorial: no texture for the darkening of %u x %u", size.Width, size.Height);
        return;
    }
    // The driver may have rounded the texture up: the image takes its size,
    // so that the upload copies row for row.
    if (texture->getSize() != DarkeningImage->getSize()) {
        DarkeningImage =
            core::refptr<CSoftwareImage>(CSoftwareImage::create(getContentKey(), ImageColorFormat, texture->getSize()));
        if (!DarkeningImage) {
            // Until showTexture takes it over, the texture's reference belongs to this method and
            // has to be given back on failure.
            texture->releaseRef();
            return;
        }
    }
    const core::size2du& source = texture->getOriginalSize();
    const core::size2du& full = texture->getSize();
    // The part of the texture that the node's area covers, as fractions. An area of 800x480 in a
    // texture of 1024x512 gives 800 / 1024 = 0.78125 and 480 / 512 = 0.9375, so the padding is not
    // drawn. It must be set before showTexture, which passes it to the frame.
    TextureRect = core::rectf(0.f,
                              0.f,
                              static_cast<f32>(source.Width) / static_cast<f32>(full.Width),
                              static_cast<f32>(source.Height) / static_cast<f32>(full.Height));
    core::log(ELL_INFORMATION, "=================");
    core::log(ELL_INFORMATION, " createTexture()");
    core::log(ELL_INFORMATION, "=================");
    showTexture(texture);
}

// Keeps the TextureRect computed by createTexture, because the kept image already has the
// rounded-up size while the node still covers only part of it.
void GMultipleHolesNode::recreateTexture(IVideoDriver* driver) {
    releaseTexture();
    if (!DarkeningImage || !driver)
        return;
    IVideoTexture* texture = driver->createDeviceTexture(DarkeningImage.get());
    if (!texture)
        return;
    core::log(ELL_INFORMATION, "===================");
    core::log(ELL_INFORMATION, " recreateTexture()");
    core::log(ELL_INFORMATION, "===================");
    showTexture(texture);
}

// Needs a DarkeningImage, whose measures are logged without a check.
void GMultipleHolesNode::showTexture(IVideoTexture* texture) {
    logTextureFormats(texture);
    ImageTextureResource* imageTexture = new ImageTextureResource(SContentKey(), core::stringw(), texture);
    // Released only after the wrapper has been given the texture; callers do not use their pointer
    // after this call.
    texture->releaseRef();
    TextureFrame = core::refptr<AtlasTextureResource>(
        new AtlasTextureResource(SContentKey(), imageTexture, TextureRect, core::vector2df(), core::vector2df()));
    imageTexture->releaseRef();
    setAtlasTexture(TextureFrame.get());
}

void GMultipleHolesNode::logTextureFormats(IVideoTexture* texture) const {
    core::log(ELL_INFORMATION,
              "ImageWidth=%d, ImageHeight=%d, ImagePitch=%d, ImageColorFormat=%d",
              static_cast<s32>(DarkeningImage->getSize().Width),
              static_cast<s32>(DarkeningImage->getSize().Height),
              static_cast<s32>(DarkeningImage->getPitch()),
              static_cast<s32>(DarkeningImage->getColorFormat()));
    core::log(ELL_INFORMATION,
              "TextureOrigWidth=%d, TextureOrigHeight=%d, TextureWidth=%d, TextureHeight=%d, TexturePitch=%d, "
              "TextureColorFormat=%d",
              static_cast<s32>(texture->getOriginalSize().Width),
              static_cast<s32>(texture->getOriginalSize().Height),
              static_cast<s32>(texture->getSize().Width),
              static_cast<s32>(texture->getSize().Height),
              static_cast<s32>(texture->getPitch()),
              static_cast<s32>(texture->getColorFormat()));
}

// Reaches the texture through the frame, where each link may be missing, for instance between the
// removal of one driver and the creation of the next. The pixels are written in the texture's own
// size, format and pitch, which may differ from the image's.
void GMultipleHolesNode::copyToScaling() {
    ImageTextureResource* imageTexture = TextureFrame ? TextureFrame->getImageTexture() : nullptr;
    IVideoTexture* texture = imageTexture ? imageTexture->getTexture() : nullptr;
    if (!DarkeningImage || !texture)
        return;
    // When locking fails, the texture keeps its former content and unlock is not called.
    void* pixels = texture->lock();
    if (!pixels)
        return;
    core::log(ELL_INFORMATION, "call copyToScaling()");
    const core::size2du& size = texture->getSize();
    DarkeningImage->copyToScaling(pixels,
                                  static_cast<s32>(size.Width),
                                  static_cast<s32>(size.Height),
                                  texture->getColorFormat(),
                                  texture->getPitch());
    texture->unlock();
}

// Clears both the member and the sprite's atlas texture, so the sprite does not go on showing the
// old frame. DarkeningImage is left alone; updateHoles drops it separately.
void GMultipleHolesNode::releaseTexture() {
    TextureFrame = nullptr;
    setAtlasTexture(nullptr);
}

void GMultipleHolesNode::releaseResources() {
    DarkeningImage = nullptr;
    TextureFrame = nullptr;
    Holes.clear();
    HoleImages.clear();
}

// --- Events -------------------------------------------------------------------------

const EventMap& GMultipleHolesNode::getEventMap() {
    // Built once, on the first call, on top of the base node's map.
    static const EventMap map(BaseNode::getEventMap(),
                              {
                                  EventMap::row<&GMultipleHolesNode::onVideoDriverRemoving>(),
                                  EventMap::row<&GMultipleHolesNode::onVideoDriverCreated>(),
                              });
    return map;
}

bool GMultipleHolesNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GMultipleHolesNode::onVideoDriverRemoving(CEventSystemDriverVideoRemoving*) {
    releaseTexture();
    return false;
}

bool GMultipleHolesNode::onVideoDriverCreated(CEventSystemDriverVideoCreated* event) {
    // The texture has to exist before updateHoles, whose upload does nothing without one. The
    // repaint also checks the holes afresh, so tasks completed in the meantime are closed, and the
    // overlay may be freed here.
    recreateTexture(event->driver);
    updateHoles();
    return false;
}

} // namespace qen
