// Collects the engine's debug-log lines while a test runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tiplow::test {

// Installs itself as the engine's log sink; restores the previous sink when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> previous_;
};

}  // namespace tiplow::test
