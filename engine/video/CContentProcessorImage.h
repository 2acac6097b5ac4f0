#pragma once

#include "content/IContentProcessor.h"

namespace qen {

// Loads image files as software images ("imag" content) through the engine's
// image codecs and writes them back; the save's user data, when given,
// points at the s32 quality. Images are shared content and hold no driver
// resources, so the processor wants no driver events.
class CContentProcessorImage : public IContentProcessor {
public:
    u32 getContentType() const override { return ECT_IMAGE; }
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContent* content, IWriteFile* file, void* userData) override;
    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}
};

} // namespace qen
