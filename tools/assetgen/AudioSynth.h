#pragma once

// The sound synthesiser: effects described by content/sfx/*.sfx.xml and
// music in the pattern text of content/music/*.song, rendered to mono float
// samples at 22050 Hz. Every random choice comes from a generator seeded with
// the output file's name.
//
// An effect is <Sfx Length="s"> holding layers, all times in seconds; with
// Loop="true" its layers run Crossfade seconds (default 1) past the length,
// and that tail fades into the head, so the loop has no seam.
//   <Tone Wave="sine|square|saw|triangle|noise|pink" Freq FreqEnd Start Length
//         Gain(dB) Attack Decay(exponential time constant; 0 holds)
//         Tremolo(Hz) FM(Hz) FMDepth(Hz) Filter="lowpass|highpass|bandpass"
//         Cutoff CutoffEnd Q LfoRate LfoDepth(cutoff Hz)/>
//   <Pluck Freq Start Length Gain Decay/>      (plucked string)
//   <Chirps Count Start Length FreqLow FreqHigh Gain ChirpLength/> (birdsong)
//
// A song is lines of "key value": tempo (bpm), steps (per bar), bars, gain,
// and the tracks lead, pad, bass and drums. A track is bars separated by '|',
// repeated to the song's length; a bar holds `steps` cells: a note such as
// C5 or F#3, '-' to hold, '.' for rest; pad cells are chords (C4+E4+G4);
// drum cells are k (kick), s (snare), h (hat) or '.'.

#include "tools/assetgen/XmlDom.h"

#include <string>
#include <vector>

namespace qen {
namespace assetgen {

constexpr int SampleRate = 22050;

// False (with `error`) on a layer it cannot read.
bool renderSfx(const SXmlElement& sfx, const std::string& seedName, std::vector<float>& samples, std::string& error);
bool renderSong(const std::string& text, const std::string& seedName, std::vector<float>& samples, std::string& error);

// 16-bit PCM mono WAV.
std::string encodeWav(const std::vector<float>& samples);
// Ogg Vorbis mono at the quality (0 to 1); the stream serial comes from the
// name, so the bytes are the same on every run.
bool encodeVorbis(const std::vector<float>& samples, float quality, const std::string& seedName, std::string& bytes);

} // namespace assetgen
} // namespace qen
