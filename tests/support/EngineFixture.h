// A fresh engine with a running scene and a virtual clock, for engine and game tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/core/Scene.h"

namespace tiplow::test {

// Keeps every event and log line the engine reports.
class RecordingSink : public EventSink {
public:
    void emit(nlohmann::json event) override { events.push_back(std::move(event)); }
    std::vector<nlohmann::json> events;
};

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        Engine& engine = Engine::get();
        engine.reset();
        engine.setEventSink(&sink);
        engine.setLogSink([this](const std::string& line) { logs.push_back(line); });
        scene = Scene::create();
        engine.director().runWithScene(scene);
    }
    void TearDown() override {
        Engine& engine = Engine::get();
        scene = nullptr;
        engine.reset();
        engine.setEventSink(nullptr);
        engine.setLogSink(nullptr);
    }
    // Advances n frames of exactly 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Engine::get().director().mainLoop(kFrame);
    }
    [[nodiscard]] bool logged(const std::string& part) const {
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    RefPtr<Scene> scene;
    RecordingSink sink;
    std::vector<std::string> logs;
};

}  // namespace tiplow::test
