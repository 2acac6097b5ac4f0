/*
 * Turns a story's XML text into checked shots and layers, then draws those as numbered frames and
 * encodes them as a Theora clip. parseStory reads the root attributes and hands the children to
 * readShots, which lays the shots end to end and passes each layer through checkLayer.
 * encodeStoryClip then lets the encoder pull frames through CFrameBatches, which calls
 * renderStoryFrame ahead of need; that picks the shot for the frame's time and runs one draw
 * function a layer. The draw functions repeat few of the checks, so a story should be parsed with
 * the same art library it is later drawn with. Frames share no drawing state, which is what lets
 * several threads draw them in any order.
 */
#include "tools/assetgen/VideoStory.h"

#include "tools/assetgen/AgCommon.h"
#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/Raster.h"
#include "tools/assetgen/TheoraEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <set>
#include <thread>

namespace qen {
namespace assetgen {

namespace {

constexpr float Pi = 3.14159265f;
// Far beyond any clip the game shows; keeps a typing slip from rendering for
// minutes.
constexpr float MaxStoryLength = 120.f;
// Bounds the picture's width and height, and also a rain streak's Length and a blade's Radius.
constexpr int MaxPictureSide = 1024;
constexpr int MaxStreaks = 4000;
constexpr int MaxBlades = 32;
// libtheora's quality on its 0 to 63 scale.
constexpr int ClipQuality = 40;

// Must match the branches of renderStoryFrame: a name listed here without a branch there would
// pass parsing and then fail on the first frame that draws it.
const std::set<std::string> LayerNames = {"Picture", "Rain", "Flash", "Blades", "Fade"};

float number(const SXmlElement& element, const char* name, float fallback) {
    return static_cast<float>(element.numberOr(name, fallback));
}

std::string at(const SXmlElement& element) { return "line " + std::to_string(element.Line) + ": "; }

// The extra %c catches trailing text: "320x240" fills two fields and passes, "320x240p" fills
// three and "320" just one, so both are refused. Signs and zero still get through here; parseStory
// checks the range.
bool parseSize(const std::string& text, int& width, int& height) {
    char tail = 0;
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) == 2;
}

// A missing colour is an error only when it is required. Without an art library a name that is
// present passes unchecked, since there is nothing to look it up in.
bool checkColour(
    const SXmlElement& layer, const char* name, bool required, const CArtLibrary* art, std::string& error) {
    const std::string* text = layer.attribute(name);
    SColour colour;
    if (!text) {
        if (required)
            error = at(layer) + layer.Name + " needs a " + name;
        return !required;
    }
    if (!art || art->colour(*text, colour))
        return true;
    error = at(layer) + "no colour " + *text;
    return false;
}

// A count or size that would take the drawing far beyond a clip's needs, or
// make no sense, is refused before anything is drawn.
bool checkRange(const SXmlElement& layer, const char* name, float fallback, float low, float high, std::string& error) {
    // A missing attribute is checked through its fallback, so the fallbacks given in checkLayer
    // should stay equal to those in the draw functions. A NaN fails both comparisons and is
    // refused.
    const float value = number(layer, name, fallback);
    if (value >= low && value <= high)
        return true;
    error = at(layer) + layer.Name + " " + name + " must be " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}

bool checkLayer(const SXmlElement& layer, const CArtLibrary* art, std::string& error) {
    if (!LayerNames.count(layer.Name)) {
        error = at(layer) + "no layer kind " + layer.Name;
        return false;
    }
    if (layer.Name == "Picture") {
        // drawPicture dereferences the frame it looks up without testing it, so this check is what
        // guarantees the frame exists. A missing Frame is looked up as an empty name.
        const std::string frame = layer.attributeOr("Frame", "");
        if (art && !art->frame(frame)) {
            error = at(layer) + "no art frame " + frame;
            return false;
        }
        return true;
    }
    if (layer.Name == "Rain")
        return checkRange(layer, "Count", 60, 0, MaxStreaks, error) &&
               checkRange(layer, "Length", 12, 1, MaxPictureSide, error) &&
               checkRange(layer, "Width", 1, 0.1f, 16, error) && checkColour(layer, "Colour", true, art, error);
    if (layer.Name == "Flash")
        return checkRange(layer, "Length", 0.3f, 0.01f, MaxStoryLength, error) &&
               checkColour(layer, "Colour", true, art, error);
    if (layer.Name == "Blades")
        return checkRange(layer, "Count", 4, 1, MaxBlades, error) &&
               checkRange(layer, "Radius", 20, 1, MaxPictureSide, error) &&
               checkColour(layer, "Fill", true, art, error) && checkColour(layer, "Outline", false, art, error);
    // Only Fade is left here. Its Colour is optional because drawFade falls back to "ink".
    return checkColour(layer, "Colour", false, art, error);
}

// Shots carry no start time of their own: each starts where the one before it ends, so lengths of
// 4 and 8 give starts of 0 and 4. Sfx may stand anywhere among them and takes no time; if there
// are several, the last one is kept.
bool readShots(const SXmlElement& root, const CArtLibrary* art, SStory& story, std::string& error) {
    float start = 0;
    for (const SXmlElement& element : root.Children) {
        if (element.Name == "Sfx") {
            story.HasSoundtrack = true;
            story.Soundtrack = element;
            continue;
        }
        if (element.Name != "Shot") {
            error = at(element) + "a story holds Shot and Sfx, not " + element.Name;
            return false;
        }
        SStoryShot shot;
        shot.Start = start;
        shot.Length = number(element, "Length", 0);
        // Written as a negation so that NaN is refused along with zero and negative lengths.
        if (!(shot.Length > 0)) {
            error = at(element) + "a Shot needs a Length above 0";
            return false;
        }
        for (const SXmlElement& layer : element.Children)
            if (!checkLayer(layer, art, error))
                return false;
        shot.Layers = element.Children;
        start += shot.Length;
        story.Shots.push_back(shot);
    }
    // The tolerance of a millisecond absorbs the rounding of summed floats: ten shots of 0.1 s
    // need not add up to exactly 1.
    if (story.Shots.empty() || std::fabs(start - story.Length) > 1e-3f) {
        error = "the shots last " + std::to_string(start) + " s, the story " + std::to_string(story.Length) + " s";
        return false;
    }
    return true;
}

// --- Drawing ------------------------------------------------------------------------------

// Where a value is at `time`: its start value before From, its end value
// after To, in between along a straight line or an eased curve.
float tweened(const SXmlElement& layer, const char* name, float fallback, float time, float shotLength) {
    const float from = number(layer, name, fallback);
    const float to = number(layer, (std::string(name) + "2").c_str(), from);
    const float begin = number(layer, "From", 0), end = number(layer, "To", shotLength);
    // When To is not after From there is no span to divide by, and the end value holds for the
    // whole shot, even before From.
    float t = end > begin ? (time - begin) / (end - begin) : 1.f;
    t = std::min(1.f, std::max(0.f, t));
    if (layer.attributeOr("Ease", "false") == "true")
        t = t * t * (3.f - 2.f * t);
    return from + (to - from) * t;
}

// The fallback covers a missing attribute, not an unknown name; named colours are expected to have
// passed checkColour with this art library.
SColour colourOf(const CArtLibrary& art, const SXmlElement& layer, const char* name, const char* fallback) {
    SColour colour;
    art.colour(layer.attributeOr(name, fallback), colour);
    return colour;
}

void drawPicture(CCanvas& canvas, const CArtLibrary& art, const SXmlElement& layer, float time, float length) {
    // Show is inclusive and Hide exclusive, so two pictures can swap at the same time without
    // overlapping. The default Hide lies past the shot's end, which keeps the picture up to the
    // last frame.
    if (time < number(layer, "Show", 0) || time >= number(layer, "Hide", length + 1))
        return;
    float y = tweened(layer, "Y", 0, time, length);
    const float bob = number(layer, "Bob", 0);
    // The swing starts at zero with the shot and is added to the tweened Y. Bob=4 at the default
    // rate of 0.5 takes 2 s a cycle and reaches +4 pixels after half a second.
    if (bob != 0)
        y += bob * std::sin(2 * Pi * number(layer, "BobRate", 0.5f) * time);
    const float alpha = std::min(1.f, std::max(0.f, tweened(layer, "Alpha", 1, time, length)));
    if (alpha > 0)
        canvas.drawCanvas(*art.frame(layer.attributeOr("Frame", "")),
                          tweened(layer, "X", 0, time, length),
                          y,
                          tweened(layer, "Scale", 1, time, length),
                          alpha);
}

// One streak as a coverage mask: each row is covered `width` pixels wide,
// starting `slant` pixels further right a row, its ends shared between the
// two pixels they fall in. Far cheaper than a polygon a streak.
std::vector<float> streakMask(float offsetX, float slant, float width, int rows, int& maskWidth) {
    // Sized for the furthest right edge, with spare columns for rounding: offset 0.25, slant 0.2,
    // 12 rows and width 1 give ceil(3.65) + 2 = 6. The width goes back to the caller because the
    // mask is a flat array stored row by row.
    maskWidth = static_cast<int>(std::ceil(offsetX + slant * rows + width)) + 2;
    std::vector<float> mask(size_t(maskWidth) * rows, 0.f);
    for (int row = 0; row < rows; ++row) {
        const float left = offsetX + slant * row, right = left + width;
        for (int x = static_cast<int>(left); x <= static_cast<int>(right) && x < maskWidth; ++x) {
            // The overlap of the streak with pixel x, which spans x to x + 1. A streak from 0.3 to
            // 1.3 gives pixel 0 a cover of 0.7 and pixel 1 a cover of 0.3, so a row's covers add
            // up to the width. An edge on a whole pixel gives zero and is skipped.
            const float cover = std::min(right, x + 1.f) - std::max(left, float(x));
            if (cover > 0)
                mask[size_t(row) * maskWidth + x] = cover;
        }
    }
    return mask;
}

// Streaks placed once from the seed and moved down with time, wrapping.
void drawRain(CCanvas& canvas, const CArtLibrary& art, const SXmlElement& layer, float time, CSeededRandom& random) {
    const int count = static_cast<int>(number(layer, "Count", 60));
    const float speed = number(layer, "Speed", 400);
    const int rows = std::max(1, static_cast<int>(number(layer, "Length", 12)));
    const float slant = number(layer, "Slant", 0.2f), width = number(layer, "Width", 1);
    const SColour colour = colourOf(art, layer, "Colour", "white");
    // The wrap distance includes the streak's own height, so it enters from above the picture and
    // leaves fully below it. At height 240 with 12 rows the span is 252 and y runs from -12 to
    // just under 240, for a Speed of zero or more.
    const float span = static_cast<float>(canvas.height() + rows);
    for (int i = 0; i < count; ++i) {
        const float x0 = static_cast<float>(random.range(-40, canvas.width()));
        const float y0 = static_cast<float>(random.range(0, span));
        const float fall = static_cast<float>(random.range(0.8, 1.2)) * speed * time;
        const float y = std::fmod(y0 + fall, span) - rows;
        // Tying x to the distance fallen moves the streak along its own slant; when y wraps, x
        // goes back with it.
        const float x = x0 + slant * (y - y0);
        // The whole part places the mask and the fraction goes into its coverage, so sideways
        // motion is smooth. Rounding down rather than towards zero keeps the fraction positive: x
        // = -3.25 gives left -4 and offset 0.75.
        const float left = std::floor(x);
        int maskWidth = 0;
        const std::vector<float> mask = streakMask(x - left, slant, width, rows, maskWidth);
        canvas.blendMask(mask, maskWidth, rows, static_cast<int>(left), static_cast<int>(std::floor(y)), colour);
    }
}

void drawFlash(CCanvas& canvas, const CArtLibrary& art, const SXmlElement& layer, float time) {
    const float begin = number(layer, "At", 0), length = number(layer, "Length", 0.3f);
    if (time < begin || time >= begin + length || length <= 0)
        return;
    canvas.cover(colourOf(art, layer, "Colour", "white").withAlpha(1.f - (time - begin) / length));
}

// Speed is in degrees a second and the blades are spread evenly over the circle: four stand 90
// degrees apart. The angle comes straight from the time, so no turn is carried from frame to
// frame.
void drawBlades(CCanvas& canvas, const CArtLibrary& art, const SXmlElement& layer, float time) {
    const float cx = number(layer, "CX", 0), cy = number(layer, "CY", 0);
    const float radius = number(layer, "Radius", 20), half = number(layer, "Width", 6) / 2;
    const int count = std::max(1, static_cast<int>(number(layer, "Count", 4)));
    const float turn = number(layer, "Speed", 90) * time;
    const SPaint fill = SPaint::solid(colourOf(art, layer, "Fill", "wood"));
    const bool outlined = layer.attribute("Outline") != nullptr;
    const SPaint outline = SPaint::solid(colourOf(art, layer, "Outline", "ink"));
    for (int i = 0; i < count; ++i) {
        const float angle = (turn + 360.f * i / count) * Pi / 180.f;
        const float dx = std::cos(angle), dy = std::sin(angle);
        // Half the blade's width, at right angles to its direction. The polygon uses 0.3 of it at
        // the hub and all of it at the tip, so Width 6 gives a blade 1.8 pixels wide at the centre
        // and 6 at the end.
        const float nx = -dy * half, ny = dx * half;
        const auto blade = makePolygon({cx + nx * 0.3f,
                                        cy + ny * 0.3f,
                                        cx + dx * radius + nx,
                                        cy + dy * radius + ny,
                                        cx + dx * radius - nx,
                                        cy + dy * radius - ny,
                                        cx - nx * 0.3f,
                                        cy - ny * 0.3f});
        canvas.fill(*blade, fill);
        if (outlined)
            canvas.stroke(*blade, outline, 1.5f);
    }
}

// Where the two fades overlap, the stronger cover wins instead of both adding up. In a shot of 4
// s, In=1 gives 0.75 at 0.25 s, and Out=2 gives 0.75 at 3.5 s. An In or Out of zero is skipped,
// which also avoids dividing by it.
void drawFade(CCanvas& canvas, const CArtLibrary& art, const SXmlElement& layer, float time, float length) {
    const float fadeIn = number(layer, "In", 0), fadeOut = number(layer, "Out", 0);
    float cover = 0;
    if (fadeIn > 0 && time < fadeIn)
        cover = 1.f - time / fadeIn;
    if (fadeOut > 0 && time > length - fadeOut)
        cover = std::max(cover, (time - (length - fadeOut)) / fadeOut);
    if (cover > 0)
        canvas.cover(colourOf(art, layer, "Colour", "ink").withAlpha(std::min(1.f, cover)));
}

// Draws a clip's frames a batch at a time on a few threads while the
// encoder, which needs them in order, takes them one by one; with more than
// one thread, the next batch is drawn while the encoder works through the
// current one. Each frame depends on its index alone, so the threads change
// nothing in the bytes.
class CFrameBatches {
public:
    // Keeps references, so the story and the art library must outlive this object. A thread count
    // of 0 is taken as 1.
    CFrameBatches(const SStory& story, const CArtLibrary& art, unsigned threads)
        : Story(story), Art(art), Threads(std::max(1u, threads)) {}
    // A background batch writes into Next through this object, so it has to finish before the
    // members go away, also when the encoder stops early.
    ~CFrameBatches() { waitForNext(); }
    CFrameBatches(const CFrameBatches&) = delete;
    CFrameBatches& operator=(const CFrameBatches&) = delete;

    // Meant for indices that rise one by one. Taking frame 0 draws frames 0 to 15 on the spot and
    // starts 16 to 31 in the background; taking frame 16 waits for those, swaps them in and starts
    // 32 to 47. The frame is swapped out of its slot, so each can be taken once.
    bool take(int index, SImage& image) {
        if (!Current.holds(index)) {
            // Has to come before Next is looked at or swapped, because until then the background
            // task may still be writing it.
            waitForNext();
            if (Next.holds(index))
                std::swap(Current, Next);
            else
                drawBatch(Current, index);
            startNext(Current.First + static_cast<int>(Current.Frames.size()));
        }
        const size_t slot = static_cast<size_t>(index - Current.First);
        // A frame outside the story is never drawn.
        if (index < 0 || !Current.holds(index) || !Current.Drawn[slot])
            return false;
        std::swap(image, Current.Frames[slot]);
        return true;
    }

private:
    // Up to two batches are held at once, so this number sets the memory used as well as how far
    // drawing runs ahead.
    static constexpr int BatchFrames = 16;

    struct SBatch {
        int First = 0;
        std::vector<SImage> Frames;
        // A char for each frame and not vector<bool>, whose packed bits would make threads that
        // write neighbouring entries race.
        std::vector<char> Drawn;

        bool holds(int index) const { return index >= First && index < First + static_cast<int>(Frames.size()); }
    };

    // From here until waitForNext returns, Next belongs to the background task. With one thread,
    // or past the last frame, nothing is started and take draws its batches directly.
    void startNext(int first) {
        if (Threads > 1 && first < Story.frameCount())
            Drawing = std::async(std::launch::async, [this, first] { drawBatch(Next, first); });
    }

    void waitForNext() {
        // The future is empty before the first start and again after each get, and get may not be
        // called on an empty one. It also passes on an exception thrown while drawing.
        if (Drawing.valid())
            Drawing.get();
    }

    // Both arrays get their full size before a thread starts, so the workers write to separate
    // elements and need no lock. Past the story's end the count is 0 and the batch holds nothing.
    void drawBatch(SBatch& batch, int first) const {
        batch.First = first;
        const int count = std::max(0, std::min(BatchFrames, Story.frameCount() - first));
        batch.Frames.assign(static_cast<size_t>(count), SImage());
        batch.Drawn.assign(batch.Frames.size(), 0);
        // Worker n draws every Threads-th frame from n on: with 4 threads, worker 1 takes 1, 5, 9
        // and 13. A worker that starts at or beyond the count draws nothing. It captures locals by
        // reference, so the threads must be joined before drawBatch returns.
        const auto drawEvery = [&](int from, int step) {
            for (int i = from; i < count; i += step)
                batch.Drawn[size_t(i)] = renderStoryFrame(Story, Art, first + i, batch.Frames[size_t(i)]);
        };
        if (Threads == 1) {
            drawEvery(0, 1);
            return;
        }
        std::vector<std::thread> workers;
        for (unsigned worker = 0; worker < Threads; ++worker)
            workers.emplace_back(drawEvery, static_cast<int>(worker), static_cast<int>(Threads));
        for (std::thread& worker : workers)
            worker.join();
    }

    const SStory& Story;
    const CArtLibrary& Art;
    unsigned Threads;
    SBatch Current;
    SBatch Next;
    std::future<void> Drawing;
};

} // namespace

// Halves round up: 12 s at 25 frames a second is 300 frames, 0.5 s is 12.5 and becomes 13.
int SStory::frameCount() const { return static_cast<int>(std::lround(Length * FramesPerSecond)); }

bool parseStory(const std::string& text, const CArtLibrary* art, SStory& story, std::string& error) {
    // Clears what an earlier parse left, since readShots appends to Shots. After a failure the
    // story may be partly filled and should not be used.
    story = SStory();
    SXmlDocument document;
    if (!parseXml(text, document, error))
        return false;
    const SXmlElement& root = document.Root;
    if (root.Name != "Story") {
        error = "the root element is " + root.Name + ", not Story";
        return false;
    }
    story.Output = root.attributeOr("Output", "");
    story.Sound = root.attributeOr("Sound", "");
    // Read as a number first: a wild value is refused below, never cast.
    const double framesPerSecond = root.numberOr("Fps", 25);
    // Anything outside 1 to 60, NaN included, becomes 0 and is refused with the Length below.
    // Fractions are cut off, so 24.9 gives 24.
    story.FramesPerSecond = framesPerSecond >= 1 && framesPerSecond <= 60 ? static_cast<int>(framesPerSecond) : 0;
    story.Length = number(root, "Length", 0);
    if (story.Output.empty() || !endsWith(story.Output, ".ogv")) {
        error = "a story needs an Output ending in .ogv";
        return false;
    }
    if (!parseSize(root.attributeOr("Size", "320x240"), story.Width, story.Height) || story.Width <= 0 ||
        story.Height <= 0 || story.Width > MaxPictureSide || story.Height > MaxPictureSide) {
        error = "the Size must be WxH of at most " + std::to_string(MaxPictureSide);
        return false;
    }
    if (story.FramesPerSecond < 1 || story.FramesPerSecond > 60 || !(story.Length > 0) ||
        story.Length > MaxStoryLength) {
        error = "Fps must be 1 to 60 and Length above 0 and at most " + std::to_string(int(MaxStoryLength)) + " s";
        return false;
    }
    // Runs after the checks on Length, because the shots are measured against it.
    if (!readShots(root, art, story, error))
        return false;
    // True when exactly one of the two is present: a soundtrack with no file to go to, or a file
    // name with no soundtrack.
    if (story.HasSoundtrack != !story.Sound.empty()) {
        error = "a Sound file and an Sfx soundtrack go together";
        return false;
    }
    return true;
}

// Reads just the XML and its root attribute, not the full story checks, so a story with faulty
// shots still contributes its sound. Files that cannot be read or parsed are passed over without
// an error.
std::vector<std::string> listStorySounds(const std::string& folder) {
    std::vector<std::string> sounds;
    for (const std::string& path : listFiles(folder, ".story.xml")) {
        std::string text, error;
        SXmlDocument document;
        if (readFile(path, text) && parseXml(text, document, error) && document.Root.attribute("Sound"))
            sounds.push_back(document.Root.attributeOr("Sound", ""));
    }
    return sounds;
}

bool renderStoryFrame(const SStory& story, const CArtLibrary& art, int index, SImage& image) {
    const float time = static_cast<float>(index) / story.FramesPerSecond;
    size_t shotIndex = 0;
    // Finds the last shot that has started. With a second shot at 4 s and 25 frames a second,
    // frame 99 (3.96 s) is in the first and frame 100 in the second. A time past the end stays in
    // the last shot.
    while (shotIndex + 1 < story.Shots.size() && time >= story.Shots[shotIndex + 1].Start)
        ++shotIndex;
    if (story.Shots.empty())
        return false;
    const SStoryShot& shot = story.Shots[shotIndex];
    const float local = time - shot.Start;
    CCanvas canvas(story.Width, story.Height);
    // One generator a shot, drawn from again each frame, so that the rain's
    // streaks keep their places from frame to frame.
    CSeededRandom random(story.Output + "#" + std::to_string(shotIndex));
    // Layers are drawn in file order, later ones on top. Rain layers of one shot share the
    // generator, so changing the Count of one moves the streaks of those after it.
    for (const SXmlElement& layer : shot.Layers) {
        if (layer.Name == "Picture")
            drawPicture(canvas, art, layer, local, shot.Length);
        else if (layer.Name == "Rain")
            drawRain(canvas, art, layer, local, random);
        else if (layer.Name == "Flash")
            drawFlash(canvas, art, layer, local);
        else if (layer.Name == "Blades")
            drawBlades(canvas, art, layer, local);
        else if (layer.Name == "Fade")
            drawFade(canvas, art, layer, local, shot.Length);
        else
            return false;
    }
    // What the layers leave uncovered is black.
    canvas.toOpaqueImage(image);
    return true;
}

// The batches live until the encoder returns, and their destructor then waits for a batch still
// being drawn. A frame that cannot be drawn reaches the encoder as false from take.
bool encodeStoryClip(
    const SStory& story, const CArtLibrary& art, unsigned drawThreads, std::string& bytes, std::string& error) {
    STheoraSettings settings;
    settings.Width = story.Width;
    settings.Height = story.Height;
    settings.FramesPerSecond = story.FramesPerSecond;
    settings.Quality = ClipQuality;
    CFrameBatches frames(story, art, drawThreads);
    const auto draw = [&](int index, SImage& image) { return frames.take(index, image); };
    return encodeTheora(settings, story.frameCount(), draw, story.Output, bytes, error);
}

} // namespace assetgen
} // namespace qen
