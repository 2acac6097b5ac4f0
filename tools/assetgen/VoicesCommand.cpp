// The voices subcommand: every text key %K% of the tutorials under
// content/tutorials/ gets the babble clip assets_en/sounds/voice/K.ogg and
// the cue K (group 3, tracking its play states, so that a voiced hint counts
// as read when its voice ends) in the sound pack of its folder:
// tutorials/levelN/ -> sounds/SoundPackLevelN.xml, tutorials/common/ ->
// sounds/CommonPhrases.xml.

#include "tools/assetgen/AudioSynth.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/FontFaces.h"
#include "tools/assetgen/Voices.h"
#include "tools/assetgen/XmlDom.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace qen {
namespace assetgen {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float VoiceQuality = 0.3f;
constexpr int VoiceGroup = 3;
const char* const TutorialsFolder = "tutorials";
const char* const DictionaryPath = "strings/Dictionary.xml";

// The first two formants of five vowels, in Hz.
struct SVowel {
    double F1;
    double F2;
};
const SVowel Vowels[] = {{800, 1200}, {400, 2000}, {300, 2300}, {500, 900}, {350, 800}};

// A band-pass biquad (constant peak gain).
class CBandPass {
public:
    // The coefficients are divided by a0 once here, so step() needs no division. A higher q
    // narrows the band: q 5 at 800 Hz passes about 160 Hz around the centre.
    CBandPass(double centre, double q) {
        const double w = 2.0 * Pi * centre / SampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        B0 = alpha / a0;
        B2 = -alpha / a0;
        A1 = -2.0 * std::cos(w) / a0;
        A2 = (1.0 - alpha) / a0;
    }
    // The X1 term is left out because its coefficient is zero in this filter. The older history
    // value is overwritten first, X2 before X1 and Y2 before Y1, or it would be lost.
    double step(double x) {
        const double y = B0 * x + B2 * X2 - A1 * Y1 - A2 * Y2;
        X2 = X1;
        X1 = x;
        Y2 = Y1;
        Y1 = y;
        return y;
    }

private:
    double B0, B2, A1, A2;
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

// One syllable appended: a consonant burst, then the voiced vowel with a
// soft rise and fall and a little pitch drift.
void appendSyllable(std::vector<float>& out, CSeededRandom& random, double pitch, size_t length) {
    // The draws from random are part of the result: vowel, hiss centre, drift, then one noise
    // value per burst sample. Adding, dropping or reordering a draw changes this syllable and
    // those after it in the clip.
    const SVowel& vowel = Vowels[random.rangeInt(0, 4)];
    CBandPass first(vowel.F1, 5.0);
    CBandPass second(vowel.F2, 8.0);
    CBandPass hiss(random.range(2500.0, 5000.0), 2.0);
    const size_t burst = static_cast<size_t>(0.015 * SampleRate);
    const double drift = random.range(-0.08, 0.08);
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(length);
        double sample = 0.0;
        if (i < burst)
            sample += 0.25 * hiss.step(random.range(-1.0, 1.0));
        // The glottal pulse: a narrow spike once per period.
        phase += pitch * (1.0 + drift * t) / SampleRate;
        // phase counts periods: at 200 Hz it gains 200 / SampleRate a sample and passes 1 about
        // 200 times a second, each time giving a one-sample spike. Subtracting 1 instead of
        // resetting to 0 keeps the remainder, so rounding to whole samples does not shift the
        // pitch.
        const double pulse = phase >= 1.0 ? 1.0 : 0.0;
        if (phase >= 1.0)
            phase -= 1.0;
        // The envelope is 0 at the start, 1 in the middle and near 0 at the end, so the vowels
        // join without a click. The burst is added outside it.
        const double envelope = std::sin(Pi * t);
        sample += envelope * (first.step(pulse) * 1.6 + second.step(pulse) * 0.9);
        out.push_back(static_cast<float>(sample));
    }
}

// The dictionary's texts by key, from the content's dictionary.
std::map<std::string, std::string> readDictionary(const SGenContext& context, bool& ok) {
    std::map<std::string, std::string> texts;
    std::string bytes, error;
    SXmlDocument document;
    // A failed parse fills error and a failed read leaves it empty, which is how the message tells
    // them apart. The caller carries on with an empty map, so the keys it looks up are reported
    // too.
    if (!readFile(context.content(DictionaryPath), bytes) || !parseXml(bytes, document, error)) {
        reportError(context.content(DictionaryPath) + ": " + (error.empty() ? "cannot read" : error));
        ok = false;
        return texts;
    }
    for (const SXmlElement& entry : document.Root.Children)
        if (entry.Name == "s")
            texts[entry.attributeOr("n", "")] = entry.Text;
    return texts;
}

// The key of a text written %K%; empty for any other text.
std::string keyOf(const std::string& text) {
    // The size test comes first, as front() and back() need a non-empty string, and it also turns
    // away %%, which holds no key. %HELLO% gives HELLO.
    if (text.size() < 3 || text.front() != '%' || text.back() != '%')
        return std::string();
    return text.substr(1, text.size() - 2);
}

struct SVoice {
    std::string Key;
    double Pitch = HeroPitch;
};

// The voiced texts of one tutorial, in order, each with its speaker.
void collectVoices(const SXmlElement& root, std::vector<SVoice>& voices) {
    for (const SXmlElement& hint : root.Children) {
        if (hint.Name != "Hint")
            continue;
        // The speakers are gathered in a pass of their own because a character element may follow
        // the text in the hint. The semicolon keeps two values from running together into a name
        // neither holds.
        std::string characters;
        for (const SXmlElement& child : hint.Children)
            if (child.Name == "CharacterRight" || child.Name == "CharacterLeft")
                characters += child.attributeOr("Value", "") + ";";
        for (const SXmlElement& child : hint.Children) {
            if (child.Name != "Text" && child.Name != "TextQuest")
                continue;
            const std::string key = keyOf(child.attributeOr("Value", ""));
            if (!key.empty())
                voices.push_back({key, speakerPitch(characters)});
        }
    }
}

// The pack a tutorial folder's voices go into; empty for a folder without.
std::string packOf(const std::string& folder) {
    if (folder == "common")
        return "sounds/CommonPhrases.xml";
    if (startsWith(folder, "level") && folder.size() > 5)
        return "sounds/SoundPackLevel" + folder.substr(5) + ".xml";
    return std::string();
}

bool writeVoice(const SGenContext& context, const SVoice& voice, const std::string& text) {
    const std::string output = "sounds/voice/" + voice.Key + ".ogg";
    // The output path is the seed, so each key has its own babble and a rerun repeats it.
    // decodeUtf8 makes the length count characters and not bytes.
    const std::vector<float> samples = renderBabble(output, voice.Pitch, voiceSeconds(decodeUtf8(text).size()));
    std::string bytes;
    if (!encodeVorbis(samples, VoiceQuality, output, bytes)) {
        reportError("the Vorbis encoder refused " + output);
        return false;
    }
    return writeFile(context.assetsEn(output), bytes);
}

std::string packText(const std::set<std::string>& keys) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!-- Made by the generator from the tutorials: one voice cue per text. -->\n"
                       "<SoundPack>\n";
    for (const std::string& key : keys)
        text += "  <SoundCue Name=\"" + key + "\" GroupID=\"" + std::to_string(VoiceGroup) +
                "\" TrackPlayStates=\"true\"><Sound Filename=\"voice/" + key + ".ogg\"/></SoundCue>\n";
    return text + "</SoundPack>\n";
}

} // namespace

// Up to 42 characters get the floor of 3 seconds; 70 characters get 70 / 14 = 5.
double voiceSeconds(size_t characters) { return std::max(3.0, static_cast<double>(characters) / 14.0); }

double speakerPitch(const std::string& characterStates) {
    // Cobble is tested first and wins when a hint names both helpers.
    if (characterStates.find("Cobble") != std::string::npos)
        return CobblePitch;
    if (characterStates.find("Sorrel") != std::string::npos)
        return SorrelPitch;
    return HeroPitch;
}

std::vector<float> renderBabble(const std::string& seedName, double pitchHz, double seconds) {
    CSeededRandom random(seedName);
    const size_t total = static_cast<size_t>(seconds * SampleRate);
    std::vector<float> samples;
    samples.reserve(total);
    while (samples.size() < total) {
        // Each length is at least 90 ms, so the loop advances; the last syllable is cut to what is
        // left, so the clip has exactly total samples.
        const size_t length = static_cast<size_t>(random.range(0.090, 0.160) * SampleRate);
        appendSyllable(samples, random, pitchHz * random.range(0.92, 1.08), std::min(length, total - samples.size()));
    }
    // Filters ring: bring the loudest sample to -6 dB.
    float peak = 0.f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    // An empty or silent clip has a peak of 0 and is left alone, which avoids a division by zero.
    if (peak > 0.f)
        for (float& sample : samples)
            sample *= 0.5f / peak;
    return samples;
}

bool runVoices(const SGenContext& context) {
    bool ok = true;
    const std::map<std::string, std::string> dictionary = readDictionary(context, ok);
    std::map<std::string, std::set<std::string>> packs;
    std::set<std::string> made;
    for (const std::string& path : listFiles(context.content(TutorialsFolder), ".xml", true)) {
        // What follows the tutorials folder is split, and its first part picks the pack. A folder
        // without a pack is passed over without an error.
        const std::vector<std::string> parts = split(path.substr(context.content(TutorialsFolder).size()), "/");
        const std::string pack = parts.size() >= 2 ? packOf(parts[0]) : std::string();
        if (pack.empty())
            continue;
        std::string bytes, error;
        SXmlDocument document;
        if (!readFile(path, bytes) || !parseXml(bytes, document, error)) {
            reportError(path + ": " + (error.empty() ? "cannot read" : error));
            ok = false;
            continue;
        }
        std::vector<SVoice> voices;
        collectVoices(document.Root, voices);
        for (const SVoice& voice : voices) {
            const auto text = dictionary.find(voice.Key);
            if (text == dictionary.end()) {
                reportError(path + ": the dictionary has no key " + voice.Key);
                ok = false;
                continue;
            }
            // The cue goes into the pack of each folder that uses the key, but the clip is encoded
            // only at the key's first use, with that hint's pitch. Later hints with the same key
            // share the clip, whoever speaks them.
            packs[pack].insert(voice.Key);
            // writeVoice stands before ok, so an earlier failure does not keep the remaining clips
            // from being made.
            if (made.insert(voice.Key).second)
                ok = writeVoice(context, voice, text->second) && ok;
        }
    }
    // Packs are written last because several tutorials of one folder add to the same one. A folder
    // without voiced texts gets no file.
    for (const auto& pack : packs)
        ok = writeFile(context.assets(pack.first), withUtf8Bom(packText(pack.second))) && ok;
    return ok;
}

} // namespace assetgen
} // namespace qen
