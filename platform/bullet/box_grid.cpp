/*
 * Files boxes in the cells of a growing grid and takes them out again. Place refiles a box only
 * when the cells it covers change; File asks Cover to stretch the span and falls back on the large
 * list when it cannot. Unfile relies on the stored range or list slot to find what File wrote, and
 * both keep the row counts by which queries skip empty rows.
 */
#include "platform/bullet/box_grid.h"

#include <algorithm>
#include <cmath>

namespace salvo::detail {

void BoxGrid::Place(uint32_t id, const btVector3& lo, const btVector3& hi) {
    if (id >= _boxes.size()) _boxes.resize(id + 1);
    Box& b = _boxes[id];
    b.lo = lo;
    b.hi = hi;
    const Range range = RangeOf(lo, hi);
    // The new bounds are already stored, and queries test those, so a move within the same cells
    // needs no refiling.
    if (b.filed && range == b.range) return;
    // Must come before the range is replaced, since Unfile walks the old cells.
    if (b.filed) Unfile(id);
    b.range = range;
    File(id);
}

void BoxGrid::Remove(uint32_t id) {
    if (!Holds(id)) return;
    Unfile(id);
}

void BoxGrid::Clear() {
    _boxes.clear();
    _large.clear();
    _cells.clear();
    _rowFilings.clear();
    ++_rowsEpoch;
    _x0 = _z0 = _nx = _nz = 0;
    _stamp = 0;
}

bool BoxGrid::Cover(const Range& r) {
    if (_nx > 0 && r.x0 >= _x0 && r.x1 < _x0 + _nx && r.z0 >= _z0 && r.z1 < _z0 + _nz) return true;
    // Grown to at least twice its size along each side that must grow, so that boxes coming
    // farther out one by one (a track built as the run goes) re-lay the cells a few times only.
    int64_t x0 = r.x0, x1 = r.x1, z0 = r.z0, z1 = r.z1;
    // With a span of columns 0 to 9, a box reaching column 10 stretches it to max(10, 0 + 20 - 1)
    // = 19, twice as wide.
    if (_nx > 0) {
        const int64_t ox1 = int64_t{_x0} + _nx - 1, oz1 = int64_t{_z0} + _nz - 1;
        if (x0 < _x0) x0 = std::min<int64_t>(x0, ox1 - 2 * int64_t{_nx} + 1);
        if (x1 > ox1) x1 = std::max<int64_t>(x1, int64_t{_x0} + 2 * int64_t{_nx} - 1);
        if (z0 < _z0) z0 = std::min<int64_t>(z0, oz1 - 2 * int64_t{_nz} + 1);
        if (z1 > oz1) z1 = std::max<int64_t>(z1, int64_t{_z0} + 2 * int64_t{_nz} - 1);
        x0 = std::min<int64_t>(x0, _x0);
        z0 = std::min<int64_t>(z0, _z0);
        x1 = std::max(x1, ox1);
        z1 = std::max(z1, oz1);
    }
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostSpanCells) {
        // Grown only as far as the box needs, if that fits.
        x0 = std::min<int64_t>(r.x0, _nx > 0 ? _x0 : r.x0);
        z0 = std::min<int64_t>(r.z0, _nx > 0 ? _z0 : r.z0);
        x1 = std::max<int64_t>(r.x1, _nx > 0 ? int64_t{_x0} + _nx - 1 : r.x1);
        z1 = std::max<int64_t>(r.z1, _nx > 0 ? int64_t{_z0} + _nz - 1 : r.z1);
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostSpanCells) return false;
    }
    // Lists and row counts move by the shift of the origin; the epoch stays as it is because no
    // row gains its first box here.
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>((x1 - x0 + 1) * (z1 - z0 + 1)));
    const auto nx = static_cast<int32_t>(x1 - x0 + 1);
    for (int32_t z = 0; z < _nz; ++z)
        for (int32_t x = 0; x < _nx; ++x)
            cells[static_cast<size_t>(z + _z0 - z0) * static_cast<size_t>(nx) +
                  static_cast<size_t>(x + _x0 - x0)] =
                std::move(_cells[static_cast<size_t>(z) * static_cast<size_t>(_nx) + static_cast<size_t>(x)]);
    std::vector<uint32_t> rows(static_cast<size_t>(z1 - z0 + 1), 0);
    for (int32_t z = 0; z < _nz; ++z)
        rows[static_cast<size_t>(z + _z0 - z0)] = _rowFilings[static_cast<size_t>(z)];
    _cells = std::move(cells);
    _rowFilings = std::move(rows);
    _x0 = static_cast<int32_t>(x0);
    _z0 = static_cast<int32_t>(z0);
    _nx = nx;
    _nz = static_cast<int32_t>(z1 - z0 + 1);
    return true;
}

void BoxGrid::File(uint32_t id) {
    Box& b = _boxes[id];
    b.filed = true;
    // 8 by 8 cells is 64 and may still go in the grid; 9 by 8 is 72 and goes in the large list
    // without calling Cover, so it never grows the span.
    b.large = b.range.Cells() > kMostCells || !Cover(b.range);
    if (b.large) {
        b.largeSlot = static_cast<uint32_t>(_large.size());
        _large.push_back(id);
        return;
    }
    for (int32_t z = b.range.z0; z <= b.range.z1; ++z) {
        for (int32_t x = b.range.x0; x <= b.range.x1; ++x) Cell(x, z).push_back(id);
        uint32_t& filings = _rowFilings[static_cast<size_t>(z - _z0)];
        // Puts remembered empty rows out of date; a row that empties needs no such step.
        if (filings == 0) ++_rowsEpoch;
        filings += static_cast<uint32_t>(b.range.x1 - b.range.x0 + 1);
    }
}

void BoxGrid::Unfile(uint32_t id) {
    Box& b = _boxes[id];
    b.filed = false;
    if (b.large) {
        // The last entry fills the gap and learns its new slot; if `id` is itself last, it is
        // overwritten with itself and popped.
        const uint32_t moved = _large.back();
        _large[b.largeSlot] = moved;
        _boxes[moved].largeSlot = b.largeSlot;
        _large.pop_back();
        return;
    }
    for (int32_t z = b.range.z0; z <= b.range.z1; ++z)
        for (int32_t x = b.range.x0; x <= b.range.x1; ++x) {
            std::vector<uint32_t>& cell = Cell(x, z);
            auto it = std::find(cell.begin(), cell.end(), id);
            if (it == cell.end()) continue;
            *it = cell.back();
            cell.pop_back();
            --_rowFilings[static_cast<size_t>(z - _z0)];
        }
}

}  // namespace salvo::detail
