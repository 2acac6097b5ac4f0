/*
 * Turns art XML into named canvases in two stages. loadText only collects: palette colours are
 * resolved at once, while templates and frames are kept as XML and a sequence is unrolled into
 * ordinary frames. renderAll then draws what was collected: renderFrame gets its primitives from
 * primitivesOf, which fills in variables before it evaluates expressions, and hands them to
 * drawPrimitive in order. A Use primitive calls back into renderFrame, so frames are drawn on
 * demand and cached in Frames, while the Rendering set stops cycles. Since loadFolder draws only
 * after reading the whole folder, a frame may refer to templates, colours and frames of another
 * file.
 */
#include "tools/assetgen/ArtLibrary.h"

#include "tools/assetgen/AgCommon.h"
#include "tools/assetgen/ArtExpression.h"
#include "tools/assetgen/FontFaces.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qen {
namespace assetgen {

namespace {

constexpr float DefaultOutlineWidth = 2.f;
// Straight lines per Q or C curve, whatever its length; a larger number gives smoother outlines
// and more polygon points.
constexpr int CurveSegments = 16;
constexpr int MaxSequenceFrames = 64;
// The shadow under every object: ink at 35 % with a soft rim.
constexpr uint32_t ShadowArgb = 0x592E2A33u;
constexpr float ShadowSoftness = 4.f;

float number(const SXmlElement& element, const char* name, float fallback = 0.f) {
    return static_cast<float>(element.numberOr(name, fallback));
}

// Puts the frame's attributes into the ${name} holes of the text. A hole that no attribute matches
// stays as it is.
std::string substitute(const std::string& text, const SXmlElement& frame) {
    std::string out = text;
    // Attributes are applied in their order, so a value that itself holds ${t} is still filled in
    // when t comes later in the list. addSequence relies on this by appending i and t at the end.
    for (const auto& pair : frame.Attributes)
        out = replaceAll(out, "${" + pair.first + "}", pair.second);
    return out;
}

// Changes attribute values in place, down through the children; element names are left alone. The
// frame must be a different object from the element, or the values would change while they are
// being read.
void substituteTree(SXmlElement& element, const SXmlElement& frame) {
    for (auto& pair : element.Attributes)
        pair.second = substitute(pair.second, frame);
    for (SXmlElement& child : element.Children)
        substituteTree(child, frame);
}

// Replaces every "=expression" attribute with its value; false (naming the
// first bad one in `bad`) when one does not evaluate.
bool evaluateAttributes(SXmlElement& element, std::string& bad) {
    // Applies to whatever attribute starts with '=', so a Text value beginning with that sign is
    // computed too. Variables must be filled in before this, since ${t} is not part of the
    // expression syntax.
    for (auto& pair : element.Attributes) {
        if (pair.second.empty() || pair.second[0] != '=')
            continue;
        double value = 0;
        if (!evaluateExpression(pair.second.substr(1), value)) {
            bad = pair.first + "=\"" + pair.second + "\"";
            return false;
        }
        char text[32];
        // Goes back to text because the drawing code reads attributes as text; four decimals
        // remain, so "=32 + 6 * sin(0.25 * 360)" becomes "38.0000".
        std::snprintf(text, sizeof(text), "%.4f", value);
        pair.second = text;
    }
    for (SXmlElement& child : element.Children)
        if (!evaluateAttributes(child, bad))
            return false;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const std::vector<std::string> parts = split(text, "x");
    if (parts.size() != 2)
        return false;
    // atoi gives 0 for text that is no number, which the range check below then refuses; "64x32"
    // gives 64 and 32.
    width = std::atoi(parts[0].c_str());
    height = std::atoi(parts[1].c_str());
    return width > 0 && height > 0 && width <= 4096 && height <= 4096;
}

// A path's outline as one polygon; curves become short lines.
bool flattenPath(const std::string& data, std::vector<float>& points) {
    // Tokens are compared whole, so a command letter must stand apart from its numbers: "M 4 8" is
    // read, "M4 8" is refused.
    const std::vector<std::string> tokens = split(data, " ,\t\n");
    size_t at = 0;
    float penX = 0, penY = 0;
    // Reads the next token as a number and moves on only when that works; it fails at the end of
    // the data or on a token that does not start with a number.
    auto take = [&](float& value) {
        if (at >= tokens.size())
            return false;
        char* end = nullptr;
        value = std::strtof(tokens[at].c_str(), &end);
        if (end == tokens[at].c_str())
            return false;
        ++at;
        return true;
    };
    while (at < tokens.size()) {
        const std::string command = tokens[at++];
        // M adds a point just as L does, so a second M does not start a separate contour but is
        // joined to the points before it.
        if (command == "M" || command == "L") {
            if (!take(penX) || !take(penY))
                return false;
            points.push_back(penX);
            points.push_back(penY);
        } else if (command == "Q") {
            float cx, cy, x, y;
            if (!take(cx) || !take(cy) || !take(x) || !take(y))
                return false;
            // Starts at 1 because the pen's own point is already in the list, and ends at t = 1,
            // exactly on the end point. From 0,0 with control 10,0 and end 10,10, step 8 has t =
            // 0.5 and gives 7.5,2.5.
            for (int i = 1; i <= CurveSegments; ++i) {
                const float t = float(i) / CurveSegments, u = 1 - t;
                points.push_back(u * u * penX + 2 * u * t * cx + t * t * x);
                points.push_back(u * u * penY + 2 * u * t * cy + t * t * y);
            }
            // The pen moves only after the loop, since each step of the curve needs the old start
            // point.
            penX = x;
            penY = y;
        } else if (command == "C") {
            float ax, ay, bx, by, x, y;
            if (!take(ax) || !take(ay) || !take(bx) || !take(by) || !take(x) || !take(y))
                return false;
            for (int i = 1; i <= CurveSegments; ++i) {
                const float t = float(i) / CurveSegments, u = 1 - t;
                points.push_back(u * u * u * penX + 3 * u * u * t * ax + 3 * u * t * t * bx + t * t * t * x);
                points.push_back(u * u * u * penY + 3 * u * u * t * ay + 3 * u * t * t * by + t * t * t * y);
            }
            penX = x;
            penY = y;
        } else if (command != "Z") {
            return false;
        }
    }
    // Six numbers are three points, the least that encloses an area.
    return points.size() >= 6;
}

} // namespace

// The constructor and destructor are defined here because the header only declares CFontFaces, and
// the unique_ptr needs the complete type to delete it.
CArtLibrary::CArtLibrary() : Faces(std::make_unique<CFontFaces>()) {}

CArtLibrary::~CArtLibrary() = default;

bool CArtLibrary::loadText(const std::string& text, const std::string& source) {
    SXmlDocument document;
    std::string error;
    if (!parseXml(text, document, error)) {
        reportError(source + ": " + error);
        return false;
    }
    // Elements with other names are skipped without a report. What was read before an error stays
    // in the library.
    for (const SXmlElement& element : document.Root.Children) {
        if (element.Name == "Palette") {
            for (const SXmlElement& entry : element.Children) {
                SColour colour;
                // The colour is looked up now, not when drawing, so an entry may build on a
                // palette name read earlier, such as "Ink*0.5", but not on one that follows.
                if (!parseColour(entry.attributeOr("Value", ""), colour)) {
                    reportError(source + ":" + std::to_string(entry.Line) + ": bad colour");
                    return false;
                }
                Palette[entry.attributeOr("Name", "")] = colour;
            }
        } else if (element.Name == "Template") {
            // A later template of the same name replaces the earlier one, as with palette colours;
            // only frames must have unique names.
            Templates[element.attributeOr("Name", "")] = element;
        } else if (element.Name == "Frame") {
            if (!addFrameSource(element, source))
                return false;
        } else if (element.Name == "Sequence") {
            if (!addSequence(element, source))
                return false;
        }
    }
    return true;
}

// Keeps its own copy of the element, so the parsed document may go away before rendering. Names
// are unique across everything loaded, sequence frames included.
bool CArtLibrary::addFrameSource(const SXmlElement& element, const std::string& source) {
    const std::string name = element.attributeOr("Name", "");
    if (name.empty() || Sources.count(name)) {
        reportError(source + ":" + std::to_string(element.Line) + ": frame without a name or named twice: " + name);
        return false;
    }
    Sources[name] = {element, source};
    return true;
}

// Count frames named Name0001, Name0002, ...; each sees its index as ${i}
// and its place in the cycle, 0 up to below 1, as ${t}.
bool CArtLibrary::addSequence(const SXmlElement& element, const std::string& source) {
    // The cast drops a fraction, so a Count of 2.9 makes two frames.
    const int count = static_cast<int>(element.numberOr("Count", 0));
    if (count < 1 || count > MaxSequenceFrames) {
        reportError(source + ":" + std::to_string(element.Line) + ": a Sequence needs a Count of 1 to " +
                    std::to_string(MaxSequenceFrames));
        return false;
    }
    for (int i = 1; i <= count; ++i) {
        SXmlElement frame = element;
        frame.Name = "Frame";
        char suffix[8];
        std::snprintf(suffix, sizeof(suffix), "%04d", i);
        // Without a Name attribute nothing is appended, and addFrameSource then refuses the
        // nameless frame.
        for (auto& pair : frame.Attributes)
            if (pair.first == "Name")
                pair.second += suffix;
        frame.Attributes.emplace_back("i", std::to_string(i));
        // Dividing by count and not by count - 1 keeps the last frame from repeating the first in
        // a loop: with a Count of 4 the values are 0, 0.25, 0.5 and 0.75.
        frame.Attributes.emplace_back("t", std::to_string(double(i - 1) / count));
        if (!addFrameSource(frame, source))
            return false;
    }
    return true;
}

bool CArtLibrary::loadFolder(const std::string& folder) {
    // An empty folder counts as an error, so a wrong path does not pass as a library without
    // frames.
    const std::vector<std::string> files = listFiles(folder, ".art.xml");
    if (files.empty()) {
        reportError("no art files in " + folder);
        return false;
    }
    for (const std::string& path : files) {
        std::string text;
        if (!readFile(path, text) || !loadText(text, path))
            return false;
    }
    return renderAll();
}

// Goes by name, but the order does not matter: a frame already drawn through a Use returns at
// once. A second call after more loadText calls draws just the new frames.
bool CArtLibrary::renderAll() {
    for (const auto& entry : Sources)
        if (!renderFrame(entry.first))
            return false;
    return true;
}

// The canvas belongs to the library, so the pointer must not outlive it. A frame that is loaded
// but not yet rendered gives null as well.
const CCanvas* CArtLibrary::frame(const std::string& name) const {
    const auto found = Frames.find(name);
    return found == Frames.end() ? nullptr : found->second.get();
}

// The sorting comes from the map's key order. Frames that have not been rendered are not listed.
std::vector<std::string> CArtLibrary::names() const {
    std::vector<std::string> all;
    for (const auto& entry : Frames)
        all.push_back(entry.first);
    return all;
}

bool CArtLibrary::parseColour(const std::string& text, SColour& colour) const {
    std::string name = trim(text);
    float alphaFactor = 1.f;
    // The part before the star is not trimmed again, so "Ink *0.5" would look for a name ending in
    // a space.
    const size_t star = name.find('*');
    if (star != std::string::npos) {
        alphaFactor = std::strtof(name.c_str() + star + 1, nullptr);
        name = name.substr(0, star);
    }
    // The palette goes first, so a palette name that also reads as hex, such as "FACADE", means
    // the palette colour.
    const auto found = Palette.find(name);
    if (found != Palette.end()) {
        colour = found->second.withAlpha(alphaFactor);
        return true;
    }
    if (name.size() != 6 && name.size() != 8)
        return false;
    char* end = nullptr;
    uint32_t argb = static_cast<uint32_t>(std::strtoul(name.c_str(), &end, 16));
    if (*end != '\0')
        return false;
    // Six digits carry no alpha and are made opaque: "FF8000" becomes 0xFFFF8000. Eight digits
    // bring their own alpha in front.
    if (name.size() == 6)
        argb |= 0xFF000000u;
    colour = SColour::fromArgb(argb).withAlpha(alphaFactor);
    return true;
}

// A missing Fill is no error: the result is true with hasFill false and the paint untouched. False
// means that a colour could not be read.
bool CArtLibrary::parsePaint(const SXmlElement& primitive, const SBox& box, SPaint& paint, bool& hasFill) const {
    hasFill = false;
    const std::string* fill = primitive.attribute("Fill");
    if (!fill)
        return true;
    SColour from;
    if (!parseColour(*fill, from))
        return false;
    hasFill = true;
    // Sets a complete one-colour paint first; a Fill2 then changes its kind, its second colour and
    // its geometry.
    paint = SPaint::solid(from);
    const std::string* fill2 = primitive.attribute("Fill2");
    if (!fill2)
        return true;
    if (!parseColour(*fill2, paint.To))
        return false;
    const std::string direction = primitive.attributeOr("Gradient", "v");
    if (direction == "radial") {
        paint.Kind = SPaint::Radial;
        paint.X0 = (box.Left + box.Right) / 2;
        paint.Y0 = (box.Top + box.Bottom) / 2;
        // For a radial paint X1 is the radius, half the longer side: a box of 40 by 20 at the
        // origin gets centre 20,10 and radius 20.
        paint.X1 = std::max(box.Right - box.Left, box.Bottom - box.Top) / 2;
    } else {
        // Runs from the top left corner to the top right for "h", otherwise to the bottom left, so
        // an unknown direction word is taken as vertical.
        paint.Kind = SPaint::Linear;
        paint.X0 = box.Left;
        paint.Y0 = box.Top;
        paint.X1 = direction == "h" ? box.Right : box.Left;
        paint.Y1 = direction == "h" ? box.Top : box.Bottom;
    }
    return true;
}

bool CArtLibrary::primitivesOf(const SFrameSource& frame,
                               std::vector<SXmlElement>& primitives,
                               std::string& error) const {
    SXmlElement own = frame.Element;
    // Only the children are wanted from this copy. The values to put in come from the frame's
    // untouched element.
    own.Attributes.clear();
    substituteTree(own, frame.Element);
    primitives.clear();
    if (const std::string* templateName = frame.Element.attribute("Template")) {
        const auto found = Templates.find(*templateName);
        if (found == Templates.end()) {
            error = "unknown template " + *templateName;
            return false;
        }
        SXmlElement copy = found->second;
        substituteTree(copy, frame.Element);
        // Only the template's children are taken: attributes on the Template element itself are no
        // defaults for variables the frame leaves out.
        primitives = copy.Children;
    }
    // The frame's own primitives follow the template's and so are painted over them.
    primitives.insert(primitives.end(), own.Children.begin(), own.Children.end());
    for (SXmlElement& primitive : primitives) {
        std::string bad;
        if (!evaluateAttributes(primitive, bad)) {
            error = "line " + std::to_string(primitive.Line) + ": cannot evaluate " + bad;
            return false;
        }
    }
    return true;
}

// Draws a frame once and keeps it, together with the frames it uses. An unknown name returns false
// without a report, as the caller knows where the name was written.
bool CArtLibrary::renderFrame(const std::string& name) {
    if (Frames.count(name))
        return true;
    const auto found = Sources.find(name);
    if (found == Sources.end())
        return false;
    const SFrameSource& source = found->second;
    const std::string where = source.Source + ":" + std::to_string(source.Element.Line) + " (" + name + ")";
    // A chain of Use primitives that returns to a frame still being drawn finds its name here.
    // Without this, two frames using each other would recurse without end.
    if (!Rendering.insert(name).second) {
        reportError(where + ": the frame uses itself");
        return false;
    }
    int width = 0, height = 0;
    std::vector<SXmlElement> primitives;
    // Size may hold ${variables} but no "=expression", as only primitives go through the
    // evaluation.
    if (!parseSize(substitute(source.Element.attributeOr("Size", ""), source.Element), width, height)) {
        reportError(where + ": Size must be WxH, 1 to 4096");
        return false;
    }
    std::string error;
    if (!primitivesOf(source, primitives, error)) {
        reportError(where + ": " + error);
        return false;
    }
    auto canvas = std::make_unique<CCanvas>(width, height);
    for (const SXmlElement& primitive : primitives)
        if (!drawPrimitive(
                *canvas, primitive, source.Source + ":" + std::to_string(primitive.Line) + " (" + name + ")"))
            return false;
    Rendering.erase(name);
    // Stored only when complete, so that a frame that failed halfway never shows up in Frames.
    Frames[name] = std::move(canvas);
    return true;
}

// Works in three steps: build the shape for the kind, read the paint against the shape's bounds,
// then draw. Use returns early because it copies finished pixels and needs neither shape nor
// paint.
bool CArtLibrary::drawPrimitive(CCanvas& canvas, const SXmlElement& primitive, const std::string& where) {
    std::unique_ptr<IShape> shape;
    const std::string& kind = primitive.Name;
    if (kind == "Rect") {
        shape = makeRoundRect(number(primitive, "X"),
                              number(primitive, "Y"),
                              number(primitive, "W"),
                              number(primitive, "H"),
                              number(primitive, "R"));
    } else if (kind == "Ellipse" || kind == "Shadow") {
        // RY falls back to RX, so giving RX alone makes a circle.
        shape = makeEllipse(number(primitive, "CX"),
                            number(primitive, "CY"),
                            number(primitive, "RX"),
                            number(primitive, "RY", number(primitive, "RX")));
    } else if (kind == "Poly" || kind == "Path") {
        std::vector<float> points;
        if (kind == "Poly") {
            std::vector<double> numbers;
            if (!parseNumbers(primitive.attributeOr("Points", ""), numbers) || numbers.size() < 6) {
                reportError(where + ": Points needs three or more x;y pairs");
                return false;
            }
            points.assign(numbers.begin(), numbers.end());
        } else if (!flattenPath(primitive.attributeOr("D", ""), points)) {
            reportError(where + ": bad path data");
            return false;
        }
        shape = makePolygon(points);
    } else if (kind == "Use") {
        const std::string other = primitive.attributeOr("Frame", "");
        // Draws the other frame now if it has not been drawn yet, so the order of frames in the
        // art files is free. Success guarantees the entry in Frames that is dereferenced below.
        if (!renderFrame(other)) {
            reportError(where + ": unknown frame " + other);
            return false;
        }
        canvas.drawCanvas(*Frames[other],
                          number(primitive, "X"),
                          number(primitive, "Y"),
                          number(primitive, "Scale", 1.f),
                          number(primitive, "Alpha", 1.f));
        return true;
    } else if (kind != "Text") {
        reportError(where + ": unknown primitive " + kind);
        return false;
    }

    // Text has no shape, so its gradient spans the whole canvas and not the words.
    const SBox box = shape ? shape->bounds() : SBox{0, 0, float(canvas.width()), float(canvas.height())};
    SPaint paint;
    bool hasFill = false;
    if (!parsePaint(primitive, box, paint, hasFill)) {
        reportError(where + ": bad Fill or Fill2");
        return false;
    }
    // Must come before the code below, which dereferences the shape that Text does not have.
    if (kind == "Text")
        return drawText(canvas, primitive, paint, where);
    // A shadow needs no Fill, and it ignores Soft, Erase and Outline.
    if (kind == "Shadow") {
        canvas.fill(*shape, hasFill ? paint : SPaint::solid(SColour::fromArgb(ShadowArgb)), ShadowSoftness);
        return true;
    }
    // Erasing ends the primitive, so Fill and Outline have no effect here, though an unreadable
    // Fill has already been refused above.
    if (primitive.attributeOr("Erase", "") == "true") {
        canvas.erase(*shape, number(primitive, "Soft"));
        return true;
    }
    if (hasFill)
        canvas.fill(*shape, paint, number(primitive, "Soft"));
    // Stroked after the fill so that the line lies on top; without a Fill only the outline is
    // drawn.
    if (const std::string* outline = primitive.attribute("Outline")) {
        SColour colour;
        if (!parseColour(*outline, colour)) {
            reportError(where + ": bad Outline colour");
            return false;
        }
        canvas.stroke(*shape, SPaint::solid(colour), number(primitive, "Width", DefaultOutlineWidth));
    }
    return true;
}

bool CArtLibrary::drawText(CCanvas& canvas,
                           const SXmlElement& primitive,
                           const SPaint& paint,
                           const std::string& where) {
    const int size = static_cast<int>(number(primitive, "Size", 20));
    FT_Face face = Faces->face(primitive.attributeOr("Face", "SansBold"), size);
    if (!face) {
        reportError(where + ": no font face");
        return false;
    }
    const std::vector<uint32_t> text = decodeUtf8(primitive.attributeOr("Text", ""));
    // Lay the glyphs out first, to know the width for the alignment.
    std::vector<SGlyphMask> glyphs(text.size());
    std::vector<int> penX(text.size());
    int pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Kerning moves the pen before the glyph's position is noted, so it shifts this glyph and
        // those after it. With advances 10 and 12 and a kerning of -1, the glyphs start at 0 and 9
        // and the text is 21 wide.
        if (i > 0)
            pen += Faces->kerning(face, text[i - 1], text[i]);
        Faces->renderGlyph(face, text[i], glyphs[i]);
        penX[i] = pen;
        pen += glyphs[i].Advance;
    }
    const std::string align = primitive.attributeOr("Align", "left");
    // X is the left end, the middle or the right end of the text. A width of 21 centred on 100
    // starts at 89.5, which is rounded to 90 below.
    const float originX = number(primitive, "X") - (align == "centre"  ? pen / 2.f
                                                    : align == "right" ? float(pen)
                                                                       : 0.f);
    const int baseline = static_cast<int>(number(primitive, "Y"));
    SColour outline;
    const std::string* outlineText = primitive.attribute("Outline");
    if (outlineText && !parseColour(*outlineText, outline)) {
        reportError(where + ": bad Outline colour");
        return false;
    }
    const int outlineWidth = static_cast<int>(number(primitive, "Width", DefaultOutlineWidth));
    // Outlines of all glyphs first, so that no outline covers a neighbour.
    for (int pass = outlineText ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < text.size(); ++i) {
            const SGlyphMask mask = pass == 0 ? dilateMask(glyphs[i], outlineWidth) : glyphs[i];
            const int x = static_cast<int>(std::lround(originX)) + penX[i] + mask.Left;
            const int y = baseline - mask.Top;
            // The paint is sampled once per glyph, at its left edge and half the font size above
            // the baseline, so a glyph has one colour. A horizontal gradient changes from glyph to
            // glyph; a vertical one gives the whole line the same colour.
            canvas.blendMask(mask.Coverage,
                             mask.Width,
                             mask.Height,
                             x,
                             y,
                             pass == 0 ? outline : paint.at(float(x), float(baseline - size / 2)));
        }
    }
    return true;
}

} // namespace assetgen
} // namespace qen
