// Scene changes through the registry's factories.
#include "Classes/common/Navigation.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Classes/common/ActivityRegistry.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

void show(const ActivityRegistry::Factory& factory, const char* what) {
    tiplow::RefPtr<tiplow::Scene> scene = factory ? factory() : nullptr;
    if (!scene) {
        tiplow::logf("no %s scene to show", what);
        return;
    }
    tiplow::Engine::get().director().replaceScene(scene.get());
}

}  // namespace

void Navigation::toTitle() { show(ActivityRegistry::game().title, "title"); }

void Navigation::toChooser() { show(ActivityRegistry::game().chooser, "chooser"); }

bool Navigation::openActivity(int activity, const std::function<void()>& beforeLeaving) {
    if (!ActivityRegistry::has(activity)) {
        (void)ActivityRegistry::create(activity);  // logs that there is none
        return false;
    }
    auto open = [activity, beforeLeaving] {
        tiplow::RefPtr<tiplow::Scene> next = ActivityRegistry::create(activity);
        if (!next) return false;
        if (beforeLeaving) beforeLeaving();
        tiplow::Engine::get().director().replaceScene(next.get());
        return true;
    };
    // A streamed pack may not hold the activity's art yet: the platform then holds input and
    // shows its waiting animation, and the scene is built once the art is in. Everywhere else
    // the call runs at once and its result is the answer.
    auto opened = std::make_shared<std::optional<bool>>();
    tiplow::Engine::get().whenPartPresent("activity-" + std::to_string(activity),
                                          [open, opened] { *opened = open(); });
    return opened->value_or(true);
}

int Navigation::neighbour(int activity, int step) {
    const std::vector<int>& walk = ActivityRegistry::game().walk;
    const auto at = std::find(walk.begin(), walk.end(), activity);
    if (at == walk.end()) return kNone;
    const long index = static_cast<long>(at - walk.begin()) + step;
    if (index < 0 || index >= static_cast<long>(walk.size())) return kNone;
    return walk[static_cast<std::size_t>(index)];
}
