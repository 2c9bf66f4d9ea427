// A sequence of timed actions that is itself one timed action, so an ease can reshape the
// whole run (a bounce of several scale steps under one elastic or back ease).
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/Action.h"

namespace tiplow {

class IntervalSequence : public ActionInterval {
public:
    static RefPtr<IntervalSequence> create(
        std::initializer_list<RefPtr<ActionInterval>> steps);
    explicit IntervalSequence(std::vector<RefPtr<ActionInterval>> steps);

    void startWithTarget(Node* target) override;
    // An ease may pass t below 0 or above 1 and may go back in time; each step keeps the start
    // values it read when first reached, so going back replays the same path.
    void update(float t) override;
    void stop() override;

private:
    std::vector<RefPtr<ActionInterval>> steps_;
    std::vector<double> ends_;  // cumulative end time of each step, seconds
    int reached_ = -1;          // the last step started
};

}  // namespace tiplow
