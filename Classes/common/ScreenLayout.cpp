// Screen-relative layout factors.
#include "Classes/common/ScreenLayout.h"

#include "engine/core/Director.h"
#include "engine/core/Engine.h"

using tiplow::Size;
using tiplow::Vec2;

// Converts design coordinates to window coordinates with one factor per axis. POSX and POSY swap
// the canvas sides once the window is wider than tall, while a square window divides both axes by
// 1024.
float POSX(Size win) { return win.width < win.height ? win.width / 768.0f : win.width / 1024.0f; }
float POSY(Size win) { return win.width <= win.height ? win.height / 1024.0f : win.height / 768.0f; }
float meanFactor(Size win) { return (POSX(win) + POSY(win)) / 2.0f; }
// Orientation is ignored here: a 1024 x 768 window gives 1.33 and 0.75, where POSX and POSY both
// give 1.
float plainX(Size win) { return win.width / 768.0f; }
float plainY(Size win) { return win.height / 1024.0f; }

Size windowSize() { return tiplow::Engine::get().director().getWinSize(); }
float POSX() { return POSX(windowSize()); }
float POSY() { return POSY(windowSize()); }
float meanFactor() { return meanFactor(windowSize()); }
float plainX() { return plainX(windowSize()); }
float plainY() { return plainY(windowSize()); }

Vec2 designPoint(float x, float y) { return {x * POSX(), y * POSY()}; }
Vec2 plainPoint(float x, float y) { return {x * plainX(), y * plainY()}; }
Vec2 windowCentre() {
    const Size win = windowSize();
    return {win.width / 2.0f, win.height / 2.0f};
}
