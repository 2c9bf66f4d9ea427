// Which scene opens for each activity number, how the chooser shows each activity, the order
// previous and next walk, and the title screen and chooser every scene can lead back to. The
// bottom of the game's navigation: it names no scene; the composition file fills it.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

class ActivityRegistry {
public:
    using Factory = std::function<tiplow::RefPtr<tiplow::Scene>()>;

    // The `whichView` numbers of the four activities (0 and 1 are the chooser and the title).
    static constexpr int kSpa = 2;
    static constexpr int kMakeUp = 3;
    static constexpr int kDressUp = 4;
    static constexpr int kHairSalon = 5;

    // An activity's picture button on the chooser.
    struct ChooserButton {
        const char* image = nullptr;  // null: the activity has no button
        int tag = 0;                  // the item's tag; the chooser keeps 0 (back) and 4 (language)
        tiplow::Vec2 at;              // design point
        // Left out of the chooser's lists of items it disables on a press and of menus it
        // re-enables every frame: the armed flag alone keeps it from a second press.
        bool armedFlagOnly = false;
    };

    struct Activity {
        int id = 0;
        Factory scene;  // empty: "not available"
        ChooserButton button;
    };

    struct Game {
        Factory title;
        Factory chooser;
        std::vector<Activity> activities;  // in the order the chooser builds their buttons
        std::vector<int> walk;             // the order previous and next walk, ends included
    };

    // Replaces everything the registry holds (the composition file's one call).
    static void fill(Game game);
    [[nodiscard]] static const Game& game();

    // Replaces (or, with an empty factory, removes) the scene factory of an activity; the
    // activity keeps its chooser button.
    static void set(int activity, Factory factory);
    [[nodiscard]] static bool has(int activity);
    // Whether the number is one of the game's activities at all, with a scene or without.
    [[nodiscard]] static bool isActivity(int activity);
    // The activity's new scene, or null (logged as "activity not available") when it has none.
    [[nodiscard]] static tiplow::RefPtr<tiplow::Scene> create(int activity);
    // Back to the scenes the game is built with.
    static void restoreBuiltIn();
};

// Fills the registry with the game's own scenes. Defined by the one file that names them all,
// Classes/app/GameComposition.cpp, and called by start-up; the registry also calls it on first
// use and in restoreBuiltIn(), so a scene started on its own (a test, a benchmark) still finds
// the chooser. A function the linker must find, where a self-registering static in a static
// library could silently be left out.
void composeGame();
