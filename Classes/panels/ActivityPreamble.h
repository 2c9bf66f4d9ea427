// What every activity scene does first when it is built (its window, its screen-view hit and
// the host's promotion calls), and the menu panel it carries.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Scene.h"

class BMSMenu;

struct ActivityPreamble {
    // The order in which each activity has always made the host calls around its hit.
    enum class Order {
        kPromotionFirst,    // "mainScreenFalse", "hideMore", then the hit (spa, make-up)
        kHitFirst,          // the hit, "hideMore", "mainScreenFalse" (dress-up)
        kHitFirstHideTwice  // the hit, "hideMore", "mainScreenFalse", "hideMore" (hair salon)
    };

    tiplow::Size window;  // the design resolution the activity is laid out in
    const char* screen;   // the analytics screen name
    Order order;
};

// Sets the window first (every point of the scene and the hit's screen size depend on it),
// then adds the analytics node to `layer` and makes the host calls in the preamble's order.
void startActivityScene(tiplow::Layer& layer, const ActivityPreamble& preamble);

// Builds the menu panel for the current `whichView` and adds it to `layer` at `z`; the panel
// belongs to the layer's tree.
BMSMenu* addMenuPanel(tiplow::Layer& layer, int z);
