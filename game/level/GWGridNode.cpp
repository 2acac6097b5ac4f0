/*
 * Divides the playing field into sheared cells and records which of them the roads cross and how
 * far each road runs from the cell's centre. afterLoad sizes the two parallel arrays, Cells and
 * Offsets, from Bounds and CellSize; rasterizeRoads then walks the splines in small steps and
 * fills both. The queries turn points into cells and back with the same row shear. After a change
 * of Bounds or CellSize afterLoad has to run again, as the arrays keep their old size until then.
 */
#include "game/level/GWGridNode.h"

#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "game/nodes/GSplineNode.h"

#include <algorithm>
#include <cmath>

namespace qen {

namespace {

// The adaptive sampling of a road: about fifteen samples per cell diagonal,
// the parameter step kept within these bounds.
constexpr f32 kFirstStep = 0.005f;
// The lower bound makes the sampling loop end: from 0 to 1 it takes at most some 3334 steps.
constexpr f32 kMinStep = 0.0003f;
constexpr f32 kMaxStep = 0.01f;
constexpr f32 kSamplesPerDiagonal = 15.f;
// Closer samples than this leave the step at its largest.
constexpr f32 kMinSampleDistance = 1e-6f;

const SCellOffset kZeroCellOffset;

// A quotient truncated toward zero; far-off values (and not-a-number)
// become an index no grid has.
s32 truncateIndex(f32 quotient) {
    // The limit is 2^30, well inside s32, because converting a float that does not fit is
    // undefined. Truncation maps -0.4 to 0, so a point slightly left of or above the grid still
    // counts as column or row 0.
    constexpr f32 kFar = 1073741824.f;
    if (!(quotient > -kFar && quotient < kFar))
        return -(1 << 30);
    return static_cast<s32>(quotient);
}

f32 distanceBetween(const core::vector2df& a, const core::vector2df& b) {
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The next step of the parameter, aiming at a chord of `chord` units.
f32 adaptStep(GSplineCurve& curve, f32 t, f32 step, f32 chord, const core::vector2df& from) {
    // Each pass scales the step by wanted over measured distance: a step of 0.005 that covers 6
    // units with a chord of 3 becomes 0.0025. The second pass measures again with the new step,
    // since a curve's speed varies along it.
    for (int pass = 0; pass < 2; ++pass) {
        const f32 d = distanceBetween(from, curve.getPointAt(t + step));
        step = d > kMinSampleDistance ? step * chord / d : kMaxStep;
        if (!(step < kMaxStep)) // also a step that is not a number
            step = kMaxStep;
    }
    return std::max(kMinStep, std::min(step, kMaxStep));
}

} // namespace

GWGridNode::GWGridNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

// --- Properties --------------------------------------------------------------------

void GWGridNode::setSkew(f32 skew) { RowSkew = std::max(-kMaxSetSkew, std::min(skew, kMaxSetSkew)); }

// Only values that differ from the defaults are written. Cells and offsets are left out, as they
// are rebuilt from the bounds and the roads.
void GWGridNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (CellSize.x != kDefaultCellSize || CellSize.y != kDefaultCellSize)
        out.setVector2d("CellSize", CellSize);
    if (std::fabs(RowSkew) > kSkewEpsilon)
        out.setFloat("Skew", RowSkew);
    if (!ShowGrid)
        out.setBool("ShowGrid", false);
}

void GWGridNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    // The grid's Skew is its row shear, not the node's skew transform.
    BaseNode::setSkew(core::vector2df());
    // These reads go straight to the fields, past the clamp of setSkew: a Skew of 12 stays 12
    // here, while setSkew(12) gives 10. The cell size is checked later, in afterLoad.
    readPresent(in, "CellSize", CellSize);
    readPresent(in, "Skew", RowSkew);
    readPresent(in, "ShowGrid", ShowGrid);
}

void GWGridNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const GWGridNode* grid = nodeCast<GWGridNode>(source);
    // Copying a grid onto itself must stop here, or the code below would zero its own offsets.
    if (!grid || grid == this)
        return;
    CellSize = grid->CellSize;
    Columns = grid->Columns;
    Rows = grid->Rows;
    RowSkew = grid->RowSkew;
    ShowGrid = grid->ShowGrid;
    Cells = grid->Cells;
    // Offsets are not copied; a copy has zero offsets of the same size.
    Offsets.set_used(0);
    // Offsets must stay as long as Cells, because finishCell indexes both with one index. Until
    // rasterizeRoads runs on the copy, its roadPoint equals cellCentre.
    Offsets.setCapacity(Cells.size());
    for (u32 i = 0; i < Cells.size(); ++i)
        Offsets.push_back(SCellOffset());
}

void GWGridNode::collectRenderItems(RenderList& list) {
    if (!isVisible())
        return;
    // A fully transparent grid drops only its own item; its children are still collected.
    if (getAbsoluteColor().getAlpha() > 0)
        list.push_back({this, nullptr, kOverlayDepth});
    for (BaseNode* child : getChildren())
        child->collectRenderItems(list);
}

// --- Geometry ----------------------------------------------------------------------

void GWGridNode::afterLoad() {
    // Emptied before the checks, so that each early return leaves a grid for which isUsable
    // answers false.
    Cells.clear();
    Offsets.clear();
    Columns = 0;
    Rows = 0;
    // Written as a negated comparison so that a size that is not a number is refused too.
    if (!(CellSize.x >= kMinCellSize) || !(CellSize.y >= kMinCellSize)) {
        core::log(ELL_ERROR,
                  "Walk grid: cell size %g x %g is below %g, the level has no walk grid",
                  CellSize.x,
                  CellSize.y,
                  kMinCellSize);
        return;
    }
    // Rounded up, so a partly covered cell counts: a width of 800 with cells of 32 gives 25
    // columns, 801 gives 26.
    const f64 columns = std::ceil(static_cast<f64>(getBounds().x) / CellSize.x);
    const f64 rows = std::ceil(static_cast<f64>(getBounds().y) / CellSize.y);
    if (!(columns >= 1.0) || !(rows >= 1.0))
        return;
    // Compared as f64 before the conversion to s32, so neither the casts nor Columns * Rows can
    // overflow. For example, 1000 x 300 cells exceed the limit of 262144.
    if (columns * rows > static_cast<f64>(kMaxCellCount)) {
        core::log(
            ELL_ERROR, "Walk grid: %g x %g cells exceed %u, the level has no walk grid", columns, rows, kMaxCellCount);
        return;
    }
    Columns = static_cast<s32>(columns);
    Rows = static_cast<s32>(rows);
    const u32 count = static_cast<u32>(Columns * Rows);
    Cells.setCapacity(count);
    Offsets.setCapacity(count);
    for (u32 i = 0; i < count; ++i) {
        Cells.push_back(kNoRoadCell);
        Offsets.push_back(SCellOffset());
    }
}

SCellOffset GWGridNode::getCellOffset(s32 column, s32 row) const {
    if (!containsCell(column, row))
        return kZeroCellOffset;
    // Cells are stored row by row: with 25 columns, column 3 of row 2 has index 53.
    const u32 index = static_cast<u32>(column + row * Columns);
    return index < Offsets.size() ? Offsets[index] : kZeroCellOffset;
}

SGridCell GWGridNode::localCellAt(const core::vector2df& point) const {
    SGridCell cell;
    // The row has to come first, because the shear to take off x depends on it. With cells of 32 x
    // 32 and a skew of 4, the point (75, 70) lies in row 2, and (75 - 8) / 32 puts it in column 2.
    cell.row = truncateIndex(point.y / CellSize.y);
    cell.column = truncateIndex((point.x - static_cast<f32>(cell.row) * RowSkew) / CellSize.x);
    return cell;
}

SGridCell GWGridNode::cellAt(const core::vector2df& point) const {
    const core::vector3df& origin = getPosition();
    return localCellAt(core::vector2df(point.x - origin.x, point.y - origin.y));
}

core::vector2df GWGridNode::cellCentre(s32 column, s32 row) const {
    const core::vector3df& origin = getPosition();
    // The inverse of cellAt: a row is shifted as a whole, so the shear uses the row number without
    // the half. In the same example, column 2 of row 2 has its centre at (88, 80) from the
    // Position.
    return core::vector2df(origin.x + (static_cast<f32>(column) + 0.5f) * CellSize.x + static_cast<f32>(row) * RowSkew,
                           origin.y + (static_cast<f32>(row) + 0.5f) * CellSize.y);
}

core::vector2df GWGridNode::roadPoint(s32 column, s32 row) const {
    const SCellOffset offset = getCellOffset(column, row);
    const core::vector2df centre = cellCentre(column, row);
    return core::vector2df(centre.x + offset.dx, centre.y + offset.dy);
}

// --- Rasterisation -----------------------------------------------------------------

SCellOffset GWGridNode::clampOffset(const core::vector2df& offset) const {
    const f32 halfW = CellSize.x / 2.f;
    const f32 halfH = CellSize.y / 2.f;
    const f32 limit = static_cast<f32>(kMaxOffset);
    SCellOffset result;
    // Cut to half a cell and then to the range of a signed byte, so the cast always fits: a cell
    // 300 wide allows 127, not 150. The cast drops the fraction, so 5.8 is stored as 5.
    result.dx = static_cast<s8>(std::max(-limit, std::min(std::max(-halfW, std::min(offset.x, halfW)), limit)));
    result.dy = static_cast<s8>(std::max(-limit, std::min(std::max(-halfH, std::min(offset.y, halfH)), limit)));
    return result;
}

void GWGridNode::finishCell(u32 index, const core::vector2df& best, core::array<u8>& visits, bool last) {
    const SCellOffset offset = clampOffset(best);
    // The first visit replaces the offset and later ones are averaged with the stored value, not
    // over all visits: 10, then 4, gives 7, and then 2 gives 4.
    if (last || visits[index] == 0) {
        Offsets[index] = offset;
    } else {
        SCellOffset& old = Offsets[index];
        old.dx = static_cast<s8>((old.dx + offset.dx) / 2);
        old.dy = static_cast<s8>((old.dy + offset.dy) / 2);
    }
    Cells[index] = kRoadCell;
    // The end of a road is not counted as a visit, so a road that next crosses a cell known only
    // as an end replaces its offset. The counter stops at 255 so that it cannot wrap to 0 and look
    // unvisited.
    if (!last && visits[index] < 255)
        ++visits[index];
}

void GWGridNode::rasterizeRoads() {
    if (!isUsable() || !getParent())
        return;
    BaseNode* roads = getParent()->findChildByName(SNameId("SplineRoads"), 1);
    if (!roads)
        return;
    // One set of counters serves all roads, so that crossing roads are averaged where they meet.
    // Cells is not reset here; marks of an earlier call stay until afterLoad.
    core::array<u8> visits;
    visits.setCapacity(Cells.size());
    for (u32 i = 0; i < Cells.size(); ++i)
        visits.push_back(0);
    for (BaseNode* child : roads->getChildren()) {
        if (child->isVisible() && nodeCast<GSplineNode>(child))
            rasterizeSpline(*child, *roads, visits);
    }
}

void GWGridNode::rasterizeSpline(const BaseNode& splineNode, const BaseNode& roads, core::array<u8>& visits) {
    // The caller has already checked the node's type, so the cast is dereferenced without a test.
    GSplineCurve curve = nodeCast<const GSplineNode>(&splineNode)->getCurve();
    // A curve of one point answers the zero vector everywhere: it would
    // mark the cell under the spline node's origin, which it never passes.
    if (curve.getPointCount() < 2)
        return;
    const core::vector3df& origin = getPosition();
    // Takes curve points into the grid's own space by translation only: with pivots at 0, a spline
    // at 100 under roads at 20 and a grid at 50 give 70.
    const core::vector2df offset(splineNode.getPosition().x - splineNode.getPivotPoint().x + roads.getPosition().x -
                                     roads.getPivotPoint().x - origin.x,
                                 splineNode.getPosition().y - splineNode.getPivotPoint().y + roads.getPosition().y -
                                     roads.getPivotPoint().y - origin.y);
    // For cells of 32 x 32 the diagonal is about 45.3, so samples lie about 3 units apart.
    const f32 chord = std::sqrt(CellSize.x * CellSize.x + CellSize.y * CellSize.y) / kSamplesPerDiagonal;

    s32 current = -1;
    core::vector2df centre;
    core::vector2df best;
    f32 bestSquared = 0.f;
    f32 step = kFirstStep;
    f32 t = 0.f;
    core::vector2df point = curve.getPointAt(0.f);
    // The step is taken at the top, so the continue statements below cannot stall the loop. Each
    // pass files the sample before the step; the one that lands beyond 1 is computed but not
    // filed.
    while (t <= 1.f) {
        const core::vector2df previous = point;
        step = adaptStep(curve, t, step, chord, previous);
        t += step;
        point = curve.getPointAt(t);

        // The cell of the sample before the step.
        const core::vector2df local(previous.x + offset.x, previous.y + offset.y);
        const s32 row = truncateIndex(local.y / CellSize.y);
        const s32 column = truncateIndex((local.x - RowSkew * static_cast<f32>(row)) / CellSize.x);
        // Samples outside the grid leave the current cell open, so a road that leaves the grid and
        // returns to the same cell makes one visit.
        if (!containsCell(column, row))
            continue;
        const s32 index = column + row * Columns;
        if (index == current) {
            const core::vector2df d(local.x - centre.x, local.y - centre.y);
            const f32 squared = d.x * d.x + d.y * d.y;
            // Of all samples in one visit the one nearest the centre supplies the offset; squared
            // distances are enough to compare.
            if (squared < bestSquared) {
                best = d;
                bestSquared = squared;
            }
            continue;
        }
        // The road has entered another cell, so the previous one is complete and can be stored.
        if (current >= 0)
            finishCell(static_cast<u32>(current), best, visits, false);
        current = index;
        centre = core::vector2df((static_cast<f32>(column) + 0.5f) * CellSize.x + static_cast<f32>(row) * RowSkew,
                                 (static_cast<f32>(row) + 0.5f) * CellSize.y);
        best = core::vector2df(local.x - centre.x, local.y - centre.y);
        bestSquared = best.x * best.x + best.y * best.y;
    }
    // The last cell of a road is overwritten, never averaged.
    if (current >= 0)
        finishCell(static_cast<u32>(current), best, visits, true);
}

} // namespace qen
