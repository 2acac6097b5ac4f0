#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/math/Rect.h"
#include "core/refptr.h"
#include "nodes/SpriteNode.h"
#include "scene/NodeWatchPtr.h"
#include "video/ColorFormat.h"

namespace qen {

class CEventSystemDriverVideoCreated;
class CEventSystemDriverVideoRemoving;
class CSoftwareImage;
class GGameLevelScene;
class GHoleNode;
class IVideoDriver;

// One hole of an overlay: where its image is stamped (taken when the hole
// was added; later moves of the hole node do not change it) and the hole
// node, watched so that an entry outliving it reads as closed.
struct GHoleEntry {
    SNameId Name;
    s32 X = 0;
    s32 Y = 0;
    s32 Width = 0;
    s32 Height = 0;
    NodeWatchPtr<GHoleNode> Hole;
    core::refptr<CSoftwareImage> Image;
};

// A micro tutorial overlay of the level: a sprite over the whole area whose
// texture it paints on the CPU, a translucent black layer with one hole
// image stamped in for each GHoleNode child whose task is still open. The
// level binds every overlay of its "MicroTutorial" node (setLevel), and
// shows one with updateHoles and appear, hides it with hide; the "Appear"
// and "Hide" states come from the scene file. Once no hole is open the
// overlay frees its image and texture and stays hidden ("spent").
//
// The painting is done once per updateHoles, never per frame: one fill,
// one stamp per open hole and one upload; drawing is one sprite quad. A lost
// video driver drops only the texture, which the next driver rebuilds from
// the kept image.
//
// The level is watched, not held: either may be destroyed first, and an
// overlay without a level treats every hole as open.
class GMultipleHolesNode : public SpriteNode {
    QEN_REFLECTIVE_CLASS(GMultipleHolesNode, SpriteNode, 2047, L"GMultipleHolesNode")
    QEN_NODE_CLONE(GMultipleHolesNode)

public:
    static constexpr u32 kDarkeningAlpha = 100;
    // Hole pixels above this alpha leave the darkening as it is.
    static constexpr u32 kStampAlphaThreshold = 250;
    static constexpr u32 kStampAlphaThreshold4444 = 235;

    explicit GMultipleHolesNode(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);
    ~GMultipleHolesNode() override;

    // Loads the hole images (through the content manager of the node's
    // key, from the folder "../common/MicroTutorial/"), adds the GHoleNode
    // children, creates the texture and paints it.
    void onLoaded() override;
    // The sprite's values and where the hole images were found: the holes
    // are loaded anew by onLoaded.
    void copyValuesFrom(const BaseNode* source) override;

    void setLevel(GGameLevelScene* level);
    GGameLevelScene* getLevel() const;

    // Repaints the darkening from the holes that are open and uploads it;
    // with none open, frees the image and the texture for good.
    void updateHoles();
    // Enters the own state "Appear"; keeps the node invisible when it has
    // no image or texture.
    void appear();
    // Enters the own state "Hide".
    void hide();

    // Adds an entry for the hole with the hole image whose diagonal is
    // nearest to the hole's (the first of equals); nothing without a hole
    // or without hole images.
    void addHole(GHoleNode* hole);
    // Open while its objects wait or its actions are not all performed on
    // its building; always open without a level, closed without a hole.
    bool isHoleActive(const GHoleNode* hole) const;

    // Makes the darkening image and the texture of the node's size, on the
    // device's video driver.
    void createTexture();
    void createTexture(IVideoDriver* driver);
    // A texture for the kept image, after the driver was replaced.
    void recreateTexture(IVideoDriver* driver);
    // Uploads the darkening image into the texture.
    void copyToScaling();

    const core::array<GHoleEntry>& getHoles() const { return Holes; }
    const core::array<core::refptr<CSoftwareImage>>& getHoleImages() const { return HoleImages; }
    CSoftwareImage* getDarkeningImage() const { return DarkeningImage.get(); }
    AtlasTextureResource* getTextureFrame() const { return TextureFrame.get(); }
    ColorFormat getImageColorFormat() const { return ImageColorFormat; }
    const core::rectf& getTextureRect() const { return TextureRect; }

    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

protected:
    virtual bool onVideoDriverRemoving(CEventSystemDriverVideoRemoving* event);
    virtual bool onVideoDriverCreated(CEventSystemDriverVideoCreated* event);

private:
    void loadHoleImages();
    void stampHole(const GHoleEntry& entry, u32 threshold);
    // Wraps the driver texture in the texture frame and shows it; takes
    // over the caller's reference of the texture.
    void showTexture(IVideoTexture* texture);
    void logTextureFormats(IVideoTexture* texture) const;
    void releaseTexture();
    void releaseResources();

    NodeWatchPtr<GGameLevelScene> Level;
    core::refptr<CSoftwareImage> DarkeningImage;
    core::array<core::refptr<CSoftwareImage>> HoleImages;
    // The hole images' full paths, resolved when the node was read.
    core::array<core::stringw> HoleImagePaths;
    core::refptr<AtlasTextureResource> TextureFrame;
    ColorFormat ImageColorFormat = ColorFormat::A8R8G8B8;
    core::rectf TextureRect{0.f, 0.f, 0.f, 0.f};
    core::array<GHoleEntry> Holes;
};

} // namespace qen
