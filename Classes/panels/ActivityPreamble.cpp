// The activities' shared start: window, analytics hit, promotion calls, menu panel.
#include "Classes/panels/ActivityPreamble.h"

#include "Classes/common/GoogleAnalytics.h"
#include "Classes/common/demoClass.h"
#include "Classes/panels/BMSMenu.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"

namespace {

// Runs the opening steps an activity scene shares and gives it its menu panel. startActivityScene
// fixes the design resolution, then interleaves the hit with the host calls as the preamble's
// order says; addMenuPanel is a separate step.
void sendHit(tiplow::Layer& layer, const char* screen) {
    tiplow::RefPtr<GoogleAnalytics> analytics = tiplow::makeRef<GoogleAnalytics>();
    // The layer holds the node from here on, so it outlives this function's own reference.
    layer.addChild(analytics.get(), 0);
    analytics->call_google_analytics(screen);
}

}  // namespace

void startActivityScene(tiplow::Layer& layer, const ActivityPreamble& preamble) {
    tiplow::Engine::get().director().setDesignResolutionSize(preamble.window.width, preamble.window.height);
    if (preamble.order == ActivityPreamble::Order::kPromotionFirst) {
        demoClass::VIZPromotion_ShowHomeScreenPopup(false);
        demoClass::VIZPromotion_HideMoreButton();
        sendHit(layer, preamble.screen);
        return;
    }
    sendHit(layer, preamble.screen);
    demoClass::VIZPromotion_HideMoreButton();
    demoClass::VIZPromotion_ShowHomeScreenPopup(false);
    if (preamble.order == ActivityPreamble::Order::kHitFirstHideTwice) demoClass::VIZPromotion_HideMoreButton();
}

BMSMenu* addMenuPanel(tiplow::Layer& layer, int z) {
    tiplow::RefPtr<BMSMenu> panel = tiplow::makeRef<BMSMenu>();
    panel->setMenuPanel();
    layer.addChild(panel.get(), z);
    // The pointer is borrowed: it is good for as long as the layer keeps the panel as a child.
    return panel.get();
}
