// The first scene: the splash picture for two seconds, then the title screen.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

class SplashScreen : public tiplow::Layer {
public:
    static tiplow::RefPtr<tiplow::Scene> scene();
    static tiplow::RefPtr<SplashScreen> create();
    [[nodiscard]] const char* className() const override { return "SplashScreen"; }

    void RunMyScene();

private:
    bool init();
};
