// A synchronous broadcast to an ordered list of handlers, each identified by its owner.
//
// Handlers run in subscription order. A handler removed during a broadcast is skipped if its
// turn has not come yet; one added during a broadcast is first called at the next one.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace salvo {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    void Subscribe(const void* owner, Handler handler) {
        _entries.push_back(std::make_shared<Entry>(Entry{owner, std::move(handler), false}));
    }
    // Removes every handler of the owner; an owner with none is no error.
    void Unsubscribe(const void* owner) {
        for (auto& e : _entries)
            if (e->owner == owner) e->removed = true;
        std::erase_if(_entries, [](const auto& e) { return e->removed; });
    }
    void Invoke(Args... args) {
        auto snapshot = _entries;
        for (auto& e : snapshot)
            if (!e->removed) e->handler(args...);
    }
    size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }

  private:
    struct Entry {
        const void* owner;
        Handler handler;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace salvo
