/*
 * Writes the checksums of the generated data as text and compares such a text with the data on
 * disk. Both directions meet in the same kind of map, from relative path to checksum: sumsOfData
 * fills it from the files and parseManifest from the text. The map's order by path makes the
 * written manifest independent of the order in which the files are listed.
 */
#include "tools/assetgen/Manifest.h"

#include "tools/assetgen/AgCommon.h"
#include "tools/assetgen/Sha256.h"

#include <iostream>
#include <map>

namespace qen {
namespace assetgen {

namespace {

const char* const DataFolders[] = {"assets", "assets_en"};

std::map<std::string, std::string> sumsOfData(const std::string& outDir) {
    std::map<std::string, std::string> sums;
    for (const char* folder : DataFolders) {
        const std::string root = outDir + "/" + folder;
        for (const std::string& path : listFiles(root, "", true)) {
            std::string bytes;
            readFile(path, bytes);
            // Cutting the root off and putting the folder back gives keys such as "assets/x.png",
            // the same for any output directory. The folder in front also keeps equal file names
            // in the two folders apart.
            sums[std::string(folder) + path.substr(root.size())] = sha256Hex(bytes);
        }
    }
    return sums;
}

std::map<std::string, std::string> parseManifest(const std::string& text) {
    std::map<std::string, std::string> sums;
    for (const std::string& line : split(text, "\n")) {
        const std::vector<std::string> parts = split(line, " ");
        // A line that does not split into a checksum and a path is passed over without a message.
        if (parts.size() == 2)
            sums[parts[1]] = parts[0];
    }
    return sums;
}

} // namespace

std::string buildManifest(const std::string& outDir) {
    std::string text;
    for (const auto& entry : sumsOfData(outDir))
        text += entry.second + "  " + entry.first + "\n";
    return text;
}

bool checkManifest(const std::string& outDir, const std::string& manifestPath) {
    std::string text;
    if (!readFile(manifestPath, text)) {
        reportError("cannot read the manifest " + manifestPath);
        return false;
    }
    const std::map<std::string, std::string> expected = parseManifest(text);
    const std::map<std::string, std::string> actual = sumsOfData(outDir);
    int differences = 0;
    for (const auto& entry : expected) {
        const auto found = actual.find(entry.first);
        if (found == actual.end()) {
            std::cerr << "missing: " << entry.first << "\n";
            ++differences;
        } else if (found->second != entry.second) {
            std::cerr << "changed: " << entry.first << "\n";
            ++differences;
        }
    }
    // The first loop can only find files the manifest knows, so files that exist on disk alone
    // need this second pass. No file is counted twice.
    for (const auto& entry : actual) {
        if (!expected.count(entry.first)) {
            std::cerr << "new:     " << entry.first << "\n";
            ++differences;
        }
    }
    if (differences) {
        reportError(std::to_string(differences) + " file(s) differ from " + manifestPath +
                    "; after a deliberate change of data run: cmake --build build --target qen_data_manifest");
        return false;
    }
    return true;
}

} // namespace assetgen
} // namespace qen
