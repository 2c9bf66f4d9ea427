// Idle glances and call-outs.
#include "Classes/shared/IdleBehaviour.h"

#include "Classes/shared/RandomVoice.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

using namespace tiplow;

namespace {
const RandomVoice kCallOut({"hello.mp3", "hey whrere you.mp3", "lets continue.mp3"}, 0.3);
}

// Only stores its arguments. A new glance period takes effect at the next start().
void IdleBehaviour::setup(Node* owner, PupilTracker* pupils,
                          const std::array<PupilTracker::Glance, 4>& glances, float glanceSeconds) {
    owner_ = owner;
    pupils_ = pupils;
    glances_ = glances;
    glanceSeconds_ = glanceSeconds;
}

void IdleBehaviour::start() {
    if (!owner_) return;
    // Unscheduled first, so a restart counts a full period from now.
    stop();
    owner_->schedule(
        "scheduleSounds", [this](float) { scheduleSounds(); }, kCallOutSeconds);
    owner_->schedule(
        "IdleExpression", [this](float) { IdleExpression(); }, glanceSeconds_);
}

// The names must match those in start(), or the timers keep running.
void IdleBehaviour::stop() {
    if (!owner_) return;
    owner_->unschedule("scheduleSounds");
    owner_->unschedule("IdleExpression");
}

// The last digit times 0.4, cut to a whole number, picks the glance: 0 to 2 give 0, 3 and 4 give
// 1, 5 to 7 give 2, 8 and 9 give 3. This relies on r not being negative, since a negative index
// would fall outside the array.
void IdleBehaviour::IdleExpression() {
    if (!pupils_) return;
    const int r = Engine::get().random().nextInt();
    pupils_->glance(glances_[std::size_t(int(double(r % 10) * 0.4))]);
}

// pick() may return null, and then this round stays silent.
void IdleBehaviour::scheduleSounds() {
    if (const char* voice = kCallOut.pick()) Engine::get().sound().playEffect(voice, false);
}
