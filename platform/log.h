// The debug log: plain text lines, kept for reports and tests, echoed to stderr when asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace salvo {

class Log {
  public:
    static constexpr size_t kKeptLines = 2000;

    void Write(std::string line);
    // The last `count` lines, oldest first.
    std::vector<std::string> Last(size_t count) const;
    const std::deque<std::string>& Lines() const { return _lines; }
    void Clear() { _lines.clear(); }
    void SetEcho(bool echo) { _echo = echo; }

  private:
    std::deque<std::string> _lines;
    bool _echo = false;
};

// Writes a line to the running engine's log.
void LogLine(std::string line);

}  // namespace salvo
