// Which scene opens for each activity number (the `whichView` values 2 spa, 3 make-up,
// 4 dress-up, 5 hair salon). The chooser and the menu panel open activities only through it.
#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

class ActivityRegistry {
public:
    using Factory = std::function<tiplow::RefPtr<tiplow::Scene>()>;

    static constexpr int kSpa = 2;
    static constexpr int kMakeUp = 3;
    static constexpr int kDressUp = 4;
    static constexpr int kHairSalon = 5;

    // Replaces (or, with an empty factory, removes) the scene factory of an activity.
    static void set(int activity, Factory factory);
    [[nodiscard]] static bool has(int activity);
    // The activity's new scene, or null (logged as "activity not available") when it has none.
    [[nodiscard]] static tiplow::RefPtr<tiplow::Scene> create(int activity);
    // Back to the activities the game is built with.
    static void restoreBuiltIn();
};
