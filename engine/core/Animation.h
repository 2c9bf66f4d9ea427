// Frame animation: a sprite shows a list of images in turn.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Action.h"

namespace tiplow {

class Animation : public Ref {
public:
    static RefPtr<Animation> create(std::vector<std::string> frames, double delayPerFrame,
                                    unsigned loops = 1);
    Animation(std::vector<std::string> frames, double delayPerFrame, unsigned loops)
        : frames_(std::move(frames)), delay_(delayPerFrame), loops_(loops) {}

    [[nodiscard]] const std::vector<std::string>& frames() const { return frames_; }
    [[nodiscard]] double delayPerFrame() const { return delay_; }
    [[nodiscard]] unsigned loops() const { return loops_; }
    [[nodiscard]] double duration() const { return delay_ * double(frames_.size()) * loops_; }

private:
    std::vector<std::string> frames_;
    double delay_;
    unsigned loops_;
};

// Runs on a Sprite. It never puts the original image back, when stopped or when done.
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(Animation* animation);
    explicit Animate(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RefPtr<Animation> animation_;
    long shown_ = -1;
};

}  // namespace tiplow
