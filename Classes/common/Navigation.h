// How a scene leads to another without knowing it: to the title, to the chooser, to an
// activity by its number, and which activity is next to another on the previous/next walk.
#pragma once

#include <functional>

class Navigation {
public:
    // What neighbour() gives at either end of the walk and for an activity off it.
    static constexpr int kNone = -1;

    // Each replaces the running scene with a new one, built at the call.
    static void toTitle();
    static void toChooser();
    // Builds the activity's scene; when there is one, runs `beforeLeaving` and replaces the
    // running scene with it. False (logged by the registry) when the activity has no scene:
    // nothing else happens. Where the activity's art is still on its way, all of this waits for
    // it and the answer is true.
    static bool openActivity(int activity, const std::function<void()>& beforeLeaving = {});

    // The activity `step` places (±1) from `activity` on the walk; the walk stops at its ends.
    [[nodiscard]] static int neighbour(int activity, int step);
};
