// The audio subcommand: every content/sfx/*.sfx.xml becomes a WAV (or, with
// Output="....ogg", a Vorbis file), every content/music/*.song an Ogg Vorbis
// file, and content/sounds.xml the common sound pack, after a check that
// each of its sounds was made.

#include "tools/assetgen/AudioSynth.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/VideoStory.h"
#include "tools/assetgen/XmlDom.h"

#include <set>

namespace qen {
namespace assetgen {

namespace {

// Vorbis quality 3 on libvorbis's 0 to 1 scale.
constexpr float VorbisQuality = 0.3f;

// Output is both the path below sounds/ and the seed handed to the Vorbis encoder. Its suffix
// alone picks the format: sfx/a.ogg is encoded as Vorbis, and a name with another ending gets WAV
// bytes.
bool writeSound(const SGenContext& context, const std::string& output, const std::vector<float>& samples) {
    std::string bytes;
    if (endsWith(output, ".ogg")) {
        if (!encodeVorbis(samples, VorbisQuality, output, bytes)) {
            reportError("the Vorbis encoder refused " + output);
            return false;
        }
    } else {
        bytes = encodeWav(samples);
    }
    return writeFile(context.assets("sounds/" + output), bytes);
}

// A file that fails is reported and skipped, so one run shows the faults of all effects. The
// result is false if one of them failed, while made still gathers the outputs of the others for
// writePack.
bool makeEffects(const SGenContext& context, std::set<std::string>& made) {
    bool ok = true;
    for (const std::string& path : listFiles(context.content("sfx"), ".sfx.xml")) {
        const std::string name = stripSuffix(baseName(path), ".sfx.xml");
        std::string text, error;
        SXmlDocument document;
        std::vector<float> samples;
        if (!readFile(path, text) || !parseXml(text, document, error)) {
            reportError(path + ": " + (error.empty() ? "cannot read" : error));
            ok = false;
            continue;
        }
        // This name also seeds the random generator in renderSfx, so changing Output changes the
        // noise in the effect as well as where it is stored.
        const std::string output = document.Root.attributeOr("Output", "sfx/" + name + ".wav");
        if (!renderSfx(document.Root, output, samples, error)) {
            reportError(path + ": " + error);
            ok = false;
            continue;
        }
        // The call stands left of && so that it still runs once ok is false; the other way round,
        // one failure would stop later effects from being written.
        ok = writeSound(context, output, samples) && ok;
        made.insert(output);
    }
    return ok;
}

bool makeMusic(const SGenContext& context, std::set<std::string>& made) {
    bool ok = true;
    for (const std::string& path : listFiles(context.content("music"), ".song")) {
        const std::string output = "music/" + stripSuffix(baseName(path), ".song") + ".ogg";
        std::string text, error;
        std::vector<float> samples;
        if (!readFile(path, text) || !renderSong(text, output, samples, error)) {
            reportError(path + ": " + (error.empty() ? "cannot read" : error));
            ok = false;
            continue;
        }
        ok = writeSound(context, output, samples) && ok;
        made.insert(output);
    }
    return ok;
}

// Checks the sound list against the outputs gathered in made. The parsed document serves the
// checks alone; what is written is the text as read, with a byte order mark.
bool writePack(const SGenContext& context, const std::set<std::string>& made) {
    const std::string path = context.content("sounds.xml");
    std::string text, error;
    SXmlDocument document;
    if (!readFile(path, text) || !parseXml(text, document, error)) {
        reportError(path + ": " + (error.empty() ? "cannot read" : error));
        return false;
    }
    // Faults found from here on make the result false but do not keep the pack from being written.
    bool ok = true;
    for (const SXmlElement& cue : document.Root.Children) {
        if (cue.Name != "SoundCue")
            continue;
        if (cue.Children.empty()) {
            // A self-closed cue is registered without sounds: silent.
            reportError(path + ":" + std::to_string(cue.Line) + ": cue " + cue.attributeOr("Name", "") +
                        " has no Sound");
            ok = false;
        }
        for (const SXmlElement& sound : cue.Children) {
            const std::string file = sound.attributeOr("Filename", "");
            if (!made.count(file)) {
                reportError(path + ":" + std::to_string(sound.Line) + ": no sound is made for " + file);
                ok = false;
            }
        }
    }
    return writeFile(context.assets("sounds/SoundPack.xml"), withUtf8Bom(text)) && ok;
}

} // namespace

// Both makers and the story sounds must fill made before writePack looks names up in it. Each step
// runs even if an earlier one failed, because its call comes before the &&.
bool runAudio(const SGenContext& context) {
    std::set<std::string> made;
    bool ok = makeEffects(context, made);
    ok = makeMusic(context, made) && ok;
    // The clips' soundtracks are made by the video command.
    for (const std::string& sound : listStorySounds(context.content("video")))
        made.insert(sound);
    return writePack(context, made) && ok;
}

} // namespace assetgen
} // namespace qen
