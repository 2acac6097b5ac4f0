#pragma once

// The figures the scripted run reports, each against its limit measured in
// the same run: how long a load takes against reading and decoding the same
// files directly, the frame times of a screen against a bare OpenGL loop
// making the same textured draws, and the peak resident memory against
// the decoded textures and sounds the game holds. The table goes to the
// standard output and to run-figures.md in the test output folder at the
// end of the run. A figure outside its aim is reported, never failed: the
// timings of a shared machine vary from run to run.
//
// Each later part of the run adds its figures with one call:
//
//     figures.measureLoad("level 1 load", [&] { return driver.click("NewGame") && driver.waitForScene(...); });
//     figures.measureFrames("level 1 in play");

#include "GameDriver.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qen {
namespace test {

// One row of the table: what was measured against what, and the largest
// ratio of the two it aims at.
struct SRunFigure {
    std::string what;
    std::string limitWhat;
    std::string unit;
    double measured = 0.0;
    double limit = 0.0;
    double aim = 1.0;

    double ratio() const { return limit > 0.0 ? measured / limit : 0.0; }
    bool withinAim() const { return limit > 0.0 && ratio() <= aim; }
};

// The rows as a Markdown table with a closing line per figure outside its
// aim.
std::string figuresTable(const std::vector<SRunFigure>& figures);

// The median and the 99th percentile (nearest rank) of the samples; 0 for
// none.
double medianOf(std::vector<double> samples);
double percentileOf(std::vector<double> samples, double percent);

class CRunFigures {
public:
    static constexpr double LoadAim = 2.0;
    static constexpr double FrameAim = 1.5;
    static constexpr double MemoryAim = 2.0;
    // Frames timed on each side of a frame figure.
    static constexpr u32 DefaultFrames = 100;

    // Notes the resident memory of the process before the game starts.
    explicit CRunFigures(CGameDriver& driver);

    // Start-up to the first interactive scene (the name input of a first
    // run, else the main menu): the game's init plus the loading scene up
    // to that scene, leaving out the time the logos stood on screen, which
    // a player skips. The limit reads and decodes the files opened by then.
    bool measureStartUp(const wchar_t* interactiveScene);

    // Times `load` (which returns once what it loads is ready, false when it
    // failed) and reads and decodes the files the game opened meanwhile for
    // the limit.
    bool measureLoad(const std::string& what, const std::function<bool()>& load);

    // The frames of what the game shows now, at real time: median and 99th
    // percentile of DefaultFrames passes of the run loop that drew, against
    // a bare OpenGL loop making the textured draws of one more frame (the
    // driver records them) as many times.
    bool measureFrames(const std::string& what, u32 frames = DefaultFrames);

    // Notes the decoded textures and sounds the game holds now; the memory
    // figure compares the peak resident memory with the largest of these.
    void sampleHeldMemory();

    void add(const SRunFigure& figure) { Figures.push_back(figure); }
    const std::vector<SRunFigure>& figures() const { return Figures; }

    // Adds the memory figure, prints the table and writes it to
    // run-figures.md in the test output folder; false when it could not be
    // written.
    bool report();

private:
    double directLoadMs(const std::vector<std::string>& files);
    std::string dataFolder() const;

    CGameDriver& Driver;
    std::vector<SRunFigure> Figures;
    double HeldBytes = 0.0;
    double ResidentBeforeBytes = 0.0;
    // The decoded bytes of each sound file, decoded once.
    std::map<std::string, double> SoundBytes;
};

} // namespace test
} // namespace qen
