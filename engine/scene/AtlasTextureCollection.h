#pragma once

#include "content/IContent.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector2d.h"

namespace qen {

class AtlasTextureResource;
class ImageTextureResource;
class IXMLReader;
class IXMLWriter;

// An atlas description ("atxc" content): the atlas images of a file ("a"
// elements) and the named sub-images cut from them ("t" elements). Reading
// loads each atlas image as an image texture and puts one atlas frame per
// sub-image into the content manager's cache under the sub-image's name,
// where scene files and animations find it. Never cached itself, so every
// request reads the file again; the frames already cached under a name stay.
// Holds one reference of each atlas image and each frame it made.
//
// The files are data: a sub-image whose atlas image is missing or has no
// pixels, or whose rectangle leaves its image, is skipped with a log line
// rather than made into a frame that would sample outside the image.
class AtlasTextureCollection : public IContent {
public:
    static const wchar_t* const RootElement;  // "AtlasTextureCollection"
    static const wchar_t* const AtlasElement; // "a"
    static const wchar_t* const FrameElement; // "t"

    // One sub-image as the file describes it.
    struct SSubImageRecord {
        core::stringw name;
        u32 atlasIndex = 0;
        // Left, top, right and bottom in pixels.
        core::recti rect;
        core::vector2df offsetBefore;
        core::vector2df offsetAfter;
    };

    explicit AtlasTextureCollection(const SContentKey& key = SContentKey());
    ~AtlasTextureCollection() override;

    AtlasTextureCollection(const AtlasTextureCollection&) = delete;
    AtlasTextureCollection& operator=(const AtlasTextureCollection&) = delete;

    u32 getContentType() const override { return ECT_ATLAS_COLLECTION; }

    // Reads the file up to the end tag of its root. The atlas paths are
    // relative to the file being read (its processor keeps it on the
    // content manager's folder stack). Nothing without a content manager.
    void readXml(IXMLReader* reader);
    // Writes the atlases and sub-images in the form readXml reads.
    void writeXml(IXMLWriter* writer) const;

    const core::array<core::stringw>& getFileNames() const { return FileNames; }
    // Entries may be null for images that could not be loaded. No
    // references for the caller.
    const core::array<ImageTextureResource*>& getAtlases() const { return Atlases; }
    const core::array<AtlasTextureResource*>& getSubImages() const { return SubImages; }
    const core::array<SSubImageRecord>& getSubImageRecords() const { return SubImageRecords; }

private:
    void releaseAll();
    void readAtlas(IXMLReader* reader);
    void readSubImage(IXMLReader* reader);
    // The atlas image of the record, one reference for the caller, or null.
    ImageTextureResource* findAtlas(u32 index);
    // The frame of the record on its atlas, or null (logged) when the
    // atlas has no pixels or the rectangle leaves it.
    AtlasTextureResource* makeFrame(const SSubImageRecord& record, ImageTextureResource* atlas) const;

    core::array<SSubImageRecord> SubImageRecords;
    core::array<core::stringw> FileNames;
    core::array<ImageTextureResource*> Atlases;
    core::array<AtlasTextureResource*> SubImages;
};

} // namespace qen
