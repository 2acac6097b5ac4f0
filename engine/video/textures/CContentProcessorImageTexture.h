#pragma once

#include "video/CVideoContentProcessor.h"

namespace qen {

// Loads image files as image textures ("itex" content): the image comes
// through the content manager ("imag"), the texture from the held video
// driver, and the resource keeps the image's margins. When the driver goes,
// every cached image texture lets its texture go; when a hardware driver
// comes, each is rebuilt from its file. Handles its contents after the
// others' (event order 1), so that what they rebuild finds its textures
// rebuilt too.
class CContentProcessorImageTexture : public CVideoContentProcessor {
public:
    static constexpr s32 EventOrder = 1;

    using CVideoContentProcessor::CVideoContentProcessor;

    s32 getEventOrder() const override { return EventOrder; }
    u32 getContentType() const override { return ECT_IMAGE_TEXTURE; }
    // Null without a driver, or when the image or its texture cannot be made.
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    // Image textures are not saved.
    bool save(IContentManager*, IContent*, IWriteFile*, void*) override { return false; }
    void onContentsEvent(CEvent* event, core::map<s32, IContent*>& contents) override;

private:
    void dropTextures(core::map<s32, IContent*>& contents);
    void rebuildTextures(core::map<s32, IContent*>& contents);
};

} // namespace qen
