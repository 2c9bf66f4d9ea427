// Design-canvas (768 x 1024, y up) to window conversion: POSX, POSY, the mean factor and the
// plain factors, read afresh from the director's window on every call.
#pragma once

#include "engine/core/Geometry.h"

// Each takes the window explicitly too, so the rule can be checked without a director.
[[nodiscard]] float POSX(tiplow::Size win);
[[nodiscard]] float POSY(tiplow::Size win);
[[nodiscard]] float meanFactor(tiplow::Size win);
[[nodiscard]] float plainX(tiplow::Size win);
[[nodiscard]] float plainY(tiplow::Size win);

// The same for the window currently set.
[[nodiscard]] tiplow::Size windowSize();
[[nodiscard]] float POSX();
[[nodiscard]] float POSY();
[[nodiscard]] float meanFactor();
[[nodiscard]] float plainX();
[[nodiscard]] float plainY();

// Design point through POSX / POSY, and through the plain factors.
[[nodiscard]] tiplow::Vec2 designPoint(float x, float y);
[[nodiscard]] tiplow::Vec2 plainPoint(float x, float y);
[[nodiscard]] tiplow::Vec2 windowCentre();
