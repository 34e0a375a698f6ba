/*
 * Passes each queued reward key to the handler subscribed under it, dropping a key that has none.
 */
#include "platform/reward_channel.h"

namespace salvo {

void RewardChannel::Subscribe(const std::string& key, Handler handler) {
    _handlers[key] = std::move(handler);
}

void RewardChannel::Unsubscribe(const std::string& key) {
    _handlers.erase(key);
}

void RewardChannel::Deliver() {
    size_t count = _outbox.size();
    // The empty check covers a handler that calls Deliver itself and so drains the queue early.
    for (size_t i = 0; i < count && !_outbox.empty(); ++i) {
        std::string key = std::move(_outbox.front());
        _outbox.pop_front();
        auto it = _handlers.find(key);
        if (it == _handlers.end()) continue;
        Handler handler = it->second;  // a copy: the handler may unsubscribe itself
        handler(key);
    }
}

}  // namespace salvo
