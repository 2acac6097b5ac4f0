/*
 * Animates between two numbered atlas frames by turning the time t into a whole step from the
 * start frame's number. prepareInterpolation loads the run into the frame cache, and interpolate
 * picks from it or loads a frame by name. The cache does not record its end frame, so it has to be
 * prepared for the same pair of values that is then interpolated.
 */
#include "video/textures/CPropertyDataAtlasTexture.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/math/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qen {

namespace {

// The frame step at t of a run over `span` frames, truncated toward zero
// and kept within the range of frame numbers whatever t is.
s64 stepAt(s64 span, f32 t) { return core::saturatingTruncate(static_cast<f64>(span) * static_cast<f64>(t)); }

} // namespace

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(CContentManager* manager) : CPropertyDataContent(manager) {}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(AtlasTextureResource* texture) : CPropertyDataContent(nullptr) {
    holdContent(texture);
}

CPropertyDataAtlasTexture::~CPropertyDataAtlasTexture() { clearFrameCache(); }

IPropertyData* CPropertyDataAtlasTexture::clone() const {
    auto* copy = new CPropertyDataAtlasTexture(getContentManager());
    copy->holdContent(getContent());
    copy->FrameCache = FrameCache;
    // The array copy duplicates bare pointers. Each needs a reference of its own, as both values
    // release their entries when destroyed.
    for (AtlasTextureResource* frame : copy->FrameCache) {
        if (frame)
            frame->grab();
    }
    return copy;
}

void CPropertyDataAtlasTexture::fromStringW(const core::stringw& text) {
    if (!text.empty())
        loadContent(ECT_ATLAS_TEXTURE, text);
}

AtlasTextureResource* CPropertyDataAtlasTexture::getAtlasTexture() const {
    // Only atlas frames are ever held: the typed setter and the "atex" load.
    return static_cast<AtlasTextureResource*>(getContent());
}

core::stringw CPropertyDataAtlasTexture::frameName(const AtlasTextureResource& frame, s32 number) {
    // Sized for any s32 with its sign, so long numbers keep every digit.
    char digits[16];
    // With prefix "walk" and extension ".png", 12 becomes "walk0012.png" and 12345 becomes
    // "walk12345.png".
    std::snprintf(digits, sizeof(digits), "%0*d", static_cast<int>(FrameDigits), static_cast<int>(number));
    core::stringw name(frame.getPrefix());
    name.append(digits);
    name.append(frame.getExtension());
    return name;
}

AtlasTextureResource* CPropertyDataAtlasTexture::loadFrame(const AtlasTextureResource& start, s32 number) const {
    // The start frame's own manager is asked, not the one this value may hold.
    CContentManager* manager = start.getContentKey().manager;
    if (!manager)
        return nullptr;
    return takeContentAs<AtlasTextureResource>(manager->getContent(ECT_ATLAS_TEXTURE, frameName(start, number), false));
}

void CPropertyDataAtlasTexture::clearFrameCache() {
    for (AtlasTextureResource* frame : FrameCache) {
        if (frame)
            frame->releaseRef();
    }
    FrameCache.clear();
}

void CPropertyDataAtlasTexture::prepareInterpolation(const IPropertyData* to) {
    const auto* end = propertyCast<CPropertyDataAtlasTexture>(to);
    const AtlasTextureResource* first = getAtlasTexture();
    const AtlasTextureResource* last = end ? end->getAtlasTexture() : nullptr;
    if (!first || !last)
        return;
    // Entries are found by their distance from the start frame, so those of an earlier run would
    // show wrong frames.
    clearFrameCache();
    const s32 from = first->getFrameNumber();
    const s32 until = last->getFrameNumber();
    if (from == -1 || until == -1 || from == until)
        return;
    const s32 direction = until > from ? 1 : -1;
    // Widened first, because the difference of two s32 values can overflow s32.
    const s64 span = static_cast<s64>(until) - from;
    // Both ends count: 3 to 7 has span 4 and five frames, and so has 7 to 3.
    const u32 count = static_cast<u32>(std::min<s64>((span < 0 ? -span : span) + 1, MaxCachedFrames));
    FrameCache.setCapacity(count);
    // A frame that fails to load is stored as null, which keeps entry k at k steps from the start.
    for (u32 k = 0; k < count; ++k)
        FrameCache.push_back(loadFrame(*first, from + direction * static_cast<s32>(k)));
}

bool CPropertyDataAtlasTexture::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const {
    const auto* end = propertyCast<CPropertyDataAtlasTexture>(to);
    auto* target = propertyCast<CPropertyDataAtlasTexture>(out);
    if (!end || !target)
        return false;
    // Hands over the end frame itself, so it needs neither a number nor a name that can be loaded.
    if (t >= 1.f)
        return handTo(target, end->getContent());

    AtlasTextureResource* first = getAtlasTexture();
    const AtlasTextureResource* last = end->getAtlasTexture();
    if (!first || !last || first->getFrameNumber() == -1 || last->getFrameNumber() == -1)
        return handTo(target, first);

    // From 3 to 7 at t = 0.6, 2.4 is truncated to 2, which is frame 5. From 7 to 3 the step is -2,
    // again frame 5 at cache entry 2.
    const s64 step = stepAt(static_cast<s64>(last->getFrameNumber()) - first->getFrameNumber(), t);
    const u64 index = static_cast<u64>(step < 0 ? -step : step);
    if (index < FrameCache.size() && FrameCache[static_cast<u32>(index)])
        return handTo(target, FrameCache[static_cast<u32>(index)]);

    // A frame the cache lacks is asked for by name.
    const s64 number = static_cast<s64>(first->getFrameNumber()) + step;
    // A t outside 0 to 1 can carry the sum beyond s32, so the range is tested before the cast.
    const bool named = number >= std::numeric_limits<s32>::min() && number <= std::numeric_limits<s32>::max();
    AtlasTextureResource* loaded = named ? loadFrame(*first, static_cast<s32>(number)) : nullptr;
    const bool changed = handTo(target, loaded);
    // Drops the reference from loadFrame; cached frames need no such release, as the cache keeps
    // theirs.
    if (loaded)
        loaded->releaseRef();
    return changed;
}

} // namespace qen
