/*
 * Checks which leftovers removeStaleReplacements deletes beside a given file. The test fills a
 * scratch folder with names that nearly match, runs the removal once, and compares the returned
 * count, the log and the sorted folder listing with what has to remain.
 */
#include "core/io/FileReplace.h"

#include "engine/core/io/FileTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace qen;

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to be comparable as a whole
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Only what a replacement of this very file leaves behind goes: the copies
// kept of damaged files and the files of other names stay.
TEST(FileReplace, StaleReplacementsOfTheFileAloneAreRemoved) {
    test::ScratchFolder scratch;
    for (const char* name : {"profile.dat",
                             "profile.dat.a1B2c3",
                             "profile.dat.XXXXXX",
                             "profile.dat.damaged",
                             "profile.dat.damaged-2",
                             "profile.dat.12345",
                             "profile.dat.1234567",
                             "profile.dat.ab-def",
                             "profile.datx123456",
                             "other.dat.a1B2c3",
                             "xprofile.dat.a1B2c3"})
        scratch.write(name, "x");
    // Recording has to begin before the removal, whose messages are counted below.
    test::LogRecorder log;
    // The two that go are profile.dat.a1B2c3 and profile.dat.XXXXXX: the full name, a dot and
    // exactly six letters or digits. Five or seven characters, a hyphen among the six, another
    // separator or a different leading name each spare a file.
    EXPECT_EQ(core::removeStaleReplacements(scratch.wide("profile.dat")), 2u);
    EXPECT_EQ(log.count(ELL_INFORMATION, "left by a save that did not finish"), 2u);
    EXPECT_EQ(namesIn(scratch.path()),
              (std::vector<std::string>{"other.dat.a1B2c3",
                                        "profile.dat",
                                        "profile.dat.12345",
                                        "profile.dat.1234567",
                                        "profile.dat.ab-def",
                                        "profile.dat.damaged",
                                        "profile.dat.damaged-2",
                                        "profile.datx123456",
                                        "xprofile.dat.a1B2c3"}));
    // Nothing to do in a folder that is not there.
    EXPECT_EQ(core::removeStaleReplacements(scratch.wide("none/profile.dat")), 0u);
    EXPECT_EQ(core::removeStaleReplacements(core::stringw()), 0u);
}

} // namespace
