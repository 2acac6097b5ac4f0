#pragma once

// The spoken voices of the tutorial texts: a babble of made-up syllables in
// the speaker's pitch, long enough to read the text by.

#include <string>
#include <vector>

namespace qen {
namespace assetgen {

// The speakers' pitches in Hz: the hero and the two helpers.
constexpr double HeroPitch = 260.0;
constexpr double SorrelPitch = 200.0;
constexpr double CobblePitch = 110.0;

// At least three seconds, one more for every fourteen characters.
double voiceSeconds(size_t characters);

// Mono samples at the synthesiser's rate: syllables of 90 to 160 ms, each a
// glottal pulse train through two vowel formants after a short consonant
// burst. The same name gives the same samples.
std::vector<float> renderBabble(const std::string& seedName, double pitchHz, double seconds);

// The pitch of the speaker a hint names (its character states), the hero's
// when it names neither helper.
double speakerPitch(const std::string& characterStates);

} // namespace assetgen
} // namespace qen
