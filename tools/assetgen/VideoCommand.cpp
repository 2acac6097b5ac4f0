// The video subcommand: every content/video/*.clip.xml becomes a Theora-only
// Ogg clip. A clip is a list of shots, each a sky gradient whose colours
// move from a start to an end pair over the shot, with ellipses and
// rectangles gliding from a start to an end point and an optional white
// flash. The frames are drawn by the art rasteriser, converted to 4:2:0
// YCbCr (BT.601, limited range) and encoded with libtheora. The clip's
// soundtrack is an ordinary sound effect (content/sfx, Output="video/...").

#include "tools/assetgen/Commands.h"
#include "tools/assetgen/ImageFiles.h"
#include "tools/assetgen/Raster.h"
#include "tools/assetgen/XmlDom.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>

namespace qen {
namespace assetgen {

namespace {

constexpr int TheoraQuality = 40;
// Tied to the granule shift of 6 in CTheoraWriter, as 1 << 6 is 64. Raising this alone would let
// the frame count since a keyframe outgrow its bits.
constexpr int KeyframeInterval = 64;

// The picture format of one clip. Length is in seconds and starts at 0 because makeClip adds up
// the shots.
struct SClipFormat {
    int Width = 320;
    int Height = 240;
    int Fps = 25;
    double Length = 0;
};

// Takes six hex digits as opaque RGB or eight as ARGB, so "FF8000" becomes 0xFFFF8000. On failure
// `colour` is left untouched, and a missing attribute fails like a malformed one, which lets
// drawShot treat the end colours as optional.
bool parseColourAttribute(const SXmlElement& element, const char* name, SColour& colour) {
    const std::string text = element.attributeOr(name, "");
    if (text.size() != 6 && text.size() != 8)
        return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 16);
    // A stop before the end of the text means a character that is no hex digit.
    if (!end || *end)
        return false;
    if (text.size() == 6)
        value |= 0xFF000000ul;
    colour = SColour::fromArgb(static_cast<uint32_t>(value));
    return true;
}

// "x;y" or "x;y;w;h" as numbers.
bool parsePoint(const SXmlElement& element, const char* name, std::vector<double>& numbers, size_t count) {
    // The count must match exactly, so "10;20" passes for 2 and "10;20;30" does not.
    return parseNumbers(replaceAll(element.attributeOr(name, ""), ";", " "), numbers) && numbers.size() == count;
}

// Draws one shape of a shot at `t` (0 to 1 through the shot).
bool drawShape(const SXmlElement& shape, double t, CCanvas& canvas, std::string& error) {
    std::vector<double> from, to, size;
    SColour colour;
    if (!parsePoint(shape, "From", from, 2) || !parsePoint(shape, "To", to, 2) || !parsePoint(shape, "Size", size, 2) ||
        !parseColourAttribute(shape, "Colour", colour)) {
        error = "line " + std::to_string(shape.Line) + ": a shape needs From, To, Size (x;y) and Colour";
        return false;
    }
    // The position moves in a straight line at constant speed: from 0 to 200, a `t` of 0.25 gives
    // 50. The size stays fixed throughout.
    const float x = static_cast<float>(from[0] + (to[0] - from[0]) * t);
    const float y = static_cast<float>(from[1] + (to[1] - from[1]) * t);
    const float w = static_cast<float>(size[0]);
    const float h = static_cast<float>(size[1]);
    const float soft = static_cast<float>(shape.numberOr("Soft", 0));
    // Size holds the full width and height for both shapes. An ellipse takes half of each as its
    // radii around the moving point, while a rectangle has that point as its corner.
    if (shape.Name == "Ellipse") {
        canvas.fill(*makeEllipse(x, y, w * 0.5f, h * 0.5f), SPaint::solid(colour), soft);
    } else if (shape.Name == "Rect") {
        canvas.fill(
            *makeRoundRect(x, y, w, h, static_cast<float>(shape.numberOr("Radius", 0))), SPaint::solid(colour), soft);
    } else {
        error = "line " + std::to_string(shape.Line) + ": unknown shape " + shape.Name;
        return false;
    }
    return true;
}

// The shot's picture at `t` seconds into it.
bool drawShot(const SXmlElement& shot, double t, CCanvas& canvas, std::string& error) {
    const double length = shot.numberOr("Length", 0);
    // The fraction of the shot that has passed, so 1 second into a 4 second shot gives 0.25. A
    // shot without a length stays at its start rather than dividing by zero.
    const double through = length > 0 ? std::min(1.0, t / length) : 0.0;
    SColour top, bottom, topEnd, bottomEnd;
    if (!parseColourAttribute(shot, "Top", top) || !parseColourAttribute(shot, "Bottom", bottom)) {
        error = "line " + std::to_string(shot.Line) + ": a shot needs Top and Bottom colours";
        return false;
    }
    // Without a usable end colour the start colour is held, and that edge of the sky doesn't
    // change.
    if (!parseColourAttribute(shot, "TopEnd", topEnd))
        topEnd = top;
    if (!parseColourAttribute(shot, "BottomEnd", bottomEnd))
        bottomEnd = bottom;
    SPaint sky;
    sky.Kind = SPaint::Linear;
    sky.From = top.mix(topEnd, static_cast<float>(through));
    sky.To = bottom.mix(bottomEnd, static_cast<float>(through));
    // Stretches the gradient down to the lower edge, where the bottom colour is reached.
    sky.Y1 = static_cast<float>(canvas.height());
    canvas.fill(*makeRoundRect(0, 0, static_cast<float>(canvas.width()), static_cast<float>(canvas.height()), 0), sky);
    // Shapes are painted in document order over the sky, so later ones cover earlier ones. Flashes
    // are passed over here, as drawShape would reject them as unknown.
    for (const SXmlElement& shape : shot.Children) {
        if (shape.Name == "Flash")
            continue;
        if (!drawShape(shape, through, canvas, error))
            return false;
    }
    // A flash: white fading out over its length.
    for (const SXmlElement& flash : shot.Children) {
        if (flash.Name != "Flash")
            continue;
        const double at = flash.numberOr("At", 0);
        const double span = flash.numberOr("Length", 0.2);
        // At and Length are seconds within the shot, not fractions of it. The window includes its
        // start but not its end, and a flash without a positive length is dropped before the
        // division below.
        if (t < at || t >= at + span || span <= 0)
            continue;
        // Starts at 0.8 and falls evenly to zero: a flash at 1.0 lasting 0.2 has an alpha of 0.4
        // at 1.1. Flashes come after the shapes so that they whiten the whole picture.
        const float alpha = static_cast<float>(0.8 * (1.0 - (t - at) / span));
        canvas.fill(*makeRoundRect(0, 0, static_cast<float>(canvas.width()), static_cast<float>(canvas.height()), 0),
                    SPaint::solid(SColour{1, 1, 1, alpha}));
    }
    return true;
}

// Clamps before rounding to the nearest whole number, so the result always fits the byte.
uint8_t clampByte(double value) { return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, value)))); }

// BT.601 limited range, the chroma planes averaged over 2 x 2 pixels.
void toYCbCr(const SImage& image, std::vector<uint8_t>& luma, std::vector<uint8_t>& blue, std::vector<uint8_t>& red) {
    const int w = image.Width, h = image.Height;
    luma.assign(size_t(w) * h, 16);
    blue.assign(size_t(w / 2) * (h / 2), 128);
    red.assign(size_t(w / 2) * (h / 2), 128);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = image.at(x, y);
            luma[size_t(y) * w + x] = clampByte(16 + 0.257 * p[0] + 0.504 * p[1] + 0.098 * p[2]);
        }
    }
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // Halving the size first keeps 2 * x + 1 and 2 * y + 1 inside the picture.
                    const uint8_t* p = image.at(2 * x + dx, 2 * y + dy);
                    r += p[0] * 0.25;
                    g += p[1] * 0.25;
                    b += p[2] * 0.25;
                }
            }
            blue[size_t(y) * (w / 2) + x] = clampByte(128 - 0.148 * r - 0.291 * g + 0.439 * b);
            red[size_t(y) * (w / 2) + x] = clampByte(128 + 0.439 * r - 0.368 * g - 0.071 * b);
        }
    }
}

// A page points into buffers the Ogg stream reuses, so its header and body must be copied before
// the next call on that stream.
void appendPage(std::string& bytes, const ogg_page& page) {
    bytes.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    bytes.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
}

// The shot playing at `time` and the seconds into it; null past the end.
const SXmlElement* shotAt(const SXmlElement& clip, double time, double& into) {
    double start = 0;
    for (const SXmlElement& shot : clip.Children) {
        if (shot.Name != "Shot")
            continue;
        const double length = shot.numberOr("Length", 0);
        if (time < start + length) {
            into = time - start;
            return &shot;
        }
        start += length;
    }
    return nullptr;
}

// Encodes one clip into its own byte string. Call writeHeaders once, then writeFrame for each
// frame in order with `last` true on the final one; until then bytes() lacks whatever the stream
// still holds back.
class CTheoraWriter {
public:
    CTheoraWriter(const SClipFormat& format, const std::string& seedName) : Format(format) {
        th_info_init(&Info);
        Info.frame_width = Info.pic_width = static_cast<ogg_uint32_t>(format.Width);
        Info.frame_height = Info.pic_height = static_cast<ogg_uint32_t>(format.Height);
        Info.fps_numerator = static_cast<ogg_uint32_t>(format.Fps);
        Info.fps_denominator = 1;
        Info.aspect_numerator = Info.aspect_denominator = 1;
        Info.colorspace = TH_CS_ITU_REC_470BG;
        Info.pixel_fmt = TH_PF_420;
        Info.quality = TheoraQuality;
        Info.keyframe_granule_shift = 6; // a keyframe at least every 64 frames
        // May give null for a format the encoder refuses; writeHeaders then returns false. The
        // stream and comment are set up anyway, so the destructor can clear both without a check.
        Encoder = th_encode_alloc(&Info);
        // Seeding the serial number from the output name gives the same clip the same number on
        // each run. The mask keeps it from being negative.
        ogg_stream_init(&Stream, static_cast<int>(hashName(seedName) & 0x7FFFFFFF));
        th_comment_init(&Comment);
    }
    ~CTheoraWriter() {
        th_comment_clear(&Comment);
        ogg_stream_clear(&Stream);
        if (Encoder)
            th_encode_free(Encoder);
        th_info_clear(&Info);
    }
    CTheoraWriter(const CTheoraWriter&) = delete;
    CTheoraWriter& operator=(const CTheoraWriter&) = delete;

    bool writeHeaders() {
        if (!Encoder)
            return false;
        int interval = KeyframeInterval;
        th_encode_ctl(Encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));
        ogg_packet packet;
        ogg_page page;
        bool first = true;
        while (th_encode_flushheader(Encoder, &Comment, &packet) > 0) {
            ogg_stream_packetin(&Stream, &packet);
            // The identification header stands alone on the first page.
            if (first) {
                while (ogg_stream_flush(&Stream, &page))
                    appendPage(Bytes, page);
                first = false;
            }
        }
        // Pushes out the remaining headers, so that frame data starts on a page of its own.
        while (ogg_stream_flush(&Stream, &page))
            appendPage(Bytes, page);
        return true;
    }

    // The planes are sized from Format but filled from the image, so the image must have exactly
    // the clip's size; a smaller one would make the encoder read past the data.
    bool writeFrame(const SImage& image, bool last) {
        std::vector<uint8_t> luma, blue, red;
        toYCbCr(image, luma, blue, red);
        th_ycbcr_buffer planes;
        std::vector<uint8_t>* data[3] = {&luma, &blue, &red};
        // Index 0 is luma at full size, the others chroma at half: a 320 x 240 clip has chroma
        // planes of 160 x 120.
        for (int i = 0; i < 3; ++i) {
            planes[i].width = i ? Format.Width / 2 : Format.Width;
            planes[i].height = i ? Format.Height / 2 : Format.Height;
            planes[i].stride = planes[i].width;
            planes[i].data = data[i]->data();
        }
        if (th_encode_ycbcr_in(Encoder, planes) != 0)
            return false;
        ogg_packet packet;
        ogg_page page;
        while (th_encode_packetout(Encoder, last ? 1 : 0, &packet) > 0) {
            ogg_stream_packetin(&Stream, &packet);
            // Takes only the pages that are already full, which keeps the page overhead low.
            while (ogg_stream_pageout(&Stream, &page))
                appendPage(Bytes, page);
        }
        // No later packet will fill the last page, so it is forced out here; otherwise the clip
        // would lose its end.
        if (last) {
            while (ogg_stream_flush(&Stream, &page))
                appendPage(Bytes, page);
        }
        return true;
    }

    const std::string& bytes() const { return Bytes; }

private:
    SClipFormat Format;
    th_info Info;
    th_comment Comment;
    th_enc_ctx* Encoder = nullptr;
    ogg_stream_state Stream;
    std::string Bytes;
};

// Parses a clip, checks its format, then draws and encodes it frame by frame in memory. The file
// is written only after the last frame succeeds, so a fault on the way doesn't touch an existing
// output.
bool makeClip(const SGenContext& context, const std::string& path) {
    std::string text, error;
    SXmlDocument document;
    if (!readFile(path, text) || !parseXml(text, document, error)) {
        // An empty error means the file could not be read, as the parser never ran.
        reportError(path + ": " + (error.empty() ? "cannot read" : error));
        return false;
    }
    const SXmlElement& clip = document.Root;
    SClipFormat format;
    format.Width = static_cast<int>(clip.numberOr("Width", 320));
    format.Height = static_cast<int>(clip.numberOr("Height", 240));
    format.Fps = static_cast<int>(clip.numberOr("Fps", 25));
    const std::string output = clip.attributeOr("Output", "");
    // Whole macro blocks, so the picture needs no padding.
    if (clip.Name != "Clip" || output.empty() || format.Width <= 0 || format.Height <= 0 || format.Width % 16 ||
        format.Height % 16 || format.Fps <= 0) {
        reportError(path + ": a Clip needs an Output and a size in multiples of 16");
        return false;
    }
    for (const SXmlElement& shot : clip.Children)
        format.Length += shot.Name == "Shot" ? shot.numberOr("Length", 0) : 0;
    // Rounded to whole frames: 1.5 seconds at 25 frames per second is 37.5, which becomes 38. The
    // last one, at 1.48 seconds, still falls inside the shot.
    const int frames = static_cast<int>(std::lround(format.Length * format.Fps));
    if (frames <= 0) {
        reportError(path + ": the clip has no shots");
        return false;
    }
    CTheoraWriter writer(format, output);
    if (!writer.writeHeaders()) {
        reportError(path + ": the Theora encoder refused the format");
        return false;
    }
    // Each time is computed from the frame number rather than summed up, so rounding errors don't
    // build up over a long clip.
    for (int f = 0; f < frames; ++f) {
        double into = 0;
        const SXmlElement* shot = shotAt(clip, double(f) / format.Fps, into);
        // A new canvas per frame, so nothing of the previous picture shows through a translucent
        // sky.
        CCanvas canvas(format.Width, format.Height);
        if (shot && !drawShot(*shot, into, canvas, error)) {
            reportError(path + ": " + error);
            return false;
        }
        if (!writer.writeFrame(canvas.toImage(), f + 1 == frames)) {
            reportError(path + ": the Theora encoder refused frame " + std::to_string(f));
            return false;
        }
    }
    return writeFile(context.assets(output), writer.bytes());
}

} // namespace

bool runVideo(const SGenContext& context) {
    bool ok = true;
    // makeClip stands before the `&&`, so the remaining clips are still made and their faults
    // reported after one has failed.
    for (const std::string& path : listFiles(context.content("video"), ".clip.xml"))
        ok = makeClip(context, path) && ok;
    return ok;
}

} // namespace assetgen
} // namespace qen
