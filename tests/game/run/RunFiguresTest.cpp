// The arithmetic and the table of the run's figures, without the game.

#include "RunFigures.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qen {
namespace test {
namespace {

// Both functions run on the same samples, including none and an unsorted set, so the sorting and
// the rounding of the rank are checked together.
TEST(RunFigures, MedianAndPercentileTakeTheNearestRank) {
    std::vector<double> hundred(100);
    std::iota(hundred.begin(), hundred.end(), 1.0);
    struct SCase {
        const char* what;
        std::vector<double> samples;
        double median;
        double p99;
    };
    // In the last case the median has rank 5 and is 2, while 9.9 rounds up to rank 10 and picks
    // the slow 40.
    const SCase cases[] = {
        {"no samples", {}, 0.0, 0.0},
        {"one sample", {5.0}, 5.0, 5.0},
        {"unsorted", {3.0, 1.0, 2.0}, 2.0, 3.0},
        {"one to a hundred", hundred, 50.0, 99.0},
        {"one slow frame among ten", {2, 2, 2, 2, 2, 2, 2, 2, 2, 40}, 2.0, 40.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(medianOf(c.samples), c.median);
        EXPECT_EQ(percentileOf(c.samples, 99.0), c.p99);
    }
}

TEST(RunFigures, TheTableNamesEveryFigureOutsideItsAim) {
    // The ratios are 150 / 100 = 1.50 within 2.0, 4 / 2 = 2.00 beyond 1.5, and none for the limit
    // of 0.
    const std::vector<SRunFigure> figures = {
        {"start-up", "direct", "ms", 150.0, 100.0, 2.0},
        {"menu frame", "bare loop", "ms", 4.0, 2.0, 1.5},
        {"level load", "direct", "ms", 10.0, 0.0, 2.0},
    };
    const std::string table = figuresTable(figures);
    EXPECT_NE(table.find("| start-up | 150.0 ms | 100.0 ms (direct) | 1.50 | 2.0x |"), std::string::npos) << table;
    // A figure within its aim must have its row but no closing line.
    EXPECT_EQ(table.find("outside its aim: start-up"), std::string::npos) << table;
    EXPECT_NE(table.find("outside its aim: menu frame (2.00 against 1.5)"), std::string::npos) << table;
    // Without a limit there is nothing to be within.
    EXPECT_NE(table.find("outside its aim: level load"), std::string::npos) << table;
}

} // namespace
} // namespace test
} // namespace qen
