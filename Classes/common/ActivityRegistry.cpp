// The registry's one table, filled by the composition file on first use.
#include "Classes/common/ActivityRegistry.h"

#include <utility>

#include "engine/core/Log.h"

namespace {

ActivityRegistry::Game& current() {
    static ActivityRegistry::Game game;
    static bool composed = false;
    if (!composed) {
        composed = true;  // before the call: composeGame() comes back through fill()
        composeGame();
    }
    return game;
}

ActivityRegistry::Activity* find(int activity) {
    for (ActivityRegistry::Activity& row : current().activities)
        if (row.id == activity) return &row;
    return nullptr;
}

}  // namespace

void ActivityRegistry::fill(Game game) { current() = std::move(game); }

const ActivityRegistry::Game& ActivityRegistry::game() { return current(); }

void ActivityRegistry::set(int activity, Factory factory) {
    if (Activity* row = find(activity)) {
        row->scene = std::move(factory);
    } else if (factory) {
        current().activities.push_back({.id = activity, .scene = std::move(factory), .button = {}});
    }
}

bool ActivityRegistry::has(int activity) {
    const Activity* row = find(activity);
    return row && row->scene;
}

bool ActivityRegistry::isActivity(int activity) { return find(activity) != nullptr; }

tiplow::RefPtr<tiplow::Scene> ActivityRegistry::create(int activity) {
    const Activity* row = find(activity);
    tiplow::RefPtr<tiplow::Scene> scene = row && row->scene ? row->scene() : nullptr;
    if (!scene) tiplow::logf("activity not available: %d", activity);
    return scene;
}

void ActivityRegistry::restoreBuiltIn() { composeGame(); }
