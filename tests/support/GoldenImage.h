#pragma once

// Golden frames: a frame read back from the renderer compared with a PNG
// kept under tests/data. Every image comparison of the tests goes through
// matchesGoldenImage.
//
// - A missing golden file fails the test. It is written only on request:
//   run the test once with QEN_UPDATE_GOLDEN=1 in the environment (also to
//   renew it after a deliberate change of drawing) and commit the file.
// - Two pixels match when no channel (alpha, red, green, blue) differs by
//   more than the tolerance's channel difference; the frame matches when
//   the share of pixels that do not is at most the tolerance's share.
// - On a mismatch the frame and an image of the differences (each channel's
//   difference, scaled up so that small ones show, opaque) are written to
//   golden/ in the build's test output folder, named after the golden file.

#include "core/io/CReadFile.h"
#include "core/io/CWriteFile.h"
#include "core/refptr.h"
#include "video/CSoftwareImage.h"
#include "video/codecs/CPngImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#ifndef QEN_TEST_OUTPUT_DIR
#define QEN_TEST_OUTPUT_DIR "."
#endif

namespace qen {
namespace test {

// How far a frame may stray from its golden image. The default is an exact
// match.
struct SGoldenTolerance {
    // Largest difference of one channel (0 to 255) that still matches.
    u32 channelDifference = 0;
    // Share of pixels (0 to 1) that may differ by more.
    double differingShare = 0.0;
};

inline bool goldenUpdateRequested() {
    const char* value = std::getenv("QEN_UPDATE_GOLDEN");
    return value && std::strcmp(value, "1") == 0;
}

inline bool writePngImage(const CSoftwareImage& image, const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    core::refptr<CWriteFile> file(CWriteFile::create(core::stringw(path.string().c_str()), false));
    return file && CPngImageWriter().writeImage(file.get(), const_cast<CSoftwareImage*>(&image), 0);
}

// Where a mismatch's images go: <output>/golden/<golden file name>-<kind>.png.
inline std::filesystem::path goldenOutputPath(const char* goldenPath, const char* kind) {
    const std::string stem = std::filesystem::path(goldenPath).stem().string();
    return std::filesystem::path(QEN_TEST_OUTPUT_DIR) / "golden" / (stem + "-" + kind + ".png");
}

inline u32 channelDifference(core::color a, core::color b) {
    const auto diff = [](u32 x, u32 y) { return x > y ? x - y : y - x; };
    return std::max(std::max(diff(a.getAlpha(), b.getAlpha()), diff(a.getRed(), b.getRed())),
                    std::max(diff(a.getGreen(), b.getGreen()), diff(a.getBlue(), b.getBlue())));
}

inline ::testing::AssertionResult
matchesGoldenImage(const CSoftwareImage& frame, const char* path, SGoldenTolerance tolerance = SGoldenTolerance()) {
    if (goldenUpdateRequested()) {
        if (!writePngImage(frame, path))
            return ::testing::AssertionFailure() << "could not write the golden image " << path;
        std::printf("Wrote the golden image %s\n", path);
        return ::testing::AssertionSuccess();
    }
    const std::filesystem::path actualPath = goldenOutputPath(path, "actual");
    if (!std::filesystem::exists(path)) {
        writePngImage(frame, actualPath);
        return ::testing::AssertionFailure() << "the golden image " << path
                                             << " is missing; run the test once with QEN_UPDATE_GOLDEN=1 to write "
                                                "it and commit it (this frame: "
                                             << actualPath.string() << ")";
    }
    core::refptr<CReadFile> file(CReadFile::create(core::stringw(path)));
    core::refptr<CSoftwareImage> golden(file ? decodePngImage(file.get(), SContentKey()) : nullptr);
    if (!golden)
        return ::testing::AssertionFailure() << "could not read the golden image " << path;
    if (golden->getSize() != frame.getSize()) {
        writePngImage(frame, actualPath);
        return ::testing::AssertionFailure()
               << "the frame is " << frame.getSize().Width << "x" << frame.getSize().Height << ", the golden image "
               << path << " " << golden->getSize().Width << "x" << golden->getSize().Height;
    }
    const u32 width = frame.getSize().Width, height = frame.getSize().Height;
    core::refptr<CSoftwareImage> differences(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, frame.getSize()));
    u64 differing = 0;
    u32 largest = 0;
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            const core::color expected = golden->getPixel(x, y);
            const core::color actual = frame.getPixel(x, y);
            const u32 difference = channelDifference(expected, actual);
            largest = std::max(largest, difference);
            if (difference > tolerance.channelDifference)
                ++differing;
            const u32 shown = std::min(255u, difference * 8);
            differences->setPixel(x, y, core::color(255, shown, shown, shown));
        }
    }
    const u64 pixels = static_cast<u64>(width) * height;
    const double share = pixels ? static_cast<double>(differing) / static_cast<double>(pixels) : 0.0;
    if (share <= tolerance.differingShare)
        return ::testing::AssertionSuccess();
    writePngImage(frame, actualPath);
    const std::filesystem::path diffPath = goldenOutputPath(path, "diff");
    writePngImage(*differences, diffPath);
    return ::testing::AssertionFailure() << differing << " of " << pixels << " pixels differ from " << path
                                         << " by more than " << tolerance.channelDifference
                                         << " in a channel (largest difference " << largest << ", allowed share "
                                         << tolerance.differingShare << "); the frame is " << actualPath.string()
                                         << ", the differences " << diffPath.string();
}

} // namespace test
} // namespace qen
