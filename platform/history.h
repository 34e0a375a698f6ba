// A record of what happened, read back by tests and reports, that must not grow as long as the
// game runs.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace salvo {

// Appends `entry`; once the record holds twice `kept` entries, the oldest half goes. So it holds
// at least the last `kept` and never more than twice that, at an amortised constant cost.
template <class T>
void AppendKept(std::vector<T>& record, T entry, size_t kept) {
    if (record.size() >= 2 * kept)
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(record.size() - kept));
    record.push_back(std::move(entry));
}

}  // namespace salvo
