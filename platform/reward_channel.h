// The ad service's native-message channel: when a rewarded video pays out, the service sends its
// reward key back here, and the handler subscribed under that key is called with it, always on the
// frame thread, at the frame's input step (Deliver).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

namespace salvo {

class RewardChannel {
  public:
    using Handler = std::function<void(const std::string& message)>;

    // One handler per key; subscribing again replaces it. Unsubscribing an unknown key does nothing.
    void Subscribe(const std::string& key, Handler handler);
    void Unsubscribe(const std::string& key);
    bool IsSubscribed(const std::string& key) const { return _handlers.count(key) != 0; }
    size_t SubscriptionCount() const { return _handlers.size(); }

    // Queues a reward report for `key`; it reaches its handler at the next Deliver.
    void Report(std::string key) { _outbox.push_back(std::move(key)); }
    // Hands the reports queued before this call to their handlers; a handler that asks for more
    // waits a frame.
    void Deliver();

  private:
    std::map<std::string, Handler> _handlers;
    std::deque<std::string> _outbox;
};

}  // namespace salvo
