// The one engine context.
#include "engine/core/Engine.h"

#include <cstdio>

#include "engine/audio/SoundEngine.h"
#include "engine/audio/null/NullSoundEngine.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/LayerInput.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Texture.h"
#include "engine/host/HostCalls.h"
#include "engine/host/null/NullHostCalls.h"
#include "engine/net/HttpClient.h"
#include "engine/net/null/NullHttpClient.h"
#include "engine/storage/UserSettings.h"
#include "engine/storage/null/NullSettings.h"

namespace tiplow {

// Destroyed in reverse order: the director (and with it every node) goes before the
// scheduler and action manager that nodes unregister from.
struct Engine::Parts {
    // Declared first and so destroyed last, after the scheduler, actions and director that could
    // still post to it.
    MainThreadQueue mainThread;
    Random random;
    Scheduler scheduler;
    ActionManager actions;
    TextureCache textures;
    std::unique_ptr<LayerInput> layerInput;
    // The backends and the layer input above outlive the director, so they still exist while it is
    // torn down.
    EngineServices services;
    Director director;
};

// Nothing the constructor runs may call get(): re-entering the initialisation of a local static is
// undefined behaviour.
Engine& Engine::get() {
    static Engine engine;
    return engine;
}

Engine::Engine() : parts_(std::make_unique<Parts>()) {
    logSink_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    // Fills all four backends with null ones, so settings(), sound(), http() and host() can
    // dereference without a check.
    install({});
}

// Ends the director while every part is still alive, then runs the tasks waiting in the queue.
// Tasks posted during that drain are destroyed unrun.
Engine::~Engine() {
    parts_->director.end();
    parts_->mainThread.drain();
}

// Replaces the whole set rather than merging: installing only a sound backend turns settings, http
// and host back into null backends. References taken earlier from the accessors dangle afterwards.
void Engine::install(EngineServices services) {
    EngineServices& s = parts_->services;
    s.settings = services.settings ? std::move(services.settings) : std::make_unique<NullSettings>();
    s.sound = services.sound ? std::move(services.sound) : std::make_unique<NullSoundEngine>();
    s.http = services.http ? std::move(services.http) : std::make_unique<NullHttpClient>();
    s.host = services.host ? std::move(services.host) : std::make_unique<NullHostCalls>();
}

// Ending the director comes first, so nodes leave while the scheduler and action manager still
// hold their entries. Waiting tasks are run, not dropped, with the old textures and services still
// in place. Options, sinks, the part waiter and the layer input are kept.
void Engine::reset() {
    Parts& p = *parts_;
    p.director.end();
    p.director = Director();
    p.actions.clear();
    p.scheduler.clear();
    p.mainThread.drain();
    p.textures.clear();
    p.random.seed(Random::kDefaultSeed);
    install({});
}

Director& Engine::director() { return parts_->director; }
Scheduler& Engine::scheduler() { return parts_->scheduler; }
ActionManager& Engine::actions() { return parts_->actions; }
TextureCache& Engine::textures() { return parts_->textures; }
Random& Engine::random() { return parts_->random; }
MainThreadQueue& Engine::mainThread() { return parts_->mainThread; }
UserSettings& Engine::settings() { return *parts_->services.settings; }
SoundEngine& Engine::sound() { return *parts_->services.sound; }
HttpClient& Engine::http() { return *parts_->services.http; }
HostCalls& Engine::host() { return *parts_->services.host; }
LayerInput* Engine::layerInput() const { return parts_->layerInput.get(); }
// Destroys the previous dispatcher, so a pointer kept from layerInput() must not be used after
// this.
void Engine::setLayerInput(std::unique_ptr<LayerInput> input) { parts_->layerInput = std::move(input); }

}  // namespace tiplow
