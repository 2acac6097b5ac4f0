/*
 * Reads and writes an XML list of atlas images and the named rectangles cut from them, and turns
 * each rectangle into a frame texture put in the content manager's cache. Reading fills two layers
 * side by side: plain records of what the file said, and counted references to the loaded images
 * and frames. Writing uses the records alone, so entries whose image could not be loaded still
 * survive a round trip. Sub-images name their atlas by its position in the file, so atlases have
 * to come first.
 */
#include "scene/AtlasTextureCollection.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/Log.h"
#include "core/math/Rounding.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

namespace qen {

const wchar_t* const AtlasTextureCollection::RootElement = L"AtlasTextureCollection";
const wchar_t* const AtlasTextureCollection::AtlasElement = L"a";
const wchar_t* const AtlasTextureCollection::FrameElement = L"t";

namespace {

const wchar_t* const FileAttribute = L"f";
const wchar_t* const NameAttribute = L"n";
const wchar_t* const IndexAttribute = L"i";
const wchar_t* const RectAttribute = L"r";
const wchar_t* const BeforeAttribute = L"b";
// The same letter as AtlasElement, without a clash: one is compared with element names, the other
// looked up among a sub-image's attributes.
const wchar_t* const AfterAttribute = L"a";

constexpr u32 RectNumbers = 4;
constexpr u32 PairNumbers = 2;

// Commas go between the numbers only, so four values give three commas. readSubImage takes such
// lists apart again with readNumberList.
core::stringw joinNumbers(const f32* values, u32 count) {
    core::stringw text;
    for (u32 i = 0; i < count; ++i) {
        if (i)
            text.append(L",");
        text.append(core::stringw(static_cast<double>(values[i])));
    }
    return text;
}

} // namespace

AtlasTextureCollection::AtlasTextureCollection(const SContentKey& key) : IContent(key) {
    setContentFlags(ECF_NOT_CACHED);
}

AtlasTextureCollection::~AtlasTextureCollection() { releaseAll(); }

// Gives back the one reference held for each frame and each loaded atlas. Atlases may hold nulls
// for images that failed to load, while SubImages never does, hence the check in the second loop
// only. Both arrays end up empty, so a second call does nothing.
void AtlasTextureCollection::releaseAll() {
    for (AtlasTextureResource* frame : SubImages)
        frame->releaseRef();
    SubImages.clear();
    for (ImageTextureResource* atlas : Atlases) {
        if (atlas)
            atlas->releaseRef();
    }
    Atlases.clear();
}

// Replaces the whole content: the old records and references go first, so a null reader or a key
// without a manager leaves the collection empty. Elements with other names are passed over, and
// reading ends at the root's end tag or when the input runs out.
void AtlasTextureCollection::readXml(IXMLReader* reader) {
    SubImageRecords.clear();
    FileNames.clear();
    releaseAll();
    if (!reader || !getContentKey().manager)
        return;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == EXNT_ELEMENT_END && name == RootElement)
            break;
        if (type != EXNT_ELEMENT)
            continue;
        if (name == AtlasElement)
            readAtlas(reader);
        else if (name == FrameElement)
            readSubImage(reader);
    }
}

void AtlasTextureCollection::readAtlas(IXMLReader* reader) {
    const core::stringw path = reader->getAttributeValue(FileAttribute);
    FileNames.push_back(path);
    CContentManager* manager = getContentKey().manager;
    auto* atlas = takeContentAs<ImageTextureResource>(manager->getContent(ECT_IMAGE_TEXTURE, path, true));
    if (!atlas)
        core::log(ELL_WARNING, L"Atlas image not found: %ls (in %ls)", path.c_str(), getContentKey().getName().c_str());
    // Pushed even when null, so that Atlases and FileNames stay the same length and a sub-image's
    // index means the same entry in both.
    Atlases.push_back(atlas);
}

void AtlasTextureCollection::readSubImage(IXMLReader* reader) {
    SSubImageRecord record;
    record.name = reader->getAttributeValue(NameAttribute);
    // A missing index attribute counts as 0, the first atlas.
    const s32 index = reader->getAttributeValueAsInt(IndexAttribute, 0);
    f32 rect[RectNumbers];
    f32 before[PairNumbers];
    f32 after[PairNumbers];
    core::readNumberList(reader->getAttributeValue(RectAttribute).c_str(), rect, RectNumbers);
    core::readNumberList(reader->getAttributeValue(BeforeAttribute).c_str(), before, PairNumbers);
    core::readNumberList(reader->getAttributeValue(AfterAttribute).c_str(), after, PairNumbers);
    // Numbers beyond the s32 range (a stray exponent, ten digits) saturate,
    // which puts the rectangle off its page, where it is refused.
    record.rect = core::recti(core::saturatingTruncate(rect[0]),
                              core::saturatingTruncate(rect[1]),
                              core::saturatingTruncate(rect[2]),
                              core::saturatingTruncate(rect[3]));
    record.offsetBefore = core::vector2df(before[0], before[1]);
    record.offsetAfter = core::vector2df(after[0], after[1]);

    // Only atlases already read count: a sub-image before its atlas is none.
    if (record.name.empty() || index < 0 || static_cast<u32>(index) >= FileNames.size())
        return;
    record.atlasIndex = static_cast<u32>(index);
    // Kept before the atlas and rectangle are checked, so a sub-image that yields no frame is
    // still written back by writeXml. With two atlases read, indices 0 and 1 get this far and 2 is
    // dropped without a record.
    SubImageRecords.push_back(record);

    ImageTextureResource* atlas = findAtlas(record.atlasIndex);
    if (!atlas) {
        core::log(ELL_WARNING, L"Sub-image %ls has no atlas image", record.name.c_str());
        return;
    }
    AtlasTextureResource* frame = makeFrame(record, atlas);
    // Returns the reference findAtlas handed out, whether or not a frame was made.
    atlas->releaseRef();
    if (!frame)
        return;
    getContentKey().manager->addToCache(frame);
    // The reference from creating the frame stays with this array until releaseAll gives it back.
    SubImages.push_back(frame);
}

// The caller owns one reference to the result on either path and must release it. `index` has to
// be below Atlases.size(), which readSubImage checks beforehand. An image found by the second
// request is not stored in Atlases, so later sub-images of that atlas ask again.
ImageTextureResource* AtlasTextureCollection::findAtlas(u32 index) {
    if (ImageTextureResource* atlas = Atlases[index]) {
        atlas->grab();
        return atlas;
    }
    // A missing atlas is asked for again: it may have come meanwhile.
    CContentManager* manager = getContentKey().manager;
    return takeContentAs<ImageTextureResource>(manager->getContent(ECT_IMAGE_TEXTURE, FileNames[index], true));
}

// Returns a new frame whose reference belongs to the caller, or null when the atlas has no pixels
// or the rectangle leaves the image.
AtlasTextureResource* AtlasTextureCollection::makeFrame(const SSubImageRecord& record,
                                                        ImageTextureResource* atlas) const {
    const IVideoTexture* texture = atlas->getTexture();
    const core::size2du textureSize = texture ? texture->getSize() : core::size2du();
    const core::size2du imageSize = texture ? texture->getOriginalSize() : core::size2du();
    if (textureSize.Width == 0 || textureSize.Height == 0 || imageSize.Width == 0 || imageSize.Height == 0) {
        core::log(ELL_WARNING, L"Sub-image %ls: its atlas image has no pixels", record.name.c_str());
        return nullptr;
    }
    const s32 width = static_cast<s32>(imageSize.Width);
    const s32 height = static_cast<s32>(imageSize.Height);
    // Works on a copy, so the record keeps the file's own numbers even when the rectangle is
    // replaced below.
    core::recti rect = record.rect;
    // Only a reversed rectangle is replaced by the whole image: 10,0,5,20 is, while one of zero
    // width passes. This runs before the bounds check, so reversed numbers are never refused for
    // lying outside.
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1) {
        core::log(ELL_WARNING, L"Image has wrong rectangle: %ls", record.name.c_str());
        rect = core::recti(0, 0, width, height);
    }
    if (rect.x1 < 0 || rect.y1 < 0 || rect.x2 > width || rect.y2 > height) {
        core::log(ELL_WARNING,
                  L"Sub-image %ls (%d,%d,%d,%d) lies outside its %dx%d atlas image",
                  record.name.c_str(),
                  rect.x1,
                  rect.y1,
                  rect.x2,
                  rect.y2,
                  width,
                  height);
        return nullptr;
    }
    // Rectangles are checked against the original image size but divided by the texture's size, as
    // the two may differ. For a 100x60 image in a 128x64 texture, the rectangle 0,0,50,30 ends at
    // u = 50/128 = 0.390625 and v = 30/64 = 0.46875.
    const f32 w = static_cast<f32>(textureSize.Width);
    const f32 h = static_cast<f32>(textureSize.Height);
    const core::rectf uv(static_cast<f32>(rect.x1) / w,
                         static_cast<f32>(rect.y1) / h,
                         static_cast<f32>(rect.x2) / w,
                         static_cast<f32>(rect.y2) / h);
    const SContentKey key(getContentKey().manager, record.name);
    return new AtlasTextureResource(key, atlas, uv, record.offsetBefore, record.offsetAfter);
}

void AtlasTextureCollection::writeXml(IXMLWriter* writer) const {
    if (!writer)
        return;
    writer->writeElement(RootElement);
    writer->writeLineBreak();
    // All atlases are written before any sub-image, in their stored order, because reading accepts
    // only indices of atlases already seen.
    for (const core::stringw& path : FileNames) {
        writer->writeElement(AtlasElement, true, FileAttribute, path.c_str());
        writer->writeLineBreak();
    }
    for (const SSubImageRecord& record : SubImageRecords) {
        const f32 rect[RectNumbers] = {static_cast<f32>(record.rect.x1),
                                       static_cast<f32>(record.rect.y1),
                                       static_cast<f32>(record.rect.x2),
                                       static_cast<f32>(record.rect.y2)};
        const f32 before[PairNumbers] = {record.offsetBefore.x, record.offsetBefore.y};
        const f32 after[PairNumbers] = {record.offsetAfter.x, record.offsetAfter.y};
        writer->writeElement(FrameElement,
                             true,
                             NameAttribute,
                             record.name.c_str(),
                             IndexAttribute,
                             core::stringw(record.atlasIndex).c_str(),
                             RectAttribute,
                             joinNumbers(rect, RectNumbers).c_str(),
                             BeforeAttribute,
                             joinNumbers(before, PairNumbers).c_str(),
                             AfterAttribute,
                             joinNumbers(after, PairNumbers).c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(RootElement);
    writer->writeLineBreak();
}

} // namespace qen
