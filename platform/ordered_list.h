// A list of components in the order they were added to their entities, kept up to date as they
// come and go, for a system that visits them every frame without walking the scene. Adding and
// removing cost O(1): a newcomer waits in a side list, a leaver leaves a hole. `Fold` merges the
// newcomers in and closes the holes, once, before the next visit. Each member keeps its place in
// a slot of its own, which the list finds through `slotOf`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/entity.h"

namespace salvo {

template <class T>
class OrderedList {
  public:
    using SlotOf = int32_t& (*)(T&);
    static constexpr int32_t kOut = -1;  // the slot of a component that is not in the list

    explicit OrderedList(SlotOf slotOf) : _slotOf(slotOf) {}

    void Add(T& item) {
        int32_t& slot = _slotOf(item);
        if (slot != kOut) return;
        slot = -2 - static_cast<int32_t>(_pending.size());
        _pending.push_back(&item);
    }

    void Remove(T& item) {
        int32_t& slot = _slotOf(item);
        if (slot == kOut) return;
        if (slot >= 0)
            _items[static_cast<size_t>(slot)] = nullptr;
        else
            _pending[static_cast<size_t>(-2 - slot)] = nullptr;
        ++_holes;
        slot = kOut;
    }

    // Merges the newcomers in by their order of addition and closes the holes. Never while a
    // visit walks `Items()`.
    void Fold() {
        if (_pending.empty() && _holes == 0) return;
        std::erase(_pending, nullptr);
        std::sort(_pending.begin(), _pending.end(),
                  [](const T* a, const T* b) { return a->AddOrder() < b->AddOrder(); });
        std::vector<T*> merged;
        merged.reserve(_items.size() + _pending.size());
        auto p = _pending.begin();
        for (T* item : _items) {
            if (!item) continue;
            while (p != _pending.end() && (*p)->AddOrder() < item->AddOrder()) merged.push_back(*p++);
            merged.push_back(item);
        }
        merged.insert(merged.end(), p, _pending.end());
        for (size_t i = 0; i < merged.size(); ++i) _slotOf(*merged[i]) = static_cast<int32_t>(i);
        _items = std::move(merged);
        _pending.clear();
        _holes = 0;
    }

    // Whether enough came and went since the last fold to be worth one when nothing visits the
    // list: folding costs the whole list, so a list that only needs to stay small folds once its
    // newcomers and holes reach an eighth of it.
    bool Crowded() const { return _pending.size() + _holes > _items.size() / 8 + 32; }

    // Whether the list holds more holes than members: a list that nothing visits folds then, so
    // it never holds more than twice its members, at a cost that the removals since pay for.
    bool Sparse() const { return _holes > _items.size() + _pending.size() - _holes; }

    // The members as of the last fold. A member removed since reads as null; one added since is
    // not there yet.
    const std::vector<T*>& Items() const { return _items; }
    // How many entries wait for the next fold (newcomers, and the holes of those gone since).
    size_t Waiting() const { return _pending.size(); }
    // How many entries the list holds: members, newcomers and holes.
    size_t Entries() const { return _items.size() + _pending.size(); }

  private:
    SlotOf _slotOf;
    std::vector<T*> _items;
    std::vector<T*> _pending;
    size_t _holes = 0;  // entries removed since the last fold
};

}  // namespace salvo
