#pragma once

// Golden frames: a frame read back from the renderer compared pixel by pixel
// with a PNG kept under tests/data. The test makes its own golden file:
// when the file is missing (or QEN_UPDATE_GOLDEN is set in the environment)
// it writes the frame it drew there and passes. To make it again after a
// deliberate change of drawing, delete the file (or set QEN_UPDATE_GOLDEN=1),
// run the test once and commit the new file.

#include "core/io/CReadFile.h"
#include "core/io/CWriteFile.h"
#include "core/refptr.h"
#include "video/CSoftwareImage.h"
#include "video/codecs/CPngImageCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qen {
namespace test {

inline ::testing::AssertionResult matchesGoldenImage(const CSoftwareImage& frame, const char* path) {
    const bool update = std::getenv("QEN_UPDATE_GOLDEN") != nullptr;
    if (update || !std::filesystem::exists(path)) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        core::refptr<CWriteFile> file(CWriteFile::create(core::stringw(path), false));
        if (!file || !CPngImageWriter().writeImage(file.get(), const_cast<CSoftwareImage*>(&frame), 0))
            return ::testing::AssertionFailure() << "could not write the golden frame " << path;
        std::printf("Wrote the golden frame %s\n", path);
        return ::testing::AssertionSuccess();
    }
    core::refptr<CReadFile> file(CReadFile::create(core::stringw(path)));
    if (!file)
        return ::testing::AssertionFailure() << "could not open " << path;
    core::refptr<CSoftwareImage> golden(decodePngImage(file.get(), SContentKey()));
    if (!golden)
        return ::testing::AssertionFailure() << "could not decode " << path;
    if (golden->getSize() != frame.getSize())
        return ::testing::AssertionFailure() << "the frame's size differs from " << path;
    u32 differing = 0;
    for (u32 y = 0; y < frame.getSize().Height; ++y)
        for (u32 x = 0; x < frame.getSize().Width; ++x)
            differing += golden->getPixel(x, y) != frame.getPixel(x, y) ? 1 : 0;
    if (differing != 0)
        return ::testing::AssertionFailure() << differing << " pixels differ from " << path;
    return ::testing::AssertionSuccess();
}

} // namespace test
} // namespace qen
