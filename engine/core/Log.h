// The engine's debug log and message-box hook. Lines go to the Engine's log sink (stderr by
// default; the headless runner turns them into "log" events).
#pragma once

#include <string>

namespace tiplow {

// One debug-log line, as given.
void log(const std::string& text);

// printf-style debug log line; the result is truncated at 4 KiB, never overflows.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows a message box (on platforms without one it is logged).
void messageBox(const std::string& title, const std::string& text);

}  // namespace tiplow
