#pragma once

// The art frames: every content/art/*.art.xml file's frames rendered into
// canvases, by name ("Common/btn_big_normal").
//
// An art file holds a Palette of named colours, Templates (primitives with
// ${variable} holes), Frames and Sequences. A Frame has a Name, a Size "WxH",
// optionally Template="name" with the template's variables as attributes, and
// primitives of its own drawn after the template's. A Sequence is Count
// frames named Name0001, Name0002, ... (the numbering animated frames use),
// each with ${i} its index and ${t} its place in the cycle (0 up to below 1),
// for walk cycles: an attribute "=expression" is computed (ArtExpression.h).
// Primitives, drawn in order:
//   Rect X Y W H [R]          Ellipse CX CY RX RY        Poly Points="x;y x;y ..."
//   Path D="M x y L x y Q cx cy x y C ax ay bx by x y Z" (curves flattened)
//   Shadow CX CY RX RY        (the 35 % ink ellipse under objects, soft edge)
//   Text X Y Size Face Text [Align=left|centre|right]   (Y is the baseline)
//   Use Frame X Y [Scale] [Alpha]                       (another frame)
// Paint attributes: Fill, Fill2 with Gradient="v" (default), "h" or "radial",
// Outline with Width (default 2), Soft (blurred edge in pixels); Erase="true"
// clears the shape back to transparent instead. A colour is a
// palette name or RRGGBB / AARRGGBB hex, optionally "*0.5" for its alpha.

#include "tools/assetgen/Raster.h"
#include "tools/assetgen/XmlDom.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qen {
namespace assetgen {

class CFontFaces;

class CArtLibrary {
public:
    CArtLibrary();
    ~CArtLibrary();

    // Reads and renders every art file of the folder. False (reported) on the
    // first broken file or frame.
    bool loadFolder(const std::string& folder);
    // Reads one art text without rendering; `source` names it in reports.
    bool loadText(const std::string& text, const std::string& source);
    // Renders every frame read so far. False (reported) on a broken frame.
    bool renderAll();

    // Null when no frame has that name.
    const CCanvas* frame(const std::string& name) const;
    // Every frame name, sorted.
    std::vector<std::string> names() const;
    // A colour as the art files write it: a palette name or hex, with an
    // optional "*alpha". False when it is neither.
    bool colour(const std::string& text, SColour& colour) const { return parseColour(text, colour); }

private:
    struct SFrameSource {
        SXmlElement Element;
        std::string Source;
    };

    bool renderFrame(const std::string& name);
    bool drawPrimitive(CCanvas& canvas, const SXmlElement& primitive, const std::string& where);
    bool drawText(CCanvas& canvas, const SXmlElement& primitive, const SPaint& paint, const std::string& where);
    bool parseColour(const std::string& text, SColour& colour) const;
    bool parsePaint(const SXmlElement& primitive, const SBox& box, SPaint& paint, bool& hasFill) const;
    // The frame's primitives: its own, or its template's with the variables
    // put in.
    bool primitivesOf(const SFrameSource& frame, std::vector<SXmlElement>& primitives, std::string& error) const;
    bool addFrameSource(const SXmlElement& element, const std::string& source);
    bool addSequence(const SXmlElement& element, const std::string& source);

    std::map<std::string, SColour> Palette;
    std::map<std::string, SXmlElement> Templates;
    std::map<std::string, SFrameSource> Sources;
    std::map<std::string, std::unique_ptr<CCanvas>> Frames;
    std::set<std::string> Rendering;
    std::unique_ptr<CFontFaces> Faces;
};

} // namespace assetgen
} // namespace qen
