#pragma once

#include "video/CVideoContentProcessor.h"

namespace qen {

// Loads an image file as one atlas frame covering the whole image ("atex"
// content) over its image texture ("itex", through the content manager).
// The frame's texture coordinates reach as far as the image fills its
// texture, and its offsets are the image's margins.
class CContentProcessorAtlasTexture : public CVideoContentProcessor {
public:
    using CVideoContentProcessor::CVideoContentProcessor;

    u32 getContentType() const override { return ECT_ATLAS_TEXTURE; }
    // Null when the image texture, or its driver texture, cannot be had.
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    // Atlas frames are not saved.
    bool save(IContentManager*, IContent*, IWriteFile*, void*) override { return false; }
    // A frame follows its image texture, which is rebuilt by its own
    // processor.
    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}
};

} // namespace qen
