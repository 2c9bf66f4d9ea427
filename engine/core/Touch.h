// One finger on the screen, in window points (origin bottom-left, y up).
#pragma once

#include <vector>

#include "engine/core/Geometry.h"

namespace tiplow {

struct Touch {
    int id = 0;
    Vec2 location;          // now, window points
    Vec2 previousLocation;  // at the previous event of this finger
    Vec2 startLocation;     // where it went down
    Vec2 frameLocation;     // now, frame pixels (y down), as the platform reported it

    [[nodiscard]] Vec2 getLocation() const { return location; }
    [[nodiscard]] Vec2 getPreviousLocation() const { return previousLocation; }
    [[nodiscard]] Vec2 getStartLocation() const { return startLocation; }
};

using TouchSet = std::vector<Touch*>;

}  // namespace tiplow
