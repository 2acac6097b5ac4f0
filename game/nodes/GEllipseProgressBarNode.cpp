/*
 * Draws progress as a filled sector of an ellipse. Each render call rebuilds the whole fan from
 * the current value, transform and colour, then submits it directly to the driver, so a changed
 * property needs no separate update. The rim is sampled in whole degrees from a shared sine table,
 * which also serves for the cosine. The step count is stored as given and clamped where it is
 * used.
 */
#include "game/nodes/GEllipseProgressBarNode.h"

#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "game/nodes/GColorTint.h"
#include "game/nodes/GNodeDrawing.h"
#include "video/IVideoDriver.h"

#include <cmath>

namespace qen {

namespace {

constexpr s32 kFullTurn = 360;
constexpr s32 kQuarterTurn = 90;
constexpr f64 kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The sine of each whole degree, computed once.
const f32* sineTable() {
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid. Valid indices are 0 to 359.
    static const struct STable {
        STable() {
            for (s32 d = 0; d < kFullTurn; ++d)
                values[d] = static_cast<f32>(std::sin(d * kRadiansPerDegree));
        }
        f32 values[kFullTurn];
    } table;
    return table.values;
}

// With 3 steps the rim advances 120 degrees at a time, with 360 it advances one degree, which is
// as fine as the sine table goes.
s32 clampRimSteps(s32 count) {
    if (count < GEllipseProgressBarNode::kMinRimSteps)
        return GEllipseProgressBarNode::kMinRimSteps;
    return count > GEllipseProgressBarNode::kMaxRimSteps ? GEllipseProgressBarNode::kMaxRimSteps : count;
}

} // namespace

void GEllipseProgressBarNode::collectRenderItems(RenderList& list) { collectItemAndChildren(list, nullptr, true); }

// Needs degrees within 0..359, as the first lookup is not wrapped. The cosine is the sine a
// quarter turn ahead: for 300 degrees the index is 390 % 360 = 30. Degree 0 gives the point (cx,
// cy - ry), degree 90 the point (cx + rx, cy).
void GEllipseProgressBarNode::addRimVertex(s32 degrees, f32 cx, f32 cy, f32 rx, f32 ry, core::color color) {
    const f32* sine = sineTable();
    SVertex2D vertex;
    vertex.x = cx + rx * sine[degrees];
    vertex.y = cy - ry * sine[(degrees + kQuarterTurn) % kFullTurn];
    vertex.color = color;
    Vertices.push_back(vertex);
}

void GEllipseProgressBarNode::buildPie() {
    Vertices.clear();
    const core::matrix4& m = getAbsoluteTransform();
    const core::vector3df scale = m.getScale();
    // Rotation plays no part: the pie stays upright.
    const f32 rx = getBounds().x * scale.x * 0.5f;
    const f32 ry = getBounds().y * scale.y * 0.5f;
    // The translation is taken as the corner of the node, so half the scaled size leads to the
    // centre.
    const f32 cx = m[12] + rx;
    const f32 cy = m[13] + ry;
    const core::color color = tintChannels(FillColor, getAbsoluteColor());
    SVertex2D centre;
    centre.x = cx;
    centre.y = cy;
    centre.color = color;
    Vertices.push_back(centre);
    // An empty range has no share to show (and would give no angle).
    if (!(getMinValue() < getMaxValue()))
        return;
    const f32 angle = getFraction() * static_cast<f32>(kFullTurn);
    // At a quarter with 32 steps the angle is 90 and the step 11.25, so the loop adds eight
    // vertices, at 0, 11, 22 and so on up to 78. The closing vertex at 90 makes ten with the
    // centre, hence eight triangles. At zero only the centre and the closing vertex exist.
    if (angle > 0.f) {
        const f32 step = static_cast<f32>(kFullTurn) / static_cast<f32>(clampRimSteps(MaxVerticesCount));
        for (s32 i = 0; static_cast<f32>(i) * step < angle; ++i)
            addRimVertex(static_cast<s32>(static_cast<f32>(i) * step) % kFullTurn, cx, cy, rx, ry, color);
    }
    // The end of the sector: a full bar closes on the first rim vertex.
    addRimVertex(static_cast<s32>(angle) % kFullTurn, cx, cy, rx, ry, color);
}

void GEllipseProgressBarNode::render(IVideoDriver* driver) {
    if (!driver)
        return;
    buildPie();
    // Fewer than three vertices make no triangle, and the unsigned subtraction of 2 below relies
    // on this check.
    if (Vertices.size() < 3)
        return;
    // The fan is built in window units.
    beginSelfDrawing(driver, Material);
    resetWorldTransform(driver);
    driver->drawVertexPrimitiveList(Vertices.pointer(),
                                    Vertices.size(),
                                    nullptr,
                                    Vertices.size() - 2,
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    PrimitiveType::TriangleFan);
}

void GEllipseProgressBarNode::writeProperties(CProperties& out) const {
    BaseProgressBarNode::writeProperties(out);
    if (FillColor != core::whiteColor())
        out.setColor("FillColor", FillColor);
    if (MaxVerticesCount != kDefaultMaxVerticesCount)
        out.setInt("MaxVerticesCount", MaxVerticesCount);
}

void GEllipseProgressBarNode::readProperties(const CProperties& in) {
    BaseProgressBarNode::readProperties(in);
    readPresent(in, "FillColor", FillColor);
    // The value is kept unclamped and only reported: 1000 stays stored, and saved, while 360 steps
    // are drawn.
    if (readPresent(in, "MaxVerticesCount", MaxVerticesCount) && clampRimSteps(MaxVerticesCount) != MaxVerticesCount)
        core::log(core::ELL_WARNING,
                  "GEllipseProgressBarNode \"%s\": MaxVerticesCount %d is drawn as %d.",
                  getName().getName().c_str(),
                  MaxVerticesCount,
                  clampRimSteps(MaxVerticesCount));
}

void GEllipseProgressBarNode::copyValuesFrom(const BaseNode* source) {
    BaseProgressBarNode::copyValuesFrom(source);
    const GEllipseProgressBarNode* other = nodeCast<GEllipseProgressBarNode>(source);
    if (!other || other == this)
        return;
    // The vertex list is not copied, since the next draw rebuilds it.
    FillColor = other->FillColor;
    MaxVerticesCount = other->MaxVerticesCount;
}

} // namespace qen
