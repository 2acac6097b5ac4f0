#pragma once

#include "content/IContent.h"
#include "core/containers/Array.h"

namespace qen {

class CSoundCue;
class CSoundManager;
class IContentManager;
class IXMLReader;

// The cues of one sound pack file, content of type 'sndp', shared by every
// requester (never cloned). The application registers its cues with the
// sound manager, which takes its own references, so the cues stay when the
// pack goes. Holds one reference on each cue.
//
//   <SoundPack>
//     <SoundCue Name="Click" GroupID="0" Vol="0.8" Loop="false"
//               TrackPlayStates="false" StreamingType="0">
//       <Sound Filename="click.wav"/>
//     </SoundCue>
//   </SoundPack>
class CSoundPack : public IContent {
public:
    explicit CSoundPack(const SContentKey& key);
    ~CSoundPack() override;

    CSoundPack(const CSoundPack&) = delete;
    CSoundPack& operator=(const CSoundPack&) = delete;

    u32 getContentType() const override;

    // Reads SoundCue elements up to the SoundPack end tag; sound paths are
    // resolved by the content manager against its current folder.
    void readXml(IXMLReader* reader, IContentManager* contentManager);
    // registerCue for every cue, in order.
    void registerCues(CSoundManager* manager) const;

    u32 getCueCount() const { return Cues.size(); }
    // No reference for the caller; null past the end.
    CSoundCue* getCue(u32 index) const { return index < Cues.size() ? Cues[index] : nullptr; }

private:
    core::array<CSoundCue*> Cues;
};

} // namespace qen
