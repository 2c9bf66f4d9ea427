// The one engine context: owns the director, scheduler, action manager, texture cache,
// random source, main-thread queue and the service backends the platform installs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tiplow {

class Director;
class Scheduler;
class ActionManager;
class TextureCache;
class Random;
class MainThreadQueue;
class EventSink;
class UserSettings;
class SoundEngine;
class HttpClient;
class HostCalls;
class LayerInput;

// Backends chosen by the platform's entry point; any left empty stays a null backend.
struct EngineServices {
    std::unique_ptr<UserSettings> settings;
    std::unique_ptr<SoundEngine> sound;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<HostCalls> host;
};

class Engine {
public:
    using LogSink = std::function<void(const std::string& line)>;
    using MessageBoxSink = std::function<void(const std::string& title, const std::string& text)>;

    // The process-wide context, created on first use.
    static Engine& get();

    // Replaces the service backends; empty members get null backends.
    void install(EngineServices services);

    // Drops the running scene, timers, actions, cached textures and services and starts
    // afresh (tests and the runner's start-up use it).
    void reset();

    [[nodiscard]] Director& director();
    [[nodiscard]] Scheduler& scheduler();
    [[nodiscard]] ActionManager& actions();
    [[nodiscard]] TextureCache& textures();
    [[nodiscard]] Random& random();
    [[nodiscard]] MainThreadQueue& mainThread();

    [[nodiscard]] UserSettings& settings();
    [[nodiscard]] SoundEngine& sound();
    [[nodiscard]] HttpClient& http();
    [[nodiscard]] HostCalls& host();

    // The touch and back-key dispatch layers register with (installed by the platform; null
    // until then, when layers simply receive nothing).
    [[nodiscard]] LayerInput* layerInput() const;
    void setLayerInput(std::unique_ptr<LayerInput> input);

    // Structured events (may be null: nobody listens).
    [[nodiscard]] EventSink* events() const { return events_; }
    void setEventSink(EventSink* sink) { events_ = sink; }  // the sink must outlive its use

    // Launch options the platform read from its flags and environment ("analytics-endpoint",
    // "tracking-id", ...); "" when unset.
    void setOption(const std::string& key, const std::string& value) { options_[key] = value; }
    [[nodiscard]] std::string option(const std::string& key) const {
        auto it = options_.find(key);
        return it == options_.end() ? std::string() : it->second;
    }

    // Runs `then` once the named group of the asset pack ("activity-2") is present. Where the
    // whole pack is there from the start (headless, desktop) that is at once, inside this
    // call; a platform that streams its pack installs a waiter that may run it later, on the
    // main thread, and shows the child that something is coming meanwhile.
    using PartWaiter = std::function<void(const std::string& part, std::function<void()> then)>;
    void whenPartPresent(const std::string& part, std::function<void()> then) {
        if (partWaiter_) partWaiter_(part, std::move(then));
        else if (then) then();
    }
    void setPartWaiter(PartWaiter waiter) { partWaiter_ = std::move(waiter); }

    void setLogSink(LogSink sink) { logSink_ = std::move(sink); }
    void setMessageBoxSink(MessageBoxSink sink) { messageBoxSink_ = std::move(sink); }
    [[nodiscard]] const LogSink& logSink() const { return logSink_; }
    [[nodiscard]] const MessageBoxSink& messageBoxSink() const { return messageBoxSink_; }

    ~Engine();

private:
    Engine();
    struct Parts;
    std::unique_ptr<Parts> parts_;
    EventSink* events_ = nullptr;
    std::map<std::string, std::string> options_;
    LogSink logSink_;
    MessageBoxSink messageBoxSink_;
    PartWaiter partWaiter_;
};

}  // namespace tiplow
