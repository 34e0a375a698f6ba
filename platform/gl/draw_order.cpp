#include "platform/gl/draw_order.h"

#include <algorithm>
#include <map>

namespace salvo {

namespace {

bool Overlap(const glm::vec4& a, const glm::vec4& b) {
    return a.x <= b.z && b.x <= a.z && a.y <= b.w && b.y <= a.w;
}

// Consecutive items of one batch share a call: always right, and what is left when whole batches
// cannot be ordered.
std::vector<std::vector<size_t>> Runs(const std::vector<TranslucentItem>& items) {
    std::vector<std::vector<size_t>> draws;
    for (size_t i = 0; i < items.size(); ++i) {
        if (draws.empty() || items[draws.back().front()].batch != items[i].batch) draws.emplace_back();
        draws.back().push_back(i);
    }
    return draws;
}

}  // namespace

std::vector<std::vector<size_t>> OrderTranslucent(const std::vector<TranslucentItem>& items) {
    // The batches in order of their farthest item, each with its items back to front.
    std::map<int, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < items.size(); ++i) {
        auto [it, added] = groupOf.try_emplace(items[i].batch, groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    if (groups.size() <= 1) return groups;

    // Where items of two batches overlap, the farther one's batch must come first.
    const size_t n = groups.size();
    std::vector<std::vector<bool>> before(n, std::vector<bool>(n, false));
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            size_t a = groupOf[items[i].batch], b = groupOf[items[j].batch];
            if (a != b && Overlap(items[i].screen, items[j].screen)) before[a][b] = true;
        }
    // Batches in that order (the farthest first among those free to go); a cycle means no order
    // of whole batches is right.
    std::vector<int> waiting(n, 0);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) waiting[b] += before[a][b];
    std::vector<std::vector<size_t>> draws;
    std::vector<bool> done(n, false);
    for (size_t step = 0; step < n; ++step) {
        size_t next = n;
        for (size_t g = 0; g < n && next == n; ++g)
            if (!done[g] && waiting[g] == 0) next = g;
        if (next == n) return Runs(items);
        done[next] = true;
        for (size_t b = 0; b < n; ++b) waiting[b] -= before[next][b];
        draws.push_back(std::move(groups[next]));
    }
    return draws;
}

}  // namespace salvo
