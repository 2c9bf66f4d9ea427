// Scenes and layers.
#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/LayerInput.h"

namespace tiplow {

namespace {
// Sizes scenes and layers to the window, on construction and, unless a layer opts out, again on
// entering, and keeps a layer's input registrations in step with its settings. A layer stores what
// is wanted (enabled) apart from what is done (registered). The setters record the wish;
// registerInput and unregisterInput carry it out around the time the layer runs.
void fillWindow(Node& node) {
    node.setIgnoreAnchorPointForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
    node.setContentSize(Engine::get().director().getWinSize());
}
}  // namespace

RefPtr<Scene> Scene::create() { return makeRef<Scene>(); }

Scene::Scene() { fillWindow(*this); }

void Scene::onEnter() {
    Node::setContentSize(Engine::get().director().getWinSize());
    Node::onEnter();
}

RefPtr<Layer> Layer::create() { return makeRef<Layer>(); }

Layer::Layer() { fillWindow(*this); }

Layer::~Layer() {
    // A layer may die without leaving a running scene (the engine being reset).
    LayerInput* input = Engine::get().layerInput();
    if (!input) return;
    if (touchRegistered_) input->removeStandardHandler(this);
    if (keypadRegistered_) input->removeBackKeyHandler(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // A layer that is not running only records the wish; onEnter registers it later.
    if (isRunning()) {
        unregisterInput();
        registerInput();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (isRunning()) {
        unregisterInput();
        registerInput();
    }
}

void Layer::registerInput() {
    LayerInput* input = Engine::get().layerInput();
    // The registered flags stay false here, so a later call tries again.
    if (!input) return;
    if (touchEnabled_ && !touchRegistered_) {
        input->addStandardHandler(this);
        touchRegistered_ = true;
    }
    if (keypadEnabled_ && !keypadRegistered_) {
        input->addBackKeyHandler(this);
        keypadRegistered_ = true;
    }
}

void Layer::unregisterInput() {
    LayerInput* input = Engine::get().layerInput();
    // Switching touches off in a running layer leaves an enabled back key registered, and the
    // other way round.
    if (touchRegistered_ && (!touchEnabled_ || !isRunning())) {
        if (input) input->removeStandardHandler(this);
        touchRegistered_ = false;
    }
    if (keypadRegistered_ && (!keypadEnabled_ || !isRunning())) {
        if (input) input->removeBackKeyHandler(this);
        keypadRegistered_ = false;
    }
}

void Layer::onEnter() {
    if (takesWindowSize()) Node::setContentSize(Engine::get().director().getWinSize());
    Node::onEnter();
    registerInput();
}

void Layer::onExit() {
    // Must come before unregisterInput, which keeps an enabled registration for as long as
    // isRunning() holds.
    Node::onExit();
    unregisterInput();
}

}  // namespace tiplow
