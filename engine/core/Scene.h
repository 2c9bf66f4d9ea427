// Scenes (the root of what is shown) and layers (full-window nodes that take touches and the
// back key).
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace tiplow {

// Both put their content's bottom-left corner at their position; the anchor (the centre by
// default) only pivots scale and rotation. Their content size is the window size in force
// when they enter the running scene.
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    Scene();
    [[nodiscard]] const char* className() const override { return "Scene"; }
    void onEnter() override;
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    Layer();
    ~Layer() override;
    [[nodiscard]] const char* className() const override { return "Layer"; }

    // Touch sets of the first finger down (see the input dispatcher). Turning touches on
    // while they are on changes nothing.
    // Virtual: menus and scroll views take touches as targeted handlers instead.
    virtual void setTouchEnabled(bool enabled);
    [[nodiscard]] virtual bool isTouchEnabled() const { return touchEnabled_; }
    void setKeypadEnabled(bool enabled);
    [[nodiscard]] bool isKeypadEnabled() const { return keypadEnabled_; }

    virtual void onTouchesBegan(const TouchSet& /*touches*/) {}
    virtual void onTouchesMoved(const TouchSet& /*touches*/) {}
    virtual void onTouchesEnded(const TouchSet& /*touches*/) {}
    virtual void onTouchesCancelled(const TouchSet& /*touches*/) {}
    virtual void onKeyBackClicked() {}

    void onEnter() override;
    void onExit() override;

protected:
    // Whether entering the scene sizes the layer to the window (a scroll view keeps its view).
    [[nodiscard]] virtual bool takesWindowSize() const { return true; }

private:
    void registerInput();
    void unregisterInput();

    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool touchRegistered_ = false;
    bool keypadRegistered_ = false;
};

}  // namespace tiplow
