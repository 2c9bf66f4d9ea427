// A handler that claims single touches when they begin and then follows only those touches.
#pragma once

#include "engine/core/Touch.h"

namespace tiplow {

// Menus are asked before anything at priority 0, so a button over a layer always wins.
constexpr int kMenuHandlerPriority = -128;

struct TargetedTouchHandler {
    virtual ~TargetedTouchHandler() = default;
    // True claims the touch: its moves and its end (or cancel) come to this handler.
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* /*touch*/) {}
    virtual void onTouchEnded(Touch* /*touch*/) {}
    virtual void onTouchCancelled(Touch* /*touch*/) {}
};

}  // namespace tiplow
