#pragma once

// A clip's story: content/video/<Name>.story.xml, read into shots of layers
// that are drawn frame by frame with the art rasteriser.
//
//   <Story Output="video/Intro.ogv" Sound="video/Intro.ogg" Size="320x240"
//          Fps="25" Length="12">
//     <Shot Length="4"> layers, drawn in order </Shot>   (shots follow on)
//     <Sfx Length="12"> the soundtrack, as in content/sfx </Sfx>
//   </Story>
//
// Times inside a shot are seconds from its start. Layers:
//   Picture Frame X Y [Scale] [Alpha]   an art frame; each of X, Y, Scale
//           and Alpha may have an end value (X2, ...) reached from From to
//           To (default the whole shot), eased when Ease="true"; Bob and
//           BobRate rock it up and down (pixels, cycles a second); it is
//           drawn only from Show (default the start) until Hide
//   Rain Count Colour [Speed] [Length] [Slant] [Width]   falling streaks
//   Flash At Length Colour                 a full-picture flash fading out
//   Blades CX CY Radius Width Count Speed Fill [Outline]  turning sails
//   Fade In Out [Colour]                   from and to a colour at the edges
// Colours are the art files' (palette names or hex). Every random choice is
// seeded from the clip's output name and the shot's number.

#include "tools/assetgen/ImageFiles.h"
#include "tools/assetgen/XmlDom.h"

#include <string>
#include <vector>

namespace qen {
namespace assetgen {

class CArtLibrary;

struct SStoryShot {
    float Start = 0;
    float Length = 0;
    std::vector<SXmlElement> Layers;
};

struct SStory {
    std::string Output;
    std::string Sound;
    int Width = 320;
    int Height = 240;
    int FramesPerSecond = 25;
    float Length = 0;
    std::vector<SStoryShot> Shots;
    bool HasSoundtrack = false;
    SXmlElement Soundtrack;

    // Length x frames per second, rounded.
    int frameCount() const;
};

// Reads and checks a story: its sizes, that the shots fill its length, that
// every layer is known and, with an art library, that every frame and colour
// exists. False (with `error`, naming the line) otherwise.
bool parseStory(const std::string& text, const CArtLibrary* art, SStory& story, std::string& error);

// The soundtracks the stories of `folder` name (their Sound attributes,
// relative to sounds/), read without drawing anything: the sound pack may
// name them as cues.
std::vector<std::string> listStorySounds(const std::string& folder);

// Draws frame `index` into `image` (resized to the story's picture), opaque.
// False when a layer cannot be drawn.
bool renderStoryFrame(const SStory& story, const CArtLibrary& art, int index, SImage& image);

// The story's clip: its frames drawn `drawThreads` at a time (1 draws each
// on the encoder's thread; the bytes are the same either way) and encoded
// as Theora. False (with `error`) when a frame cannot be drawn or encoded.
bool encodeStoryClip(
    const SStory& story, const CArtLibrary& art, unsigned drawThreads, std::string& bytes, std::string& error);

} // namespace assetgen
} // namespace qen
