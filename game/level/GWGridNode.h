#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/math/Vector2d.h"
#include "scene/BaseNode.h"

namespace qen {

// The road offset of one grid cell: from the cell's centre to the road's
// centreline, in world units.
struct SCellOffset {
    s8 dx = 0;
    s8 dy = 0;
};

// A cell of the walk grid.
struct SGridCell {
    s32 column = 0;
    s32 row = 0;

    bool operator==(const SGridCell& other) const { return column == other.column && row == other.row; }
    bool operator!=(const SGridCell& other) const { return !(*this == other); }
};

// The walk grid of a level ("WGrid" in the level's scene file): equal cells
// laid over the playing field from the node's Position, each row sheared
// right by Skew units per row, with one byte per cell telling whether a road
// passes (0) or not (255). The roads are the visible spline nodes under the
// grid's sibling "SplineRoads"; rasterizeRoads marks the cells they cross
// and keeps, per road cell, the offset from its centre to the road so that
// walks follow the drawn road. Rotation and scale of the node play no part.
//
// A cell size below one unit is refused when the grid is loaded (a log
// line; the grid then has no cells and isUsable answers false), and so is a
// grid of more than kMaxCellCount cells.
class GWGridNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GWGridNode,
                         BaseNode,
                         2023,
                         L"GWGridNode",
                         QEN_PROPERTY("CellSize", setCellSize, getCellSize),
                         QEN_PROPERTY("Skew", setSkew, getSkew),
                         QEN_PROPERTY("ShowGrid", setShowGrid, getShowGrid))
    QEN_NODE_CLONE(GWGridNode)

public:
    static constexpr u8 kRoadCell = 0;
    static constexpr u8 kNoRoadCell = 255;
    static constexpr f32 kDefaultCellSize = 32.f;
    // The property setter keeps Skew within this magnitude; scene files may
    // give more.
    static constexpr f32 kMaxSetSkew = 10.f;
    static constexpr f32 kSkewEpsilon = 1e-6f;
    static constexpr f32 kMinCellSize = 1.f;
    // Offsets are signed bytes; a half cell beyond this is cut to it.
    static constexpr s32 kMaxOffset = 127;
    // Far beyond any level (a screen takes some 40 x 24 cells), small enough
    // that the path finder's arrays stay near 12 MB.
    static constexpr u32 kMaxCellCount = 512u * 512u;
    // The render item of the grid's own drawing.
    static constexpr f32 kOverlayDepth = 10000.f;

    explicit GWGridNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);

    // --- BaseNode operations ----------------------------------------------

    void collectRenderItems(RenderList& list) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    // Sizes the cell arrays from Bounds and CellSize (see afterLoad).
    void onLoaded() override { afterLoad(); }
    void copyValuesFrom(const BaseNode* source) override;

    // --- The grid ----------------------------------------------------------

    // columns := ceil(Bounds.x / CellSize.x), rows likewise; every cell no
    // road, every offset zero. Refuses (log line, no cells) a cell size
    // below kMinCellSize and more than kMaxCellCount cells.
    void afterLoad();
    // Marks the cells the visible road splines cross and fills their
    // offsets. Nothing without "SplineRoads" beside the grid.
    void rasterizeRoads();

    // True when the grid has cells (its load was not refused).
    bool isUsable() const { return Columns > 0 && Rows > 0; }

    // The road offset of a cell; zero outside the grid.
    SCellOffset getCellOffset(s32 column, s32 row) const;
    // The cell a point in the parent's space falls into (each quotient
    // truncated toward zero); it may lie outside the grid.
    SGridCell cellAt(const core::vector2df& point) const;
    // The same for a point in the grid's own space (its Position not
    // subtracted): the footprints of on-road objects.
    SGridCell localCellAt(const core::vector2df& point) const;
    // The centre of a cell in the parent's space, without its road offset.
    core::vector2df cellCentre(s32 column, s32 row) const;
    // The centre moved by the cell's road offset.
    core::vector2df roadPoint(s32 column, s32 row) const;
    bool containsCell(s32 column, s32 row) const { return column >= 0 && row >= 0 && column < Columns && row < Rows; }
    u8 getCell(s32 column, s32 row) const {
        return containsCell(column, row) ? Cells[static_cast<u32>(column + row * Columns)] : kNoRoadCell;
    }
    bool isRoadCell(s32 column, s32 row) const { return getCell(column, row) == kRoadCell; }

    const core::array<u8>& getCells() const { return Cells; }
    s32 getColumns() const { return Columns; }
    s32 getRows() const { return Rows; }

    void setCellSize(const core::vector2df& size) { CellSize = size; }
    const core::vector2df& getCellSize() const { return CellSize; }
    // Clamped to [-kMaxSetSkew, kMaxSetSkew].
    void setSkew(f32 skew);
    f32 getSkew() const { return RowSkew; }
    void setShowGrid(bool show) { ShowGrid = show; }
    bool getShowGrid() const { return ShowGrid; }

private:
    void rasterizeSpline(const BaseNode& spline, const BaseNode& roads, core::array<u8>& visits);
    // Writes the offset of a cell the road has left.
    void finishCell(u32 index, const core::vector2df& best, core::array<u8>& visits, bool last);
    SCellOffset clampOffset(const core::vector2df& offset) const;

    core::vector2df CellSize{kDefaultCellSize, kDefaultCellSize};
    core::array<u8> Cells;
    core::array<SCellOffset> Offsets;
    bool ShowGrid = true;
    s32 Columns = 0;
    s32 Rows = 0;
    f32 RowSkew = 0.f;
};

} // namespace qen
