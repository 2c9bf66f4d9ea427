// One row of the spa's tool table: everything the touch handlers need to know about a tool,
// and the hooks through which its treatment (treatments/) acts. The rows are in SpaTools.cpp.
#pragma once

#include "Classes/activities/spa/SpaShared.h"
#include "engine/core/Geometry.h"

class SpaView;

struct SpaTool {
    // Called with the tool's code; a null hook means the tool does nothing at that moment.
    using Hook = void (SpaView::*)(int code);
    // Tap tools only give feedback; hold tools are lifted by a 1 s press or an upward drag.
    enum class Grip { Tap, Hold };

    int code = 0;  // page·100 + index on the page, counted in table order; also its tag
    Grip grip = Grip::Tap;

    // On the shelf, at uniform scale S in its page layer.
    const char* image = nullptr;
    tiplow::Vec2 at;  // design point
    tiplow::Vec2 anchor{0.5f, 0.5f};

    // The held copy that follows the finger (hold tools only), at z-order 25.
    const char* heldImage = nullptr;
    float heldScale = 1;  // times S
    tiplow::Vec2 heldAnchor{0.5f, 0.5f};
    // The held copies are the layer's children in this order (dump paths, draw order at equal
    // z): the page-2 shower's copy comes right after page 1's.
    int heldOrder = -1;
    // Design y the held copy does not rise above (0: it follows the finger everywhere).
    float carryTop = 0;

    // Touch-down on a tap tool: it flashes (opacity 150, back to 255 over 1 s) and clicks.
    bool flashes = false;
    // Tap feedback at touch end: this shelf tool hops (0: none) ...
    int hops = 0;
    // ... but only while the tapped tool stands on the shelf at full opacity ...
    bool hopsWhenShown = false;
    // ... and clicks with the hop.
    bool tapClicks = false;

    // Pick-up: the sound, and whether the blink loop stops and the eyes close (the put-back
    // restarts the loop).
    const char* pickSound = spa::kPickSound;
    bool closesEyes = false;
    // Touch end leaves the eyes as they are: a slice or mask laid on an eye has shut them.
    bool keepsEyes = false;

    Hook onDown = nullptr;     // touch-down on a hold tool, after its pick-up is armed
    Hook onTap = nullptr;      // tap feedback, after the hop and the click
    Hook onPickUp = nullptr;   // lifted: the held copy is under the finger
    Hook onMove = nullptr;     // every touch move of a touch that began on the tool
    Hook onPutBack = nullptr;  // sent back to the shelf: runs after the glide home is set off
    Hook onRelease = nullptr;  // after the put-back, where the held copy was let go
};
