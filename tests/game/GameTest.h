// Fixture for the game's screens: a fresh engine with a touch dispatcher, every event, log
// line and message box recorded, the globals at their load values, and frame stepping.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes/common/ActivityRegistry.h"
#include "Classes/app/AppDelegate.h"
#include "Classes/common/Globals.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/host/HostCalls.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/UserSettings.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Menu.h"
#include "engine/input/ScrollView.h"
#include "engine/input/TouchDispatcher.h"

namespace gametest {

using nlohmann::json;

class Recorder : public tiplow::EventSink {
public:
    void emit(json event) override {
        event["t"] = double(tiplow::Engine::get().director().getTotalTime());
        events.push_back(std::move(event));
    }
    std::vector<json> events;
};

// Depth-first search of a subtree.
inline tiplow::Node* findNode(tiplow::Node* root, const std::function<bool(tiplow::Node*)>& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (const auto& child : root->getChildren())
        if (tiplow::Node* found = findNode(child.get(), match)) return found;
    return nullptr;
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        tiplow::Engine& engine = tiplow::Engine::get();
        engine.reset();
        engine.setOption("analytics-endpoint", "");
        engine.setOption("tracking-id", "");
        engine.setLayerInput(std::make_unique<tiplow::TouchDispatcher>());
        engine.setEventSink(&recorder_);
        engine.setLogSink([this](const std::string& line) { recorder_.emit({{"ev", "log"}, {"text", line}}); });
        engine.setMessageBoxSink([this](const std::string& title, const std::string& text) {
            recorder_.emit({{"ev", "message_box"}, {"title", title}, {"text", text}});
        });
        resetGlobals();
        ActivityRegistry::restoreBuiltIn();
    }

    void TearDown() override {
        tiplow::Engine& engine = tiplow::Engine::get();
        engine.director().end();
        engine.reset();
        engine.setEventSink(nullptr);
        engine.setLogSink({});
        engine.setMessageBoxSink({});
        resetGlobals();
        ActivityRegistry::restoreBuiltIn();
    }

    tiplow::Director& director() { return tiplow::Engine::get().director(); }

    void launch() { ASSERT_TRUE(app_.applicationDidFinishLaunching()); }

    // Starts a scene directly, the way a screen would be reached.
    void run(tiplow::Scene* scene) {
        director().runWithScene(scene);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director().mainLoop(float(1.0 / 60.0));
    }
    void wait(double seconds) { frames(int(std::lround(seconds * 60.0))); }

    [[nodiscard]] tiplow::Layer* layer() const {
        tiplow::Scene* scene = tiplow::Engine::get().director().getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<tiplow::Layer*>(scene->getChildren().front().get());
    }
    [[nodiscard]] std::string layerName() const { return layer() ? layer()->className() : ""; }
    template <class T>
    [[nodiscard]] T* layerAs() const { return dynamic_cast<T*>(layer()); }

    [[nodiscard]] tiplow::MenuItem* item(int tag, tiplow::Node* root = nullptr) const {
        return dynamic_cast<tiplow::MenuItem*>(findNode(root ? root : layer(), [tag](tiplow::Node* n) {
            return n->getTag() == tag && dynamic_cast<tiplow::MenuItem*>(n);
        }));
    }

    // A finger down and up on the centre of a node, through the dispatcher as a real touch.
    void tapNode(tiplow::Node* node) {
        ASSERT_NE(node, nullptr);
        const tiplow::Size size = node->getContentSize();
        const tiplow::Vec2 world = node->convertToWorldSpace({size.width / 2, size.height / 2});
        tapWindow(world);
    }
    void tapWindow(tiplow::Vec2 windowPoint) {
        const tiplow::Vec2 frame = director().windowToFrame(windowPoint);
        auto* dispatcher = tiplow::TouchDispatcher::current();
        dispatcher->touchesBegan({{0, frame}});
        frames(1);
        dispatcher->touchesEnded({{0, frame}});
    }
    void backKey() { tiplow::TouchDispatcher::current()->backKey(); }

    // The frame pixels of a point given in `node`'s own space (a squeezed layer's, say).
    [[nodiscard]] tiplow::Vec2 frameIn(const tiplow::Node* node, tiplow::Vec2 p) const {
        return tiplow::Engine::get().director().windowToFrame(node->convertToWorldSpace(p));
    }
    // Fingers in the space of the node given to touchIn() (the activity layer under test, often
    // squeezed), through the dispatcher as real touches; window space until then.
    void touchIn(const tiplow::Node* node) { touchSpace_ = node; }
    [[nodiscard]] tiplow::Vec2 frameOf(tiplow::Vec2 p) const {
        return touchSpace_ ? frameIn(touchSpace_, p)
                           : tiplow::Engine::get().director().windowToFrame(p);
    }
    void down(tiplow::Vec2 p, int id = 0) {
        tiplow::TouchDispatcher::current()->touchesBegan({{id, frameOf(p)}});
    }
    void move(tiplow::Vec2 p, int id = 0) {
        tiplow::TouchDispatcher::current()->touchesMoved({{id, frameOf(p)}});
    }
    void up(tiplow::Vec2 p, int id = 0) {
        tiplow::TouchDispatcher::current()->touchesEnded({{id, frameOf(p)}});
    }
    void cancel(tiplow::Vec2 p, int id = 0) {
        tiplow::TouchDispatcher::current()->touchesCancelled({{id, frameOf(p)}});
    }
    void tapAt(tiplow::Vec2 p) {
        down(p);
        frames(1);
        up(p);
    }
    // A tap on a thumbnail of a vertical item panel, scrolled first to the panel's middle as a
    // child would (unless `scroll` is false: then it is tapped where the panel shows it).
    void tapThumbnail(tiplow::ScrollView* panel, tiplow::MenuItem* item, bool scroll = true) {
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(item, nullptr);
        const tiplow::Size size = item->getContentSize();
        const tiplow::Vec2 centre{size.width / 2, size.height / 2};
        if (scroll) {
            const tiplow::Vec2 inContent = panel->getContainer()->convertToNodeSpace(item->convertToWorldSpace(centre));
            panel->setContentOffset({0, panel->getViewSize().height / 2 - inContent.y});
        }
        tapWindow(item->convertToWorldSpace(centre));
    }

    // Events recorded from index `from` on that have `ev` and every field of `fields`.
    [[nodiscard]] std::vector<json> events(const std::string& ev, const json& fields = json::object(),
                                           std::size_t from = 0) const {
        std::vector<json> out;
        for (std::size_t i = from; i < recorder_.events.size(); ++i) {
            const json& e = recorder_.events[i];
            if (e.value("ev", "") != ev) continue;
            bool ok = true;
            for (auto it = fields.begin(); it != fields.end(); ++it)
                if (!e.contains(it.key()) || e[it.key()] != it.value()) ok = false;
            if (ok) out.push_back(e);
        }
        return out;
    }
    [[nodiscard]] std::size_t count(const std::string& ev, const json& fields = json::object(),
                                    std::size_t from = 0) const {
        return events(ev, fields, from).size();
    }
    // The effects played from index `from` on, a looping one marked " (loop)".
    [[nodiscard]] std::vector<std::string> effectFiles(std::size_t from = 0) const {
        std::vector<std::string> files;
        for (const json& e : events("effect", json::object(), from))
            files.push_back(e["file"].get<std::string>() + (e["loop"].get<bool>() ? " (loop)" : ""));
        return files;
    }
    [[nodiscard]] std::size_t played(const std::string& file, std::size_t from = 0) const {
        return count("effect", {{"file", file}}, from);
    }
    [[nodiscard]] std::size_t hostCount(const std::string& method, std::size_t from = 0) const {
        return count("host", {{"method", method}}, from);
    }
    [[nodiscard]] bool logged(const std::string& text, std::size_t from = 0) const {
        for (const json& e : events("log", json::object(), from))
            if (e["text"].get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }
    [[nodiscard]] std::size_t mark() const { return recorder_.events.size(); }

    Recorder recorder_;
    AppDelegate app_;
    const tiplow::Node* touchSpace_ = nullptr;
};

// An activity scene for tests: a bare layer that names itself, standing in for the real one.
class FakeActivity : public tiplow::Layer {
public:
    explicit FakeActivity(int view) : viewAtCreation(view) {}
    [[nodiscard]] const char* className() const override { return "FakeActivity"; }
    int viewAtCreation;
};

inline tiplow::RefPtr<tiplow::Scene> fakeActivityScene() {
    tiplow::RefPtr<tiplow::Scene> scene = tiplow::Scene::create();
    scene->addChild(tiplow::makeRef<FakeActivity>(whichView).get());
    return scene;
}

}  // namespace gametest
