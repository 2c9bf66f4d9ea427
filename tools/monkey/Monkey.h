// The monkey: random touches, drags, finger sets, cancels, back keys, app switches and host
// call-backs played against the running game through the headless runner, in the runner's own
// script language (so any run can be written out and replayed). It watches for looping effects
// that outlive their scene and for scenes that can no longer be left.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EventSink.h"
#include "engine/core/Geometry.h"

namespace tiplow {
class Node;
namespace headless {
class HeadlessRunner;
}
}  // namespace tiplow

namespace monkey {

// What the process holds that a scene could leak: sampled after every gesture.
struct Counts {
    std::size_t nodes = 0;     // in the running scene's tree
    std::size_t actions = 0;   // live in the action manager
    std::size_t timers = 0;    // armed in the scheduler
    std::size_t textures = 0;  // in the texture cache
    std::size_t loops = 0;     // looping effects playing
};

struct SceneStats {
    std::uint64_t visits = 0;
    std::uint64_t events = 0;    // inputs delivered while it ran (touch phases, keys, ...)
    std::uint64_t gestures = 0;  // taps, drags, finger sets, ... made of those
    std::uint64_t frames = 0;
    Counts peak;
};

struct MonkeyOptions {
    std::uint32_t seed = 1;
    // False: never leave the scene on purpose (no back key, no taps on the in-activity menu
    // panel), for long sessions of one activity.
    bool leaveScenes = true;
    std::ostream* record = nullptr;  // every command as a runner script line
};

class Monkey : public tiplow::EventSink {
public:
    // The monkey must be the runner's event sink (set before the runner starts).
    Monkey(tiplow::headless::HeadlessRunner& runner, MonkeyOptions options);
    // Hands the events back to the runner (which must outlive the monkey): the game's last
    // sounds and log lines come while the runner ends it.
    ~Monkey() override;
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    void emit(nlohmann::json event) override;

    // Plays gestures (each followed by a few frames) until `events` more inputs have gone in.
    void play(std::uint64_t events);
    // One runner script line; false (and a fault) if the runner refuses it.
    bool command(const std::string& line);

    [[nodiscard]] Counts counts() const;
    [[nodiscard]] const std::string& sceneName() const { return scene_; }
    [[nodiscard]] const std::map<std::string, SceneStats>& scenes() const { return stats_; }
    [[nodiscard]] const std::vector<std::string>& faults() const { return faults_; }
    [[nodiscard]] std::uint64_t eventsPlayed() const { return played_; }
    [[nodiscard]] std::uint64_t frames() const { return lastFrame_; }  // frames played so far

private:
    struct Target {
        tiplow::Rect box;  // window points, clipped to the window
        bool menuItem = false;
        bool panel = false;  // inside the in-activity menu panel
        std::string image;
    };
    struct Loop {
        std::string file;
        std::string scene;
        std::uint64_t generation = 0;
    };

    void gesture();
    void visitEnded();
    void collectTargets();
    void walk(tiplow::Node& node, bool panel, bool visible);

    // Gestures.
    void tap(tiplow::Vec2 p);
    void drag(tiplow::Vec2 from, tiplow::Vec2 to, int steps, bool cancelAtEnd);
    void fingerSet();
    void cancelledTouch();
    void appSwitch();
    void hostCall();
    void gap();

    // Leaving and moving on.
    bool waitForSceneChange(double seconds);
    bool leaveActivity();
    void leaveTitle();
    void leaveChooser();
    bool tapImage(const std::string& image);
    [[nodiscard]] const Target* findTarget(const std::string& image) const;

    // Points.
    [[nodiscard]] tiplow::Vec2 randomPoint();
    [[nodiscard]] tiplow::Vec2 pointIn(const tiplow::Rect& box);
    [[nodiscard]] const Target* pickTarget(bool menuItemsOnly);
    [[nodiscard]] tiplow::Vec2 aimedOrRandom(bool menuItemsOnly);
    [[nodiscard]] bool forbidden(tiplow::Vec2 p) const;
    void touchLine(const char* verb, tiplow::Vec2 p, int finger);

    int uniform(int lo, int hi);  // inclusive
    bool chance(double p);
    void fault(const std::string& text);

    tiplow::headless::HeadlessRunner& runner_;
    MonkeyOptions options_;
    std::mt19937 rng_;

    std::string scene_;
    std::uint64_t generation_ = 0;
    std::uint64_t visitEvents_ = 0;   // inputs in the current visit
    std::uint64_t visitBudget_ = 0;   // inputs before the monkey leaves on purpose
    std::map<std::string, SceneStats> stats_;
    std::unordered_map<unsigned, Loop> loops_;
    bool hostAskedToExit_ = false;
    bool inBackground_ = false;
    std::uint64_t played_ = 0;
    std::uint64_t lastFrame_ = 0;
    std::vector<Target> targets_;
    std::vector<tiplow::Rect> panelBoxes_;
    std::vector<std::string> faults_;
    std::size_t nodesSeen_ = 0;
    tiplow::Size window_;
};

// The monkey's position, written out if the process dies (crash, sanitizer, assertion).
void installDeathReport();
void setDeathContext(const char* text);

}  // namespace monkey
