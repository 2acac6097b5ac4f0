// The data generator: `assetgen <command> [--content DIR] [--out DIR]`.
// See the README's "Game data" section for the commands.

#include "tools/assetgen/Commands.h"
#include "tools/assetgen/Manifest.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>

namespace {

using namespace qen::assetgen;

const char* const Usage = "usage: assetgen <command> [--content DIR] [--out DIR] [options]\n"
                          "commands:\n"
                          "  all        every step below but validate, into a cleared assets/ and assets_en/\n"
                          "  copy       configuration files and the dictionary\n"
                          "  images     logos, cursors, loading pictures and bar\n"
                          "  art        render the art frames (--preview DIR writes each as a PNG)\n"
                          "  atlas      render the art frames and pack the atlas collections\n"
                          "  fonts      bitmap fonts\n"
                          "  audio      sound effects, music and sound packs\n"
                          "  video      the story clips (Theora)\n"
                          "  scenes     scene files and template collections\n"
                          "  validate   check the written data; exit status 1 with a list of faults\n"
                          "  manifest   --write FILE writes the data's sha256 manifest, --check FILE compares with it\n"
                          "--content defaults to ./content, --out to the current folder.\n";

// Name is both the command word that main compares and the label in the timing report.
struct SStep {
    const char* Name;
    std::function<bool(const SGenContext&)> Run;
};

bool timed(const SStep& step, const SGenContext& context) {
    // The steady clock keeps the elapsed time right when the system time is changed during a step.
    const auto start = std::chrono::steady_clock::now();
    const bool ok = step.Run(context);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    reportInfo(std::string(step.Name) + (ok ? " done in " : " FAILED after ") + std::to_string(elapsed) + " ms");
    return ok;
}

// Clears the two data folders, so that a source taken away leaves no file
// behind; the rest of the output folder (the game's executable) stays.
void clearData(const SGenContext& context) {
    // Given an error_code, remove_all does not throw, so a folder that does not exist yet stops
    // nothing.
    std::error_code error;
    std::filesystem::remove_all(context.OutDir + "/assets", error);
    std::filesystem::remove_all(context.OutDir + "/assets_en", error);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << Usage;
        // Exit status 2 means a wrong call, 1 a command that ran and failed.
        return 2;
    }
    const std::string command = argv[1];
    // The defaults go in first and arguments overwrite them; of a repeated option the last value
    // counts.
    std::map<std::string, std::string> options = {{"--content", "content"}, {"--out", "."}};
    for (int i = 2; i < argc; ++i) {
        const std::string key = argv[i];
        // Options come in pairs, so a last one without a value is refused. The value itself is not
        // checked: whatever follows the name is taken, even if it starts with --.
        if (key.compare(0, 2, "--") != 0 || i + 1 >= argc) {
            std::cerr << "assetgen: bad argument " << key << "\n" << Usage;
            return 2;
        }
        options[key] = argv[++i];
    }
    SGenContext context;
    context.ContentDir = options["--content"];
    context.OutDir = options["--out"];

    const SStep steps[] = {
        {"copy", runCopy},
        {"images", runImages},
        {"atlas", runAtlas},
        {"fonts", runFonts},
        {"audio", runAudio},
        {"video", runVideo},
        {"scenes", runScenes},
    };
    if (command == "all") {
        clearData(context);
        bool ok = true;
        // timed stands before ok so that the later steps still run after a failure, and one run
        // reports them all.
        for (const SStep& step : steps)
            ok = timed(step, context) && ok;
        return ok ? 0 : 1;
    }
    // Each step is also a command of its own; for a single step main does not clear the data
    // folders first.
    for (const SStep& step : steps)
        if (command == step.Name)
            return timed(step, context) ? 0 : 1;
    // Without --preview the lookup adds an empty string, which is what runArt then receives.
    if (command == "art")
        return runArt(context, options["--preview"]) ? 0 : 1;
    if (command == "validate")
        return timed({"validate", runValidate}, context) ? 0 : 1;
    if (command == "manifest") {
        // count() asks without adding an entry, which [] would do. With both options given only
        // the check is run; with neither, the manifest goes to standard output.
        if (options.count("--check"))
            return checkManifest(context.OutDir, options["--check"]) ? 0 : 1;
        if (options.count("--write"))
            return writeFile(options["--write"], buildManifest(context.OutDir)) ? 0 : 1;
        std::cout << buildManifest(context.OutDir);
        return 0;
    }
    std::cerr << "assetgen: unknown command " << command << "\n" << Usage;
    return 2;
}
