// Shared fixture of the input tests: a fresh engine with a dispatcher and a running scene,
// touch helpers in window points, and recording handlers, layers and renderer.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"

namespace tiplow {
// Readable failures for the geometry the tests compare.
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "[" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << "]";
}
}  // namespace tiplow

namespace tiplow::test {

using Journal = std::vector<std::string>;

// A targeted handler that writes "name:phase" for every call and claims when told to.
struct RecordingHandler : TargetedTouchHandler {
    RecordingHandler(std::string name, Journal& journal, bool claims = true)
        : name_(std::move(name)), journal_(journal), claims_(claims) {}

    bool onTouchBegan(Touch* t) override {
        note("began", t);
        if (onBegan) onBegan();
        return claims_;
    }
    void onTouchMoved(Touch* t) override {
        note("moved", t);
        if (onMoved) onMoved();
    }
    void onTouchEnded(Touch* t) override {
        note("ended", t);
        if (onEnded) onEnded();
    }
    void onTouchCancelled(Touch* t) override { note("cancelled", t); }

    void note(const char* phase, const Touch* t) {
        // Appended piece by piece: g++ 12 at -O2 warns falsely on "literal" + std::string&&.
        std::string line = name_ + ":" + phase;
        if (t->id) line.append(":").append(std::to_string(t->id));
        journal_.push_back(line);
    }

    std::function<void()> onBegan, onMoved, onEnded;
    std::string name_;
    Journal& journal_;
    bool claims_;
};

// A layer that writes "name:phase" (plus ":id" for fingers other than 0, and the set size when
// it is not 1) for every touch set and the back key.
class RecordingLayer : public Layer {
public:
    RecordingLayer(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    void onTouchesBegan(const TouchSet& s) override { note("began", s); }
    void onTouchesMoved(const TouchSet& s) override { note("moved", s); }
    void onTouchesEnded(const TouchSet& s) override { note("ended", s); }
    void onTouchesCancelled(const TouchSet& s) override { note("cancelled", s); }
    void onKeyBackClicked() override { journal_.push_back(name_ + ":back"); }

    std::vector<Vec2> locations;  // of every set's first touch, window points

private:
    void note(const char* phase, const TouchSet& s) {
        std::string line = name_ + ":" + phase;
        if (s.size() != 1) line.append(":set").append(std::to_string(s.size()));
        if (!s.empty() && s[0]->id) line.append(":").append(std::to_string(s[0]->id));
        if (!s.empty()) locations.push_back(s[0]->location);
        journal_.push_back(line);
    }
    std::string name_;
    Journal& journal_;
};

// Renderer that only records what it is asked to draw.
class RecordingRenderer : public Renderer {
public:
    struct Call {
        enum Kind { Quad, PushClip, PopClip } kind;
        tiplow::Quad quad;
        Rect clip;
    };
    void begin(Size, int, int) override { calls.clear(); }
    void drawQuad(const tiplow::Quad& q) override { calls.push_back({Call::Quad, q, {}}); }
    void pushClip(const Rect& r) override { calls.push_back({Call::PushClip, {}, r}); }
    void popClip() override { calls.push_back({Call::PopClip, {}, {}}); }
    void end() override {}
    std::vector<Call> calls;
};

inline RefPtr<Texture> solidTexture(const std::string& name, int w, int h) {
    return makeRef<Texture>(name, w, h, std::vector<std::uint8_t>(std::size_t(w * h * 4), 255));
}

// Window 320 x 480 stretched onto a 640 x 960 frame, so every touch goes through the
// frame-to-window conversion.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine& engine = Engine::get();
        engine.reset();
        auto dispatcher = std::make_unique<TouchDispatcher>();
        dispatcher_ = dispatcher.get();
        engine.setLayerInput(std::move(dispatcher));
        engine.setLogSink([this](const std::string& line) { logs.push_back(line); });
        director().setFrameSize({640, 960});
        director().setDesignResolutionSize(320, 480);
        scene_ = Scene::create();
        director().runWithScene(scene_.get());
    }
    void TearDown() override {
        scene_ = nullptr;
        Engine::get().reset();
        Engine::get().setLayerInput(nullptr);
        Engine::get().setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    }

    static Director& director() { return Engine::get().director(); }
    static Vec2 frame(Vec2 window) { return director().windowToFrame(window); }

    void down(Vec2 p, int id = 0) { dispatcher_->touchesBegan({{id, frame(p)}}); }
    void move(Vec2 p, int id = 0) { dispatcher_->touchesMoved({{id, frame(p)}}); }
    void up(Vec2 p, int id = 0) { dispatcher_->touchesEnded({{id, frame(p)}}); }
    void tap(Vec2 p, int id = 0) {
        down(p, id);
        up(p, id);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) director().mainLoop(1 / 60.f);
    }

    TouchDispatcher* dispatcher_ = nullptr;
    RefPtr<Scene> scene_;
    Journal journal;
    std::vector<std::string> logs;
};

}  // namespace tiplow::test
