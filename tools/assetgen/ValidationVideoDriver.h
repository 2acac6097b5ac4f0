#pragma once

// The null video driver, except that it hands out textures that know only
// their size and format: the engine then makes atlas and font frames as it
// does on a real driver, so that validation sees the frames a scene would
// find, without a display. Pixels are neither kept nor lockable.

#include "video/CVideoDriverNull.h"

namespace qen {
namespace assetgen {

class CValidationVideoDriver : public CVideoDriverNull {
public:
    explicit CValidationVideoDriver(IFileSystem* fileSystem);

    IVideoTexture* createDeviceTexture(CSoftwareImage* image) override;
    // Reported as a hardware driver, as the game's is.
    u32 getDriverType() const override;
};

} // namespace assetgen
} // namespace qen
