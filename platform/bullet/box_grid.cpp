#include "platform/bullet/box_grid.h"

#include <algorithm>
#include <cmath>

namespace salvo::detail {

int32_t BoxGrid::CellOf(float v) const {
    // Far-off or broken coordinates fall into the outermost cells rather than overflow.
    constexpr float kEdge = 1e9f;
    const float cell = std::floor(std::clamp(v * _inverseCell, -kEdge, kEdge));
    return static_cast<int32_t>(cell);
}

BoxGrid::Range BoxGrid::RangeOf(const btVector3& lo, const btVector3& hi) const {
    return {CellOf(lo.x()), CellOf(lo.z()), CellOf(hi.x()), CellOf(hi.z())};
}

void BoxGrid::Place(uint32_t id, const btVector3& lo, const btVector3& hi) {
    if (id >= _boxes.size()) _boxes.resize(id + 1);
    Box& b = _boxes[id];
    b.lo = lo;
    b.hi = hi;
    const Range range = RangeOf(lo, hi);
    if (b.filed && range == b.range) return;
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
    _slots.clear();
    _lists.clear();
    _stamp = 0;
}

void BoxGrid::File(uint32_t id) {
    Box& b = _boxes[id];
    b.filed = true;
    b.large = b.range.Cells() > kMostCells;
    if (b.large) {
        b.largeSlot = static_cast<uint32_t>(_large.size());
        _large.push_back(id);
        return;
    }
    for (int32_t x = b.range.x0; x <= b.range.x1; ++x)
        for (int32_t z = b.range.z0; z <= b.range.z1; ++z) FindOrAdd(Key(x, z)).push_back(id);
}

void BoxGrid::Unfile(uint32_t id) {
    Box& b = _boxes[id];
    b.filed = false;
    if (b.large) {
        const uint32_t moved = _large.back();
        _large[b.largeSlot] = moved;
        _boxes[moved].largeSlot = b.largeSlot;
        _large.pop_back();
        return;
    }
    for (int32_t x = b.range.x0; x <= b.range.x1; ++x)
        for (int32_t z = b.range.z0; z <= b.range.z1; ++z)
            if (std::vector<uint32_t>* cell = Find(Key(x, z))) {
                auto it = std::find(cell->begin(), cell->end(), id);
                if (it == cell->end()) continue;
                *it = cell->back();
                cell->pop_back();
            }
}

namespace {
uint64_t Mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return k;
}
}  // namespace

std::vector<uint32_t>* BoxGrid::Find(uint64_t key) {
    if (_slots.empty()) return nullptr;
    const size_t mask = _slots.size() - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
        const Slot& s = _slots[i];
        if (s.list == UINT32_MAX) return nullptr;
        if (s.key == key) return &_lists[s.list];
    }
}

std::vector<uint32_t>& BoxGrid::FindOrAdd(uint64_t key) {
    // Cells are never taken out (an empty one stays for the next box there): at most half full.
    if ((_lists.size() + 1) * 2 > _slots.size()) Grow();
    const size_t mask = _slots.size() - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
        Slot& s = _slots[i];
        if (s.list == UINT32_MAX) {
            s.key = key;
            s.list = static_cast<uint32_t>(_lists.size());
            _lists.emplace_back();
            return _lists.back();
        }
        if (s.key == key) return _lists[s.list];
    }
}

void BoxGrid::Grow() {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    const size_t mask = _slots.size() - 1;
    for (const Slot& s : old) {
        if (s.list == UINT32_MAX) continue;
        size_t i = Mix(s.key) & mask;
        while (_slots[i].list != UINT32_MAX) i = (i + 1) & mask;
        _slots[i] = s;
    }
}

}  // namespace salvo::detail
