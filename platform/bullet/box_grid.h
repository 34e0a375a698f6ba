// A uniform grid of boxes over the ground plane (x and z), for finding what may touch a small
// moving thing without walking everything: each box is filed in the cells it covers, and a query
// visits the boxes of the cells its own box covers, each once, whose boxes overlap it. Boxes that
// cover many cells (a road) are kept in one list that every query looks through instead.
#pragma once

#include <btBulletDynamicsCommon.h>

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

    // Calls visit(id) for each filed box that overlaps [lo, hi], once each.
    template <class Visit>
    void Query(const btVector3& lo, const btVector3& hi, Visit&& visit) {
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
        const Range r = RangeOf(lo, hi);
        if (r.Cells() > kMostQueryCells) {
            for (uint32_t id = 0; id < _boxes.size(); ++id)
                if (_boxes[id].filed && !_boxes[id].large) consider(id);
            return;
        }
        for (int32_t x = r.x0; x <= r.x1; ++x)
            for (int32_t z = r.z0; z <= r.z1; ++z)
                if (const std::vector<uint32_t>* cell = Find(Key(x, z)))
                    for (uint32_t id : *cell) consider(id);
    }

  private:
    // A box covering more cells than this is kept in the list of large ones.
    static constexpr int64_t kMostCells = 64;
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

    static uint64_t Key(int32_t x, int32_t z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    int32_t CellOf(float v) const;
    Range RangeOf(const btVector3& lo, const btVector3& hi) const;
    void File(uint32_t id);
    void Unfile(uint32_t id);
    std::vector<uint32_t>* Find(uint64_t key);
    std::vector<uint32_t>& FindOrAdd(uint64_t key);
    void Grow();

    float _cell;
    float _inverseCell;
    std::vector<Box> _boxes;
    std::vector<uint32_t> _large;
    uint32_t _stamp = 0;
    // Open addressing: a slot holds a cell's key and where its list is, or no list (UINT32_MAX).
    struct Slot {
        uint64_t key = 0;
        uint32_t list = UINT32_MAX;
    };
    std::vector<Slot> _slots;
    std::vector<std::vector<uint32_t>> _lists;
};

}  // namespace salvo::detail
