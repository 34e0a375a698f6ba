// A uniform grid of boxes over the ground plane (x and z), for finding what may touch a small
// moving thing without walking everything: each box is filed in the cells it covers, and a query
// visits the boxes of the cells its own box covers, each once, whose boxes overlap it. The cells
// are one array over the span the boxes cover, grown as boxes come farther out; boxes that cover
// many cells (a road), or lie so far out that the span would grow past reason, are kept in one list
// that every query looks through instead.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace salvo::detail {

class BoxGrid {
  public:
    explicit BoxGrid(float cellSize) : _cell(cellSize), _inverseCell(1.0f / cellSize) {}

    // Files box `id` (small numbers: the grid keeps an array by id) or moves it to a new place.
    void Place(uint32_t id, const btVector3& lo, const btVector3& hi);
    void Remove(uint32_t id);
    bool Holds(uint32_t id) const { return id < _boxes.size() && _boxes[id].filed; }
    void Clear();

    // What a query learnt of the rows of cells it covered: when they held nothing, a later query
    // over the same rows finds nothing too while no row has gained its first box since, and needs no
    // look at them. A thing that moves a little each step keeps its rows.
    struct EmptyRows {
        int32_t from = 1, to = 0;  // none
        uint64_t epoch = 0;
    };

    // Calls visit(id) for each filed box that overlaps [lo, hi], once each. With `memo`, a query
    // over rows the memo knows to be empty returns at once, and the memo learns what this one finds.
    template <class Visit>
    void Query(const btVector3& lo, const btVector3& hi, Visit&& visit, EmptyRows* memo = nullptr) {
        const int32_t qz0 = CellOf(lo.z()), qz1 = CellOf(hi.z());
        if (memo && _large.empty() && memo->from == qz0 && memo->to == qz1 && memo->epoch == _rowsEpoch)
            return;
        if (++_stamp == 0) {
            for (Box& b : _boxes) b.stamp = 0;
            _stamp = 1;
        }
        auto consider = [&](uint32_t id) {
            Box& b = _boxes[id];
            if (b.stamp == _stamp) return;
            b.stamp = _stamp;
            if (b.lo.x() > hi.x() || b.hi.x() < lo.x() || b.lo.y() > hi.y() || b.hi.y() < lo.y() ||
                b.lo.z() > hi.z() || b.hi.z() < lo.z())
                return;
            visit(id);
        };
        for (uint32_t id : _large) consider(id);
        // Rows along z first: a small thing between the rows of a track finds them empty and never
        // works out its columns.
        const int32_t z0 = std::max(qz0, _z0), z1 = std::min(qz1, _z0 + _nz - 1);
        int32_t x0 = 0, x1 = -1;
        bool columns = false;
        for (int32_t z = z0; z <= z1; ++z) {
            if (_rowFilings[static_cast<size_t>(z - _z0)] == 0) continue;
            if (!columns) {
                columns = true;
                const int32_t qx0 = CellOf(lo.x()), qx1 = CellOf(hi.x());
                if (int64_t{qx1 - qx0 + 1} * int64_t{qz1 - qz0 + 1} > kMostQueryCells) {
                    for (uint32_t id = 0; id < _boxes.size(); ++id)
                        if (_boxes[id].filed && !_boxes[id].large) consider(id);
                    return;
                }
                x0 = std::max(qx0, _x0);
                x1 = std::min(qx1, _x0 + _nx - 1);
            }
            for (int32_t x = x0; x <= x1; ++x)
                for (uint32_t id : Cell(x, z)) consider(id);
        }
        if (memo) *memo = !columns && _large.empty() ? EmptyRows{qz0, qz1, _rowsEpoch} : EmptyRows{};
    }

  private:
    // A box covering more cells than this is kept in the list of large ones.
    static constexpr int64_t kMostCells = 64;
    // The span never holds more cells than this (a megabyte and a half of empty lists at most; a
    // track sixteen times level 2's takes a tenth of it).
    static constexpr int64_t kMostSpanCells = int64_t{1} << 16;
    // A query covering more cells than this looks through every box instead.
    static constexpr int64_t kMostQueryCells = 256;

    struct Range {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        int64_t Cells() const { return int64_t{x1 - x0 + 1} * int64_t{z1 - z0 + 1}; }
        bool operator==(const Range&) const = default;
    };
    struct Box {
        btVector3 lo, hi;
        Range range;
        uint32_t stamp = 0;
        uint32_t largeSlot = 0;
        bool filed = false;
        bool large = false;
    };

    int32_t CellOf(float v) const {
        // Far-off or broken coordinates fall into the outermost cells rather than overflow (a NaN
        // into the lowest). Rounded down without a call into the maths library.
        constexpr float kEdge = 1e9f;
        float x = v * _inverseCell;
        if (!(x >= -kEdge))
            x = -kEdge;
        else if (x > kEdge)
            x = kEdge;
        const auto cell = static_cast<int32_t>(x);
        return static_cast<float>(cell) > x ? cell - 1 : cell;
    }
    Range RangeOf(const btVector3& lo, const btVector3& hi) const {
        return {CellOf(lo.x()), CellOf(lo.z()), CellOf(hi.x()), CellOf(hi.z())};
    }
    void File(uint32_t id);
    void Unfile(uint32_t id);
    // Grows the span to hold `r`, or says it would grow past kMostSpanCells.
    bool Cover(const Range& r);
    std::vector<uint32_t>& Cell(int32_t x, int32_t z) {
        return _cells[static_cast<size_t>(z - _z0) * static_cast<size_t>(_nx) + static_cast<size_t>(x - _x0)];
    }

    float _cell;
    float _inverseCell;
    std::vector<Box> _boxes;
    std::vector<uint32_t> _large;
    uint32_t _stamp = 0;
    // The span of cells, from (_x0, _z0), _nx by _nz, row by row along z.
    int32_t _x0 = 0, _z0 = 0, _nx = 0, _nz = 0;
    std::vector<std::vector<uint32_t>> _cells;
    // How many filings each row of cells holds (a box counts once a cell), and a count of the times
    // a row gained its first.
    std::vector<uint32_t> _rowFilings;
    uint64_t _rowsEpoch = 1;
};

}  // namespace salvo::detail
