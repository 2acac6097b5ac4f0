/*
 * Holds an editable curve, turns its vertices into text and back for saving, and draws it as short
 * straight lines. In the text ',' parts the vertices and ';' the coordinates, as in "59;68,19;54";
 * coordinates are rounded to whole numbers, so a save loses their fractions. The rounding factor
 * is kept both here and, as a tension, inside the curve, and the two must change together. Drawing
 * samples the curve under the node's world transform, while the vertex markers are placed with the
 * absolute transform by hand.
 */
#include "game/nodes/GSplineNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "game/nodes/GNodeDrawing.h"
#include "video/IVideoDriver.h"

#include <cmath>
#include <cstdio>

namespace qen {

namespace {

// The loop resetVertices lays down: its first and last vertex are equal.
const core::vector2df kResetLoop[] = {
    {59.f, 68.f},
    {19.f, 54.f},
    {0.f, 33.f},
    {18.f, 11.f},
    {57.f, 0.f},
    {89.f, 11.f},
    {111.f, 33.f},
    {96.f, 52.f},
    {59.f, 68.f},
};

// A leading '.' does not count, so ".5" is read from its 5 and gives 5.
bool beginsNumber(c8 c) { return c == '-' || (c >= '0' && c <= '9'); }

// One vertex from a piece of the "Vertices" text: up to two numbers, x
// first; what the piece lacks is 0. A number never runs past the piece's
// ',' (which cannot be part of one), so the text is parsed in place.
core::vector2df parseVertex(const c8* piece, const c8* end) {
    f32 values[2] = {0.f, 0.f};
    u32 found = 0;
    const c8* at = piece;
    while (at < end && found < 2) {
        // Whatever stands between the numbers is skipped, not just ';': "12; 7" gives (12, 7), and
        // "12" alone gives (12, 0).
        if (beginsNumber(*at))
            at = core::parseFloat(at, values[found++]);
        else
            ++at;
    }
    return core::vector2df(values[0], values[1]);
}

// A coordinate as the whole number the text keeps: floor(v + 0.5), never
// written as "-0".
void appendRounded(core::stringc& text, f32 value) {
    c8 digits[64];
    // Halves go up, so 2.5 becomes "3" and -2.5 becomes "-2". The largest finite f32 has 39
    // digits, which fits the buffer.
    std::snprintf(digits, sizeof(digits), "%.0f", std::floor(static_cast<f64>(value) + 0.5) + 0.0);
    text += digits;
}

} // namespace

// --- The spline ----------------------------------------------------------------

void GSplineNode::resetVertices() {
    // Clearing keeps the curve's tension, so the rounding factor set earlier also shapes the new
    // loop.
    Curve.clear();
    for (const core::vector2df& vertex : kResetLoop)
        Curve.addPoint(vertex);
}

void GSplineNode::setResetVertices(bool reset) {
    if (reset)
        resetVertices();
}

void GSplineNode::setRoundingFactor(f32 factor) {
    // Kept as given, while the curve limits its own copy to 1 to 10: a factor of 20 is saved as 20
    // but drawn like 10.
    RoundingFactor = factor;
    Curve.setRoundingFactor(factor);
}

core::stringc GSplineNode::formatVertices(const GSplineCurve& curve) {
    core::stringc text;
    for (u32 i = 0; i < curve.getPointCount(); ++i) {
        if (i > 0)
            text += ',';
        const core::vector2df vertex = curve.getPoint(i);
        appendRounded(text, vertex.x);
        text += ';';
        appendRounded(text, vertex.y);
    }
    return text;
}

void GSplineNode::parseVertices(const core::stringc& text, GSplineCurve& curve) {
    const c8* piece = text.c_str();
    const c8* const end = piece + text.size();
    for (;;) {
        const c8* comma = piece;
        while (comma < end && *comma != ',')
            ++comma;
        // A vertex is added before the end is tested, so an empty text still yields one at (0, 0),
        // and so does a trailing ','.
        curve.addPoint(parseVertex(piece, comma));
        if (comma == end)
            break;
        piece = comma + 1;
    }
}

// --- Saving ---------------------------------------------------------------------

void GSplineNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (VisibleInGame)
        out.setBool("VisibleInGame", true);
    if (ShowVertices)
        out.setBool("ShowVertices", true);
    // An empty curve writes no entry, since an empty text would be read back as one vertex at the
    // origin.
    if (Curve.getPointCount() > 0)
        out.setString("Vertices", formatVertices(Curve));
    if (std::fabs(RoundingFactor - 1.f) > kRoundingFactorEpsilon)
        out.setFloat("RoundingFactor", RoundingFactor);
    if (!AutoAdjust)
        out.setBool("AutoAdjust", false);
}

void GSplineNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    readPresent(in, "VisibleInGame", VisibleInGame);
    readPresent(in, "ShowVertices", ShowVertices);
    const IPropertyData* vertices = nullptr;
    if (findPresent(in, "Vertices", vertices)) {
        // parseVertices only appends, so the old vertices have to go first.
        Curve.clear();
        parseVertices(propertyValueToString(vertices), Curve);
    }
    f32 factor = 0.f;
    if (readPresent(in, "RoundingFactor", factor))
        setRoundingFactor(factor);
    readPresent(in, "AutoAdjust", AutoAdjust);
}

void GSplineNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const GSplineNode* spline = nodeCast<GSplineNode>(source);
    if (!spline || spline == this)
        return;
    VisibleInGame = spline->VisibleInGame;
    ShowVertices = spline->ShowVertices;
    RoundingFactor = spline->RoundingFactor;
    AutoAdjust = spline->AutoAdjust;
    // The curve's tension and tangents come along with its points, so setRoundingFactor need not
    // be called for the copied factor.
    Curve = spline->Curve;
}

// --- Drawing --------------------------------------------------------------------

void GSplineNode::collectRenderItems(RenderList& list) { collectItemAndChildren(list, nullptr, true); }

void GSplineNode::render(IVideoDriver* driver) {
    if (!driver || !isVisible() || !VisibleInGame || Curve.getPointCount() == 0)
        return;
    beginSelfDrawing(driver, Material);
    setNodeWorldTransform(driver, *this);
    drawCurve(driver);
    // The reset comes before the markers because drawVertexMarkers applies the absolute transform
    // itself.
    resetWorldTransform(driver);
    if (ShowVertices)
        drawVertexMarkers(driver);
}

void GSplineNode::drawCurve(IVideoDriver* driver) {
    const u32 vertexCount = Curve.getPointCount();
    // With a single vertex getPointAt answers the zero vector, which would draw lines to the
    // origin.
    if (vertexCount < 2)
        return;
    const u32 pieces = kLinesPerVertex * vertexCount;
    core::vector2df from = Curve.getPoint(0);
    // Starts at 1 because the first point is already in hand; the last step gives t = 1 and so
    // ends exactly on the last vertex.
    for (u32 i = 1; i <= pieces; ++i) {
        const core::vector2df to = Curve.getPointAt(static_cast<f32>(i) / static_cast<f32>(pieces));
        // Only the drawn ends are cut to whole pixels, towards zero (3.9 becomes 3). The point
        // carried to the next line keeps its fraction, so errors do not add up.
        driver->drawLine2D(core::vector2di(static_cast<s32>(from.x), static_cast<s32>(from.y)),
                           core::vector2di(static_cast<s32>(to.x), static_cast<s32>(to.y)),
                           getTintColor());
        from = to;
    }
}

void GSplineNode::drawVertexMarkers(IVideoDriver* driver) {
    const core::matrix4& m = getAbsoluteTransform();
    for (u32 i = 0; i < Curve.getPointCount(); ++i) {
        const core::vector2df v = Curve.getPoint(i);
        // Elements 12 and 13 are the translation, and z is left out because vertices lie at z = 0.
        // Under a pure shift by (100, 50) the vertex (19, 54) lands at (119, 104).
        const core::vector2df center(m[0] * v.x + m[4] * v.y + m[12], m[1] * v.x + m[5] * v.y + m[13]);
        driver->drawPolygon2D(center, kInnerMarkerRadius, VertexColor, kMarkerCorners);
        driver->drawPolygon2D(center, kOuterMarkerRadius, VertexColor, kMarkerCorners);
    }
}

} // namespace qen
