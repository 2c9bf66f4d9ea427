// How layers reach the touch and back-key dispatch without the core knowing its workings.
#pragma once

namespace tiplow {

class Layer;

// Implemented by the input dispatcher the platform installs (see Engine::setLayerInput).
class LayerInput {
public:
    virtual ~LayerInput() = default;
    virtual void addStandardHandler(Layer* layer) = 0;
    virtual void removeStandardHandler(Layer* layer) = 0;
    virtual void addBackKeyHandler(Layer* layer) = 0;
    virtual void removeBackKeyHandler(Layer* layer) = 0;
};

}  // namespace tiplow
