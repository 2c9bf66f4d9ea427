// The activity table: each activity adds its scene factory to kBuiltIn as it is written.
#include "Classes/common/ActivityRegistry.h"

#include <map>

#include "Classes/activities/dressup/DressUpView.h"
#include "Classes/activities/salon/HairSalon.h"
#include "Classes/activities/makeup/MakeUpView.h"
#include "Classes/activities/spa/SpaView.h"
#include "engine/core/Log.h"

namespace {

// Keeps a changeable map from activity number to scene factory, filled from a constant table on
// first use. Setting, asking, creating and restoring all go through the same map, so a replaced
// factory stays in force until it is set again or the built-in rows are restored.
struct BuiltIn {
    int activity;
    tiplow::RefPtr<tiplow::Scene> (*factory)();
};

// One row per activity that exists in this build; an activity not listed is "not available".
constexpr BuiltIn kBuiltIn[] = {
    {ActivityRegistry::kSpa, &SpaView::scene},
    {ActivityRegistry::kMakeUp, &MakeUpView::scene},
    {ActivityRegistry::kDressUp, &DressUpView::scene},
    {ActivityRegistry::kHairSalon, &HairSalon::scene},
};

void fillBuiltIn(std::map<int, ActivityRegistry::Factory>& t) {
    // Clearing first makes a restore drop added activities too, not just overwrite the built-in
    // ones.
    t.clear();
    for (const BuiltIn& row : kBuiltIn)
        if (row.factory) t[row.activity] = row.factory;
}

// The map is built on the first call. The initialiser fills a local map passed by reference, since
// calling table() from inside it would re-enter an unfinished static.
std::map<int, ActivityRegistry::Factory>& table() {
    static std::map<int, ActivityRegistry::Factory> factories = [] {
        std::map<int, ActivityRegistry::Factory> t;
        fillBuiltIn(t);
        return t;
    }();
    return factories;
}

}  // namespace

void ActivityRegistry::set(int activity, Factory factory) {
    // An empty factory is never stored: has() would report it as present, and create() would throw
    // on calling it.
    if (factory) {
        table()[activity] = std::move(factory);
    } else {
        table().erase(activity);
    }
}

bool ActivityRegistry::has(int activity) { return table().count(activity) != 0; }

tiplow::RefPtr<tiplow::Scene> ActivityRegistry::create(int activity) {
    auto it = table().find(activity);
    // A factory that returns null ends up the same as a missing entry: logged, with null returned.
    tiplow::RefPtr<tiplow::Scene> scene = it == table().end() ? nullptr : it->second();
    if (!scene) tiplow::logf("activity not available: %d", activity);
    return scene;
}

void ActivityRegistry::restoreBuiltIn() { fillBuiltIn(table()); }
