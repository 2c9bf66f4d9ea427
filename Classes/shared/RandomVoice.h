// The game's random pick from a list of voice lines: entry (int)((r mod 10) · factor).
#pragma once

#include <initializer_list>
#include <vector>

class RandomVoice {
public:
    // A list of up to ten files and its factor (0.3 for three lines weighted 4, 3, 3; 0.2 for
    // two; 0.5 for five ...). An empty list gives null.
    RandomVoice(std::initializer_list<const char*> files, double factor)
        : files_(files), factor_(factor) {}

    // Draws r from the engine's random source.
    [[nodiscard]] const char* pick() const;
    // For a given non-negative r; an index past the end (a factor too large for the list)
    // falls back to the last entry.
    [[nodiscard]] const char* pick(int r) const;
    [[nodiscard]] std::size_t size() const { return files_.size(); }

private:
    std::vector<const char*> files_;
    double factor_;
};
