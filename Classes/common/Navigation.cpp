// Scene changes through the registry's factories.
#include "Classes/common/Navigation.h"

#include <algorithm>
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
    tiplow::RefPtr<tiplow::Scene> next = ActivityRegistry::create(activity);
    if (!next) return false;
    if (beforeLeaving) beforeLeaving();
    tiplow::Engine::get().director().replaceScene(next.get());
    return true;
}

int Navigation::neighbour(int activity, int step) {
    const std::vector<int>& walk = ActivityRegistry::game().walk;
    const auto at = std::find(walk.begin(), walk.end(), activity);
    if (at == walk.end()) return kNone;
    const long index = static_cast<long>(at - walk.begin()) + step;
    if (index < 0 || index >= static_cast<long>(walk.size())) return kNone;
    return walk[static_cast<std::size_t>(index)];
}
