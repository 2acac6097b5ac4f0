/*
 * Turns effect descriptions and song text into mono float samples, and packs samples as WAV or Ogg
 * Vorbis bytes. renderSfx walks the layers and renderSong the grid of bars and cells; both pass
 * one growing buffer to the render helpers, which add into it, so layers and notes mix by summing.
 * One seeded generator travels the same path, so the order in which the helpers draw from it is
 * part of the result. Length and level are settled after the mixing, by finish, foldLoop or the
 * closing steps of renderSong. The encoders only read the finished samples.
 */
#include "tools/assetgen/AudioSynth.h"

#include "tools/assetgen/AgCommon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vorbis/vorbisenc.h>

namespace qen {
namespace assetgen {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Every effect and song ends with this fade, so that nothing clicks.
constexpr double EndFadeSeconds = 0.004;
constexpr int VorbisBlock = 1024;
constexpr float PeakLimit = 0.95f;

// The argument is in decibels and the result is a factor for the amplitude: 0 gives 1, -20 gives
// 0.1 and -6 gives about 0.5.
double decibels(double gain) { return std::pow(10.0, gain / 20.0); }

// An RBJ biquad whose cutoff may move every sample.
class CBiquad {
public:
    enum EType { LowPass, HighPass, BandPass };

    // Q is a divisor in process, so the floor of 0.1 keeps a zero or negative value from breaking
    // the coefficients.
    CBiquad(EType type, double q) : Type(type), Q(std::max(q, 0.1)) {}

    // Must be called once a sample, in order, because the result depends on the two inputs and
    // outputs before it. The coefficients are worked out anew in each call, which is what lets the
    // cutoff glide. Separate sounds need separate filters, or the history of one leaks into the
    // other.
    double process(double input, double cutoff) {
        // The upper bound is 22050 * 0.45 = 9922.5 Hz, below the 11025 Hz at which half the sample
        // rate is reached. Within these bounds sin(w) stays positive, so alpha does too and a0 is
        // above 1.
        cutoff = std::min(std::max(cutoff, 20.0), SampleRate * 0.45);
        const double w = 2 * Pi * cutoff / SampleRate;
        const double alpha = std::sin(w) / (2 * Q), c = std::cos(w);
        double b0, b1, b2;
        switch (Type) {
        case HighPass:
            b0 = (1 + c) / 2;
            b1 = -(1 + c);
            b2 = (1 + c) / 2;
            break;
        case BandPass:
            // With these coefficients the band passes at full level at its centre, whatever Q is;
            // Q changes only its width.
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
            break;
        case LowPass:
        default:
            b0 = (1 - c) / 2;
            b1 = 1 - c;
            b2 = (1 - c) / 2;
            break;
        }
        const double a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        const double output = (b0 * input + b1 * X1 + b2 * X2 - a1 * Y1 - a2 * Y2) / a0;
        // The older value must be moved before the newer one is overwritten, or both history slots
        // would hold the same sample.
        X2 = X1;
        X1 = input;
        Y2 = Y1;
        Y1 = output;
        return output;
    }

private:
    EType Type;
    double Q;
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

// An unknown name returns false and leaves type as it was.
bool filterType(const std::string& name, CBiquad::EType& type) {
    if (name == "lowpass")
        type = CBiquad::LowPass;
    else if (name == "highpass")
        type = CBiquad::HighPass;
    else if (name == "bandpass")
        type = CBiquad::BandPass;
    else
        return false;
    return true;
}

// Only ever lengthens: samples already mixed stay, and the new ones are silent, so a layer can add
// to them at once.
void ensureLength(std::vector<float>& samples, size_t length) {
    if (samples.size() < length)
        samples.resize(length, 0.f);
}

// Paul Kellet's economical pink filter over white noise.
class CPinkNoise {
public:
    // Holds a reference, so the generator must outlive this object, and each call of next moves it
    // on for whoever draws after.
    explicit CPinkNoise(CSeededRandom& random) : Random(random) {}
    // Three leaky sums with different memories are added: the slow one carries the low end and the
    // fast one the higher part. The last factor brings the sum back towards the level of the other
    // waves.
    double next() {
        const double white = Random.range(-1, 1);
        B0 = 0.99765 * B0 + white * 0.0990460;
        B1 = 0.96300 * B1 + white * 0.2965164;
        B2 = 0.57000 * B2 + white * 1.0526913;
        return (B0 + B1 + B2 + white * 0.1848) * 0.2;
    }

private:
    CSeededRandom& Random;
    double B0 = 0, B1 = 0, B2 = 0;
};

// Adds one layer to out, leaving what is there in place. On failure it returns false with the line
// in error, and the caller gives up the whole effect.
bool renderTone(const SXmlElement& tone, CSeededRandom& random, std::vector<float>& out, std::string& error) {
    const std::string wave = tone.attributeOr("Wave", "sine");
    const double start = tone.numberOr("Start", 0), length = tone.numberOr("Length", 0.1);
    // FreqEnd falls back to Freq, which makes the ratio in the glide 1 and the pitch constant.
    // CutoffEnd does the same for the filter.
    const double freq = tone.numberOr("Freq", 440), freqEnd = tone.numberOr("FreqEnd", freq);
    const double gain = decibels(tone.numberOr("Gain", 0));
    const double attack = tone.numberOr("Attack", 0.002), decay = tone.numberOr("Decay", 0);
    const double tremolo = tone.numberOr("Tremolo", 0);
    const double fmRate = tone.numberOr("FM", 0), fmDepth = tone.numberOr("FMDepth", 0);
    const double cutoff = tone.numberOr("Cutoff", 1000), cutoffEnd = tone.numberOr("CutoffEnd", cutoff);
    const double lfoRate = tone.numberOr("LfoRate", 0), lfoDepth = tone.numberOr("LfoDepth", 0);
    // This has to come before the conversions below: a negative time has no valid value as a
    // size_t.
    if (length <= 0 || start < 0) {
        error = "line " + std::to_string(tone.Line) + ": a tone needs a positive Length";
        return false;
    }
    CBiquad::EType type = CBiquad::LowPass;
    const std::string filterName = tone.attributeOr("Filter", "");
    const bool filtered = !filterName.empty();
    if (filtered && !filterType(filterName, type)) {
        error = "line " + std::to_string(tone.Line) + ": unknown Filter " + filterName;
        return false;
    }
    CBiquad filter(type, tone.numberOr("Q", 0.9));
    CPinkNoise pink(random);
    const size_t first = static_cast<size_t>(start * SampleRate);
    const size_t count = static_cast<size_t>(length * SampleRate);
    ensureLength(out, first + count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        // Progress runs from 0 to just under 1, and equal steps of it give equal musical
        // intervals. Going from 400 to 1600 Hz, halfway gives 400 * 4^0.5 = 800 Hz, not 1000.
        const double t = double(i) / SampleRate, progress = double(i) / count;
        // Exponential glide between the two frequencies.
        double f = freq * std::pow(freqEnd / freq, progress);
        if (fmRate > 0)
            f += fmDepth * std::sin(2 * Pi * fmRate * t);
        // The phase is summed sample by sample rather than computed as f * t, since with a moving
        // frequency that product would jump and click.
        phase += f / SampleRate;
        // Keeps the phase in 0 to 1, the range the square, saw and triangle formulas rely on.
        // Floor also serves when deep FM makes f negative: -0.1 becomes 0.9.
        phase -= std::floor(phase);
        double value;
        if (wave == "sine")
            value = std::sin(2 * Pi * phase);
        else if (wave == "square")
            value = phase < 0.5 ? 0.8 : -0.8;
        else if (wave == "saw")
            value = 2 * phase - 1;
        else if (wave == "triangle")
            value = 1 - 4 * std::fabs(phase - 0.5);
        else if (wave == "noise")
            value = random.range(-1, 1);
        else if (wave == "pink")
            value = pink.next();
        else {
            error = "line " + std::to_string(tone.Line) + ": unknown Wave " + wave;
            return false;
        }
        if (filtered) {
            // The cutoff glides by ratio like the pitch, then the LFO shifts it by a number of Hz.
            // The sum may leave the usable range; process clamps it.
            double c = cutoff * std::pow(cutoffEnd / cutoff, progress);
            if (lfoRate > 0)
                c += lfoDepth * std::sin(2 * Pi * lfoRate * t);
            value = filter.process(value, c);
        }
        // A straight rise over Attack seconds; an attack of 0 skips the division and starts at
        // full level. Decay counts from the end of the attack: with Decay 0.1, the level is down
        // to about 0.37 a tenth of a second later.
        double envelope = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        if (decay > 0)
            envelope *= std::exp(-std::max(0.0, t - attack) / decay);
        // The factor swings between 0.2 and 1, so tremolo never silences the tone fully or makes
        // it louder.
        if (tremolo > 0)
            envelope *= 0.6 + 0.4 * std::sin(2 * Pi * tremolo * t);
        // A short release so that held tones end softly.
        envelope *= std::min(1.0, (count - i) / (EndFadeSeconds * SampleRate));
        // Adding rather than assigning is what mixes layers that overlap. The release covers 0.004
        // * 22050, about 88 samples, and the last sample is left at roughly a hundredth of its
        // level.
        out[first + i] += static_cast<float>(value * envelope * gain);
    }
    return true;
}

// Karplus-Strong: a noise burst circulating through an averaging delay line.
void renderPluck(double freq,
                 double start,
                 double length,
                 double gain,
                 double damping,
                 CSeededRandom& random,
                 std::vector<float>& out) {
    const size_t first = static_cast<size_t>(start * SampleRate);
    const size_t count = static_cast<size_t>(length * SampleRate);
    // The length of the delay line sets the pitch: 440 Hz gives 22050 / 440 = 50.1, cut to 50
    // cells. At least two are needed so that a cell has a neighbour to be averaged with.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(SampleRate / freq));
    std::vector<double> line(period);
    for (double& value : line)
        value = random.range(-1, 1);
    ensureLength(out, first + count);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t next = (at + 1) % period;
        const double value = line[at];
        // Averaging neighbours wears down high harmonics faster than low ones, as on a real
        // string, while damping shrinks everything on each trip. At 440 Hz there are about 441
        // trips a second, so 0.996 alone leaves some 0.17 of the level after one second.
        line[at] = damping * 0.5 * (line[at] + line[next]);
        at = next;
        // The last 0.02 seconds, 441 samples, fall in a straight line so that a string still
        // ringing does not stop with a click.
        const double release = std::min(1.0, (count - i) / (0.02 * SampleRate));
        out[first + i] += static_cast<float>(value * gain * release);
    }
}

void renderChirps(const SXmlElement& element, CSeededRandom& random, std::vector<float>& out) {
    const int count = static_cast<int>(element.numberOr("Count", 8));
    const double start = element.numberOr("Start", 0), length = element.numberOr("Length", 1);
    const double low = element.numberOr("FreqLow", 2000), high = element.numberOr("FreqHigh", 4000);
    const double gain = decibels(element.numberOr("Gain", -12));
    const double chirpLength = element.numberOr("ChirpLength", 0.08);
    for (int n = 0; n < count; ++n) {
        // Room for three chirp lengths is kept at the end: with Length 1 and ChirpLength 0.08,
        // starts fall between 0 and 0.76 seconds after Start. The max keeps the range from turning
        // negative when Length is short.
        const double at = start + random.range(0, std::max(0.0, length - chirpLength * 3));
        const double base = random.range(low, high);
        const int notes = random.rangeInt(1, 3);
        for (int k = 0; k < notes; ++k) {
            // Notes of one group share its base pitch and begin 1.3 chirp lengths apart, which
            // leaves a gap of 0.3 between them. A third note ends 3.6 chirp lengths in, so it can
            // run past Length; the buffer grows to hold it.
            const size_t first = static_cast<size_t>((at + k * chirpLength * 1.3) * SampleRate);
            const size_t samples = static_cast<size_t>(chirpLength * SampleRate);
            ensureLength(out, first + samples);
            double phase = 0;
            for (size_t i = 0; i < samples; ++i) {
                const double progress = double(i) / samples;
                // The pitch rises by a quarter and returns, so a base of 3000 Hz reaches 3750 in
                // the middle, with a 40 Hz wobble of up to 300 Hz on top.
                const double f =
                    base * (1 + 0.25 * std::sin(Pi * progress)) + 300 * std::sin(2 * Pi * 40 * i / SampleRate);
                phase += f / SampleRate;
                // Half a sine, squared when used, starts each note from silence and brings it back
                // there without a separate attack or release.
                const double envelope = std::sin(Pi * progress);
                out[first + i] += static_cast<float>(std::sin(2 * Pi * phase) * envelope * envelope * gain);
            }
        }
    }
}

// Keeps headroom: loud layers are scaled down, never clipped.
void limitPeak(std::vector<float>& samples) {
    // The largest absolute value decides one factor for the whole buffer, which keeps the balance
    // of the layers. A peak of 1.9 halves everything; a peak of 0.95 or less changes nothing.
    float peak = 0;
    for (float value : samples)
        peak = std::max(peak, std::fabs(value));
    if (peak > PeakLimit)
        for (float& value : samples)
            value *= PeakLimit / peak;
}

// For sounds that play once: cuts or pads to length first, so that the fade falls on the true end
// even when a layer ran past it.
void finish(std::vector<float>& samples, size_t length) {
    samples.resize(length, 0.f);
    // Normally 88 samples, fewer when the sound is shorter. An empty sound gives 0, and the loop
    // with its division is not entered.
    const size_t fade = std::min(samples.size(), static_cast<size_t>(EndFadeSeconds * SampleRate));
    // Counts back from the end: the last sample is multiplied by 0 and earlier ones by steadily
    // more.
    for (size_t i = 0; i < fade; ++i)
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / fade;
    limitPeak(samples);
}

// A looping sound: what was rendered past its length fades into its head,
// so that the sample after the last one is the first one again.
void foldLoop(std::vector<float>& samples, size_t length, size_t crossfade) {
    // Layers may have ended before the tail, so silence fills the buffer up to the last index the
    // blend reads.
    ensureLength(samples, length + crossfade);
    // Without this cap a crossfade longer than the loop would blend into samples beyond the head.
    crossfade = std::min(crossfade, length);
    // At i = 0 the head weighs 0, so the first sample is exactly samples[length], the one that
    // naturally follows the last sample kept. The two weights add up to 1 throughout.
    for (size_t i = 0; i < crossfade; ++i) {
        const float head = static_cast<float>(i) / crossfade;
        samples[i] = samples[i] * head + samples[length + i] * (1.f - head);
    }
    samples.resize(length);
    limitPeak(samples);
}

// "C5", "F#3", "Bb2" as a frequency; 0 when it is no note.
double noteFrequency(const std::string& note) {
    static const std::map<char, int> Semitones = {
        {'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    // Only capital letters A to G count as notes. The result 0 is what callers can test for.
    if (note.size() < 2 || !Semitones.count(note[0]))
        return 0;
    int semitone = Semitones.at(note[0]);
    size_t at = 1;
    if (note[at] == '#') {
        ++semitone;
        ++at;
    } else if (note[at] == 'b') {
        --semitone;
        ++at;
    }
    if (at >= note.size() || !std::isdigit(static_cast<unsigned char>(note[at])))
        return 0;
    const int octave = note[at] - '0';
    // Octave 4 holds A at (4 + 1) * 12 + 9 = 69, which gives 440 Hz. F#3 is 4 * 12 + 6 = 54,
    // fifteen semitones lower, or about 185 Hz.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The defaults stand for keys that the song text leaves out.
struct SSong {
    double Tempo = 100;
    int Steps = 8, Bars = 8;
    double Gain = 0;
    std::map<std::string, std::vector<std::vector<std::string>>> Tracks; // track, bars, cells
};

bool parseSong(const std::string& text, SSong& song, std::string& error) {
    int lineNumber = 0;
    for (const std::string& raw : split(text, "\n")) {
        ++lineNumber;
        std::string line = raw.substr(0, raw.find('#'));
        line = trim(line);
        if (line.empty())
            continue;
        const size_t space = line.find_first_of(" \t");
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : trim(line.substr(space));
        if (key == "tempo")
            song.Tempo = std::atof(value.c_str());
        else if (key == "steps")
            song.Steps = std::atoi(value.c_str());
        else if (key == "bars")
            song.Bars = std::atoi(value.c_str());
        else if (key == "gain")
            song.Gain = std::atof(value.c_str());
        else if (key == "lead" || key == "pad" || key == "bass" || key == "drums") {
            // Bars are appended, so a track may be spread over several lines with the same key, in
            // playing order.
            for (const std::string& bar : split(value, "|"))
                song.Tracks[key].push_back(split(bar, " \t"));
        } else {
            error = "line " + std::to_string(lineNumber) + ": unknown key " + key;
            return false;
        }
    }
    // Tempo and Steps become divisors in renderSong. Text that is no number reads as 0 and is
    // caught here as well.
    if (song.Tempo <= 0 || song.Steps <= 0 || song.Bars <= 0) {
        error = "a song needs a positive tempo, steps and bars";
        return false;
    }
    return true;
}

// How many cells a note at `cell` lasts: itself and the '-' after it.
int heldCells(const std::vector<std::string>& bar, size_t cell) {
    // In a bar of C5 - - E5, the cell at 0 gives 3 and the cell at 3 gives 1. A hold stops at the
    // end of its bar, even if the next one begins with '-'.
    int held = 1;
    while (cell + held < bar.size() && bar[cell + held] == "-")
        ++held;
    return held;
}

void renderPadChord(
    const std::string& chord, double start, double length, CSeededRandom& random, std::vector<float>& out) {
    // Each note of C4+E4+G4 is rendered on its own with its own filter history. A name that is no
    // note is left out and the rest of the chord still sounds.
    for (const std::string& note : split(chord, "+")) {
        const double f = noteFrequency(note);
        if (f <= 0)
            continue;
        const size_t first = static_cast<size_t>(start * SampleRate), count = static_cast<size_t>(length * SampleRate);
        ensureLength(out, first + count);
        CBiquad filter(CBiquad::LowPass, 0.7);
        // Random starting points keep the waves of a chord from all beginning at the same place
        // and adding up to a spike.
        double phaseA = random.unit(), phaseB = random.unit();
        for (size_t i = 0; i < count; ++i) {
            // The two saws sit 0.3 percent below and above the note. At 440 Hz that is 438.68 and
            // 441.32, which beat about 2.6 times a second and make the pad sound wide.
            phaseA += f * 0.997 / SampleRate;
            phaseB += f * 1.003 / SampleRate;
            phaseA -= std::floor(phaseA);
            phaseB -= std::floor(phaseB);
            const double saw = (2 * phaseA - 1) + (2 * phaseB - 1);
            const double t = double(i) / SampleRate, rest = double(count - i) / SampleRate;
            // Rises over 0.25 seconds and falls over the last 0.3. The factors multiply, so a note
            // shorter than their sum never reaches full level but still begins and ends softly.
            const double envelope = std::min(1.0, t / 0.25) * std::min(1.0, rest / 0.3);
            out[first + i] += static_cast<float>(filter.process(saw, 900) * envelope * 0.05);
        }
    }
}

void renderBass(double f, double start, double length, std::vector<float>& out) {
    const size_t first = static_cast<size_t>(start * SampleRate), count = static_cast<size_t>(length * SampleRate);
    ensureLength(out, first + count);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate, rest = double(count - i) / SampleRate;
        // A quick rise and a short release against clicks, with a slow decay between them. A
        // frequency of 0, which noteFrequency gives for a name it cannot read, makes the sine 0
        // and the note silent.
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, rest / 0.03) * std::exp(-t / 1.2);
        // Soft clipping warms the sine.
        out[first + i] += static_cast<float>(std::tanh(1.8 * std::sin(2 * Pi * f * t)) * envelope * 0.22);
    }
}

void renderDrum(char kind, double start, CSeededRandom& random, std::vector<float>& out) {
    // A kind other than k or s is played as the short hat. The lengths span several decay times of
    // the sounds below, so little is left when they are cut: the kick has fallen to about 0.04 by
    // then.
    const double length = kind == 'k' ? 0.25 : kind == 's' ? 0.18 : 0.05;
    const size_t first = static_cast<size_t>(start * SampleRate), count = static_cast<size_t>(length * SampleRate);
    ensureLength(out, first + count);
    CBiquad high(CBiquad::HighPass, 0.7);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        double value;
        if (kind == 'k') {
            // The pitch drops from 120 towards 50 Hz within a few hundredths of a second, which
            // makes the thump. Summing the phase keeps the drop smooth.
            phase += (50 + 70 * std::exp(-t / 0.03)) / SampleRate;
            value = std::sin(2 * Pi * phase) * std::exp(-t / 0.08) * 0.45;
        } else if (kind == 's') {
            // Snare and hat are the same filtered noise; the hat's higher cutoff and faster decay
            // make it thin and short.
            value = high.process(random.range(-1, 1), 1800) * std::exp(-t / 0.05) * 0.18;
        } else {
            value = high.process(random.range(-1, 1), 7000) * std::exp(-t / 0.012) * 0.08;
        }
        out[first + i] += static_cast<float>(value);
    }
}

} // namespace

bool renderSfx(const SXmlElement& sfx, const std::string& seedName, std::vector<float>& samples, std::string& error) {
    // One generator serves the layers in order. Adding, removing or moving a layer that draws from
    // it changes the sound of the layers after it.
    CSeededRandom random(seedName);
    samples.clear();
    const double length = sfx.numberOr("Length", 0);
    if (length <= 0) {
        error = "an Sfx needs a positive Length";
        return false;
    }
    for (const SXmlElement& layer : sfx.Children) {
        if (layer.Name == "Tone") {
            if (!renderTone(layer, random, samples, error))
                return false;
        } else if (layer.Name == "Pluck") {
            renderPluck(layer.numberOr("Freq", 440),
                        layer.numberOr("Start", 0),
                        layer.numberOr("Length", 0.3),
                        decibels(layer.numberOr("Gain", 0)),
                        layer.numberOr("Decay", 0.996),
                        random,
                        samples);
        } else if (layer.Name == "Chirps") {
            renderChirps(layer, random, samples);
        } else {
            error = "line " + std::to_string(layer.Line) + ": unknown layer " + layer.Name;
            return false;
        }
    }
    // Layers may have made the buffer longer or shorter than this; both branches below end with
    // exactly this many samples.
    const size_t count = static_cast<size_t>(length * SampleRate);
    if (sfx.attributeOr("Loop", "") == "true")
        foldLoop(samples, count, static_cast<size_t>(sfx.numberOr("Crossfade", 1.0) * SampleRate));
    else
        finish(samples, count);
    // Applied after the peak limit, so it sets the final level: -6 brings a peak of 0.95 to about
    // 0.48.
    const double gain = decibels(sfx.numberOr("Gain", 0));
    for (float& value : samples)
        value = static_cast<float>(value * gain);
    return true;
}

bool renderSong(const std::string& text, const std::string& seedName, std::vector<float>& samples, std::string& error) {
    SSong song;
    if (!parseSong(text, song, error))
        return false;
    CSeededRandom random(seedName);
    // A bar is four beats, whatever Steps is. At tempo 120 a bar lasts 2 seconds, and 8 steps make
    // cells of 0.25 seconds.
    const double barSeconds = 4 * 60.0 / song.Tempo;
    const double stepSeconds = barSeconds / song.Steps;
    const size_t songSamples = static_cast<size_t>(song.Bars * barSeconds * SampleRate);
    // Two bars of room follow the song: one for the extra bar played below, one for notes still
    // ringing after it. The helpers lengthen the buffer if that is not enough.
    samples.assign(songSamples + static_cast<size_t>(2 * barSeconds * SampleRate), 0.f);
    // One bar more than the song: its tail is folded into the head below, so
    // that the loop joins without a seam.
    for (int bar = 0; bar <= song.Bars; ++bar) {
        const double barStart = bar * barSeconds;
        // The map goes through its tracks in alphabetical order, not that of the text, so
        // reordering the track lines leaves the random draws as they were.
        for (const auto& track : song.Tracks) {
            // Short tracks repeat: with four bars, bar 5 plays the second again. A track enters
            // the map only together with a bar, so the size is never 0.
            const std::vector<std::string>& cells = track.second[bar % track.second.size()];
            for (size_t cell = 0; cell < cells.size(); ++cell) {
                const std::string& value = cells[cell];
                if (value == "-" || value == ".")
                    continue;
                const double start = barStart + cell * stepSeconds;
                // Held time covers the '-' cells after the note. Lead and pad get some extra
                // seconds on top, so they ring into the next note.
                const double held = heldCells(cells, cell) * stepSeconds;
                if (track.first == "lead")
                    renderPluck(noteFrequency(value), start, held + 0.4, 0.35, 0.996, random, samples);
                else if (track.first == "pad")
                    renderPadChord(value, start, held + 0.2, random, samples);
                else if (track.first == "bass")
                    renderBass(noteFrequency(value), start, held, samples);
                else
                    for (char kind : value)
                        renderDrum(kind, start, random, samples);
            }
        }
    }
    // The part past the end is added to the start, not crossfaded. The buffer may be cut only
    // afterwards, since this loop still reads what the cut removes.
    for (size_t i = songSamples; i < samples.size(); ++i)
        samples[i - songSamples] += samples[i];
    samples.resize(songSamples);
    float peak = 0;
    for (float value : samples)
        peak = std::max(peak, std::fabs(value));
    // Unlike limitPeak this also raises quiet songs: with Gain 0 the peak lands on 0.9, with -6 on
    // about 0.45. A silent song keeps the factor 1, which avoids dividing by 0.
    const float scale = peak > 0 ? static_cast<float>(decibels(song.Gain) * 0.9 / peak) : 1.f;
    for (float& value : samples)
        value *= scale;
    return true;
}

std::string encodeWav(const std::vector<float>& samples) {
    std::string bytes;
    // WAV numbers are little-endian; writing them byte by byte makes the result independent of the
    // machine.
    auto put32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint16_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    // This size leaves out the first 8 bytes of the file. One second of sound has 44100 data
    // bytes, so the field says 44136 and the file is 44144 bytes long.
    put32(36 + dataSize);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(SampleRate);
    put32(SampleRate * 2);
    put16(2);
    put16(16);
    bytes += "data";
    put32(dataSize);
    // Clamping comes before the conversion because a louder sample would not fit 16 bits and would
    // wrap to the other sign. 1 becomes 32767 and -1 becomes -32767.
    for (float value : samples)
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::max(-1.f, std::min(1.f, value)) * 32767))));
    return bytes;
}

// Replaces whatever bytes held. It returns false only when libvorbis rejects the settings, and
// bytes is then empty.
bool encodeVorbis(const std::vector<float>& samples, float quality, const std::string& seedName, std::string& bytes) {
    bytes.clear();
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, SampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The mask drops the top bit, so the serial is never negative as an int.
    ogg_stream_init(&stream, static_cast<int>(hashName(seedName) & 0x7FFFFFFF));
    auto writePage = [&](const ogg_page& page) {
        bytes.append(reinterpret_cast<const char*>(page.header), page.header_len);
        bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    // A decoder needs these three packets before any sound, so they enter the stream first.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the headers out even though their page is not full, so that the audio begins
    // on a page of its own, as Ogg Vorbis requires.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    size_t at = 0;
    bool ended = false;
    while (!ended) {
        // at never passes the size, so the subtraction cannot wrap. The count is 0 once all
        // samples are handed over, and at once for an empty sound.
        const size_t count = std::min<size_t>(VorbisBlock, samples.size() - at);
        if (count == 0) {
            // Writing 0 samples tells libvorbis that the input is over; it then releases what it
            // still holds and marks the last packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::memcpy(buffer[0], samples.data() + at, count * sizeof(float));
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // Everything ready is drawn off before more input goes in: blocks become packets, and
        // packets become pages whenever one is full.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark, and writes out packets still waiting
        // for their page to fill.
        if (count == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page))
                writePage(page);
            ended = true;
        }
    }
    // The states are cleared in reverse order of setup; info goes last because dsp was initialised
    // with it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace assetgen
} // namespace qen
