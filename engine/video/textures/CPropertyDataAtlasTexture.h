#pragma once

#include "content/CPropertyDataContent.h"
#include "core/containers/Array.h"
#include "core/properties/PropertyValueTraits.h"
#include "video/textures/AtlasTextureResource.h"

namespace qen {

// A property value holding an atlas frame ("atlasTexture", type id 13):
// what sprites show. Its text is the frame's name, loaded as "atex" content.
//
// Between two frames of a numbered sequence ("walk0003.png" to
// "walk0007.png") it animates by stepping through the frames in between:
// prepareInterpolation resolves every frame of the run once into a frame
// cache (one reference each), so that each tick only picks one. Runs longer
// than MaxCachedFrames cache their first frames only, and the ticks load the
// others by name as they come.
class CPropertyDataAtlasTexture : public CPropertyDataContent {
    QEN_PROPERTY_DATA_REFLECTION(EPT_ATLAS_TEXTURE, L"atlasTexture", L"CPropertyDataAtlasTexture")

    static constexpr u32 MaxCachedFrames = 1024;
    // Frame numbers are written with at least this many digits.
    static constexpr u32 FrameDigits = 4;

    // An empty value whose text the manager will load.
    explicit CPropertyDataAtlasTexture(CContentManager* manager = nullptr);
    // A value holding the frame (grabbed; null allowed) with its manager.
    explicit CPropertyDataAtlasTexture(AtlasTextureResource* texture);
    ~CPropertyDataAtlasTexture() override;

    // The same frame and a copy of the frame cache; without a frame, the
    // same manager.
    IPropertyData* clone() const override;
    // An empty text keeps the frame held before.
    void fromStringW(const core::stringw& text) override;
    // The end frame from t = 1 on; before, the numbered frame at t between
    // the two frames' numbers, or the start frame when either has none.
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override;
    void prepareInterpolation(const IPropertyData* to) override;

    AtlasTextureResource* getAtlasTexture() const;
    void setAtlasTexture(AtlasTextureResource* texture) { holdContent(texture); }

    // Entry k is frame start + k or start - k; entries may be null.
    const core::array<AtlasTextureResource*>& getFrameCache() const { return FrameCache; }

    // The name of frame `number` of the frame's sequence: prefix, the number
    // with at least FrameDigits digits, extension.
    static core::stringw frameName(const AtlasTextureResource& frame, s32 number);

private:
    void clearFrameCache();
    // Frame `number` of the start frame's sequence, loaded by its full name;
    // one reference for the caller, or null.
    AtlasTextureResource* loadFrame(const AtlasTextureResource& start, s32 number) const;

    core::array<AtlasTextureResource*> FrameCache;
};

// Atlas frames travel as atlas texture values; any other value gives none.
template <>
struct PropertyValueTraits<AtlasTextureResource*> {
    using ValueClass = CPropertyDataAtlasTexture;

    static AtlasTextureResource* read(const IPropertyData* value) {
        const auto* typed = propertyCast<CPropertyDataAtlasTexture>(value);
        return typed ? typed->getAtlasTexture() : nullptr;
    }

    static core::refptr<IPropertyData> make(AtlasTextureResource* texture) {
        return core::refptr<IPropertyData>(new CPropertyDataAtlasTexture(texture));
    }
};

} // namespace qen
