// The monkey's gestures, its aim at the running scene's buttons and sprites, and its checks.
#include "tools/monkey/Monkey.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "engine/audio/null/NullSoundEngine.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Texture.h"
#include "engine/input/Menu.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "engine/platform/headless/Script.h"

using tiplow::Engine;
using tiplow::Node;
using tiplow::Rect;
using tiplow::Vec2;

namespace monkey {

namespace {

constexpr double kDesignW = 768, kDesignH = 1024;
constexpr double kLeaveSeconds = 4.0;  // a back key or the home path must lead out by then

// The game as the monkey knows it: which scenes are activities, the chooser's card for each,
// and the buttons that lead on.
struct Activity {
    const char* scene;
    const char* card;
};
constexpr Activity kActivities[] = {
    {"SpaView", "spa.png"},
    {"MakeUpView", "make-up.png"},
    {"HairSalon", "tiplow_hairsalon.png"},
    {"DressUpView", "dress-up.png"},
};
constexpr const char* kPanelLayer = "BMSMenu";
constexpr const char* kPlayButton = "play-button.png";
constexpr const char* kGearButton = "setting-button.png";
constexpr const char* kHomeButton = "menu-button.png";

bool isActivity(const std::string& scene) {
    for (const Activity& a : kActivities)
        if (scene == a.scene) return true;
    return false;
}

// Host call-backs, most of them malformed: the host is another program and may send anything.
struct HostCall {
    const char* name;
    const char* argument;
};
constexpr HostCall kHostCalls[] = {
    {"ScaleMyView", "100"}, {"ScaleMyView", "100"}, {"ScaleMyView", "100"}, {"ScaleMyView", "90"},
    {"ScaleMyView", "80"}, {"ScaleMyView", "120"}, {"ScaleMyView", ""}, {"ScaleMyView", "abc"},
    {"ScaleMyView", "-"}, {"ScaleMyView", "+"}, {"ScaleMyView", "12abc"}, {"ScaleMyView", "-7"},
    {"ScaleMyView", "0"}, {"ScaleMyView", "-100"}, {"ScaleMyView", "2147483648"},
    {"ScaleMyView", "-2147483649"}, {"ScaleMyView", "99999999999999999999999999999"},
    {"ScaleMyView", "1e9"}, {"ScaleMyView", "0x50"}, {"ScaleMyView", "NaN"}, {"ScaleMyView", "inf"},
    {"ScaleMyView", "9.5"}, {"ScaleMyView", "\xd9\xa1\xd9\xa0\xd9\xa0"}, {"ScaleMyView", "\xc3\x28\xff"},
    {"ScaleMyView", "%s%n%x"}, {"ScaleMyView", "100 200"},
    {"isAdColonyAdAvailable", ""}, {"AdColonyVideoShown", ""}, {"NoSuchCallBack", "1"},
};

std::size_t countNodes(const Node& node) {
    std::size_t n = 1;
    for (const auto& child : node.getChildren()) n += countNodes(*child);
    return n;
}

char gDeathContext[512] = "monkey: not started";

extern "C" void reportDeath() {
    const char head[] = "\nmonkey: the game died at ";
    if (write(STDERR_FILENO, head, sizeof head - 1) < 0) return;
    if (write(STDERR_FILENO, gDeathContext, std::strlen(gDeathContext)) < 0) return;
    if (write(STDERR_FILENO, "\n", 1) < 0) return;
}

extern "C" void onFatalSignal(int sig) {
    reportDeath();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

// Present only in sanitizer builds; the weak declaration lets the other builds link.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

void installDeathReport() {
    signal(SIGABRT, onFatalSignal);  // failed assertions
    if (__sanitizer_set_death_callback) {
        // The sanitizers keep their own SEGV handler (and its report); they call this after.
        __sanitizer_set_death_callback(reportDeath);
    } else {
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(sig, onFatalSignal);
    }
}

void setDeathContext(const char* text) {
    std::snprintf(gDeathContext, sizeof gDeathContext, "%s", text);
}

Monkey::Monkey(tiplow::headless::HeadlessRunner& runner, MonkeyOptions options)
    : runner_(runner), options_(options), rng_(options.seed) {}

Monkey::~Monkey() {
    runner_.setEventSink(nullptr);
    if (Engine::get().events() == this) Engine::get().setEventSink(nullptr);
}

// --- what the game reports -----------------------------------------------------------------

void Monkey::emit(nlohmann::json event) {
    const std::string ev = event.value("ev", "");
    if (ev == "scene") {
        // The outgoing scene has exited by now: whatever loop it started must be stopped.
        for (auto it = loops_.begin(); it != loops_.end();) {
            if (it->second.generation < generation_ + 1) {
                std::string text = "looping effect \"";
                text.append(it->second.file).append("\" (id ").append(std::to_string(it->first));
                text.append(") started in ").append(it->second.scene).append(" still plays after it ended");
                fault(text);
                it = loops_.erase(it);
            } else {
                ++it;
            }
        }
        ++generation_;
        scene_ = event.value("name", "");
        ++stats_[scene_].visits;
        visitEvents_ = 0;
        visitBudget_ = isActivity(scene_)      ? std::uint64_t(uniform(1500, 12000))
                       : scene_ == "LevelScreen" ? std::uint64_t(uniform(5, 60))
                                                 : std::uint64_t(uniform(5, 40));
    } else if (ev == "effect") {
        if (event.value("loop", false))
            loops_[event.value("id", 0u)] = Loop{event.value("file", ""), scene_, generation_};
    } else if (ev == "effect_stop") {
        loops_.erase(event.value("id", 0u));
    } else if (ev == "effects_stop_all") {
        loops_.clear();
    } else if (ev == "host") {
        if (event.value("method", "") == "getInstance") hostAskedToExit_ = true;
    } else if (ev == "error") {
        fault("runner refused a command: " + event.value("text", std::string()));
    }
}

void Monkey::fault(const std::string& text) {
    std::string line = "event ";
    line.append(std::to_string(played_)).append(" (").append(scene_).append("): ").append(text);
    faults_.push_back(line);
}

// --- counters ----------------------------------------------------------------------------------

Counts Monkey::counts() const {
    Engine& engine = Engine::get();
    Counts c;
    if (tiplow::Scene* scene = engine.director().getRunningScene()) c.nodes = countNodes(*scene);
    c.actions = engine.actions().actionCount();
    c.timers = engine.scheduler().timerCount();
    c.textures = engine.textures().count();
    if (auto* sound = dynamic_cast<tiplow::NullSoundEngine*>(&engine.sound())) c.loops = sound->playingLoopCount();
    return c;
}


// --- commands ----------------------------------------------------------------------------------

bool Monkey::command(const std::string& line) {
    const tiplow::headless::Script script = tiplow::headless::parseScript(line);
    if (script.error || script.commands.size() != 1) {
        fault("cannot parse: " + line);
        return false;
    }
    if (options_.record) *options_.record << line << '\n';
    // An event is one input the game receives, as a platform delivers them: a touch phase of
    // one finger, a key, a switch to or from the background, a host call-back.
    const std::string verb = line.substr(0, line.find(' '));
    for (const char* input : {"down", "move", "up", "cancel", "back", "background", "foreground", "host"}) {
        if (verb != input) continue;
        ++played_;
        ++visitEvents_;
        ++stats_[scene_].events;
        break;
    }
    char context[sizeof gDeathContext];
    std::snprintf(context, sizeof context, "event %llu, frame %llu, scene %s, command: %.200s",
                  static_cast<unsigned long long>(played_), static_cast<unsigned long long>(runner_.frame()),
                  scene_.c_str(), line.c_str());
    setDeathContext(context);
    const bool ok = runner_.execute(script.commands.front());
    lastFrame_ = runner_.frame();
    return ok;
}

void Monkey::touchLine(const char* verb, Vec2 p, int finger) {
    // Design points of the runner's canvas, rounded as they are written, so a replay is exact.
    const double x = std::round(double(p.x) * kDesignW / window_.width * 100) / 100;
    const double y = std::round(double(p.y) * kDesignH / window_.height * 100) / 100;
    char line[96];
    std::snprintf(line, sizeof line, "%s %.2f %.2f %d", verb, x, y, finger);
    command(line);
}

int Monkey::uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
bool Monkey::chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

// --- aim -----------------------------------------------------------------------------------------

void Monkey::walk(Node& node, bool panel, bool visible) {
    ++nodesSeen_;
    visible = visible && node.isVisible();
    panel = panel || std::strcmp(node.className(), kPanelLayer) == 0;
    const tiplow::Size size = node.getContentSize();
    auto* item = dynamic_cast<tiplow::MenuItem*>(&node);
    const std::string image = visible && size.width > 0 && size.height > 0 ? node.imageName() : std::string();
    if (!image.empty() || (item && visible)) {
        // The content rectangle's corners in window points; rotated nodes give their hull.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (Vec2 corner : {Vec2{0, 0}, Vec2{size.width, 0}, Vec2{0, size.height}, Vec2{size.width, size.height}}) {
            const Vec2 w = node.convertToWorldSpace(corner);
            x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
        }
        x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
        x1 = std::min(x1, window_.width), y1 = std::min(y1, window_.height);
        if (std::isfinite(x0) && std::isfinite(y0) && x1 - x0 >= 2 && y1 - y0 >= 2) {
            const Rect box{x0, y0, x1 - x0, y1 - y0};
            if (panel) panelBoxes_.push_back(box);
            if (!item || item->isEnabled()) targets_.push_back({box, item != nullptr, panel, image});
        }
    }
    for (const auto& child : node.getChildren()) walk(*child, panel, visible);
}

void Monkey::collectTargets() {
    targets_.clear();
    panelBoxes_.clear();
    nodesSeen_ = 0;
    window_ = Engine::get().director().getWinSize();
    if (tiplow::Scene* scene = Engine::get().director().getRunningScene()) walk(*scene, false, true);
}

bool Monkey::forbidden(Vec2 p) const {
    if (options_.leaveScenes) return false;
    for (const Rect& box : panelBoxes_)
        if (box.containsPoint(p)) return true;
    return false;
}

Vec2 Monkey::randomPoint() {
    for (int tries = 0;; ++tries) {
        const Vec2 p{float(std::uniform_real_distribution<double>(0, window_.width)(rng_)),
                     float(std::uniform_real_distribution<double>(0, window_.height)(rng_))};
        if (!forbidden(p) || tries == 20) return p;
    }
}

Vec2 Monkey::pointIn(const Rect& box) {
    // Mostly near the middle, where a child aims; sometimes anywhere on it.
    const double spread = chance(0.7) ? 0.25 : 0.5;
    auto along = [&](float origin, float extent) {
        return float(origin + extent * (0.5 + std::uniform_real_distribution<double>(-spread, spread)(rng_)));
    };
    return {along(box.origin.x, box.size.width), along(box.origin.y, box.size.height)};
}

const Monkey::Target* Monkey::pickTarget(bool menuItemsOnly) {
    std::vector<const Target*> pool;
    // The panel leads out of the activity: aimed at now and then, not as often as the tools.
    const bool panelToo = options_.leaveScenes && chance(0.1);
    for (const Target& t : targets_)
        if ((!menuItemsOnly || t.menuItem) && (!t.panel || panelToo)) pool.push_back(&t);
    if (pool.empty()) return nullptr;
    return pool[std::size_t(uniform(0, int(pool.size()) - 1))];
}

Vec2 Monkey::aimedOrRandom(bool menuItemsOnly) {
    if (chance(0.75))
        if (const Target* t = pickTarget(menuItemsOnly)) return pointIn(t->box);
    return randomPoint();
}

// --- gestures ------------------------------------------------------------------------------------

void Monkey::gap() {
    const int n = uniform(0, 8);
    if (n > 0) command("frames " + std::to_string(n));
}

void Monkey::tap(Vec2 p) {
    touchLine("down", p, 0);
    command("frames " + std::to_string(uniform(1, 4)));
    touchLine("up", p, 0);
}

void Monkey::drag(Vec2 from, Vec2 to, int steps, bool cancelAtEnd) {
    touchLine("down", from, 0);
    for (int i = 1; i <= steps; ++i) {
        command("frames 1");
        const float k = float(i) / float(steps);
        const Vec2 wobble{float(uniform(-6, 6)), float(uniform(-6, 6))};
        touchLine("move", {from.x + (to.x - from.x) * k + wobble.x, from.y + (to.y - from.y) * k + wobble.y}, 0);
    }
    command("frames 1");
    touchLine(cancelAtEnd ? "cancel" : "up", to, 0);
}

void Monkey::fingerSet() {
    // Two (sometimes three) fingers, each with its own path; lifted or cancelled in any order.
    const int count = chance(0.2) ? 3 : 2;
    struct Finger {
        int id;
        Vec2 at, step;
        bool down = false;
    };
    std::vector<Finger> fingers;
    for (int i = 0; i < count; ++i) {
        const int id = i == 0 ? 0 : uniform(1, 9);
        bool taken = false;
        for (const Finger& f : fingers) taken = taken || f.id == id;
        if (taken) continue;
        fingers.push_back({id, aimedOrRandom(false), {float(uniform(-20, 20)), float(uniform(-20, 20))}});
    }
    const int steps = uniform(2, 30);
    for (int s = 0; s < steps; ++s) {
        for (Finger& f : fingers) {
            if (!f.down) {
                if (s == 0 || chance(0.3)) {
                    touchLine("down", f.at, f.id);
                    f.down = true;
                }
                continue;
            }
            f.at = {f.at.x + f.step.x, f.at.y + f.step.y};
            touchLine("move", f.at, f.id);
        }
        command("frames 1");
    }
    std::shuffle(fingers.begin(), fingers.end(), rng_);
    for (const Finger& f : fingers) {
        if (!f.down) continue;
        touchLine(chance(0.2) ? "cancel" : "up", f.at, f.id);
        if (chance(0.5)) command("frames 1");
    }
}

void Monkey::cancelledTouch() {
    Vec2 p = aimedOrRandom(false);
    touchLine("down", p, 0);
    for (int i = uniform(0, 10); i > 0; --i) {
        command("frames 1");
        p = {p.x + float(uniform(-15, 15)), p.y + float(uniform(-15, 15))};
        touchLine("move", p, 0);
    }
    touchLine("cancel", p, 0);
}

void Monkey::appSwitch() {
    // Often in the middle of a touch: the platform cancels it; the lift that follows is stale.
    const bool midTouch = chance(0.5);
    const Vec2 p = aimedOrRandom(false);
    if (midTouch) touchLine("down", p, 0);
    command("background");
    inBackground_ = true;
    command("frames " + std::to_string(uniform(0, 90)));
    if (chance(0.1)) command("host ScaleMyView 100");
    command("foreground");
    inBackground_ = false;
    if (midTouch) touchLine("up", p, 0);
}

void Monkey::hostCall() {
    const HostCall& call = kHostCalls[std::size_t(uniform(0, int(std::size(kHostCalls)) - 1))];
    std::string line = "host ";
    line.append(call.name);
    if (*call.argument) line.append(" ").append(call.argument);
    command(line);
    if (chance(0.3)) {
        // A long run of digits (or junk) that no number fits.
        std::string junk = "host ScaleMyView ";
        const int n = uniform(20, 2000);
        for (int i = 0; i < n; ++i) junk.push_back(char(chance(0.9) ? '0' + uniform(0, 9) : uniform(33, 126)));
        command(junk);
    }
}

void Monkey::gesture() {
    collectTargets();
    const Counts c = counts();
    SceneStats& stats = stats_[scene_];
    ++stats.gestures;
    stats.peak.nodes = std::max(stats.peak.nodes, c.nodes);
    stats.peak.actions = std::max(stats.peak.actions, c.actions);
    stats.peak.timers = std::max(stats.peak.timers, c.timers);
    stats.peak.textures = std::max(stats.peak.textures, c.textures);
    stats.peak.loops = std::max(stats.peak.loops, c.loops);

    const int roll = uniform(0, 999);
    if (roll < 330) {
        tap(aimedOrRandom(true));
    } else if (roll < 560) {
        // A tool or a piece dragged onto another sprite (the face, the hair), or anywhere.
        const Vec2 from = aimedOrRandom(false);
        const Target* onto = chance(0.7) ? pickTarget(false) : nullptr;
        drag(from, onto ? pointIn(onto->box) : randomPoint(), uniform(2, 60), chance(0.08));
    } else if (roll < 660) {
        tap(randomPoint());
    } else if (roll < 740) {
        drag(randomPoint(), randomPoint(), uniform(1, 30), chance(0.1));
    } else if (roll < 830) {
        fingerSet();
    } else if (roll < 880) {
        cancelledTouch();
    } else if (roll < 900) {
        if (options_.leaveScenes) command("back");
    } else if (roll < 925) {
        appSwitch();
    } else if (roll < 955) {
        hostCall();
    } else {
        char line[32];
        std::snprintf(line, sizeof line, "wait %.2f", std::uniform_real_distribution<double>(0.1, 4.0)(rng_));
        command(line);
    }
    gap();
}

// --- leaving ---------------------------------------------------------------------------------------

bool Monkey::waitForSceneChange(double seconds) {
    const std::uint64_t before = generation_;
    for (double waited = 0; waited < seconds && generation_ == before; waited += 0.25) command("wait 0.25");
    return generation_ != before;
}

const Monkey::Target* Monkey::findTarget(const std::string& image) const {
    for (const Target& t : targets_)
        if (t.image == image) return &t;
    return nullptr;
}

bool Monkey::tapImage(const std::string& image) {
    collectTargets();
    const Target* t = findTarget(image);
    if (t) tap({t->box.midX(), t->box.midY()});
    return t != nullptr;
}

bool Monkey::leaveActivity() {
    // Let any lock of the panel run out first (a press locks it for two seconds).
    command("wait 2.1");
    const bool byBack = chance(0.6);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if ((attempt == 0) == byBack) {
            command("back");
            if (waitForSceneChange(kLeaveSeconds)) return true;
            fault("the back key does not lead out of " + scene_);
        } else {
            // The gear folds the panel out, or back in when it is out already; folded, the
            // home button sits under the gear. Tap home once it is out, the gear until then.
            bool gear = false, home = false;
            for (int round = 0; round < 3 && !home; ++round) {
                collectTargets();
                const Target* homeButton = findTarget(kHomeButton);
                const Target* gearButton = findTarget(kGearButton);
                const bool folded = homeButton && gearButton &&
                                    homeButton->box.containsPoint({gearButton->box.midX(), gearButton->box.midY()});
                if (homeButton && !folded) {
                    home = tapImage(kHomeButton);
                } else {
                    gear = tapImage(kGearButton) || gear;
                    command("wait 0.6");
                }
            }
            if (home && waitForSceneChange(kLeaveSeconds)) return true;
            std::string text = "the home path (gear ";
            text.append(gear ? "tapped" : "missing").append(", home ").append(home ? "tapped" : "never out");
            fault(text.append(") does not lead out of ").append(scene_));
        }
    }
    return false;
}

void Monkey::leaveTitle() {
    // The back key on the title hands the app back to its host (or closes the pop-up).
    hostAskedToExit_ = false;
    for (int i = 0; i < 2 && !hostAskedToExit_; ++i) {
        command("back");
        command("wait 0.5");
    }
    if (!hostAskedToExit_) fault("the back key on the title never asks the host to close the app");
    if (tapImage(kPlayButton) && waitForSceneChange(3.0)) return;
    // A host that scaled the view away keeps the play button out of reach (a real host sends
    // its scale again when it lays the view out).
    command("host ScaleMyView 100");
    command("wait 0.6");
}

void Monkey::leaveChooser() {
    if (chance(0.2)) {
        command("back");
        if (!waitForSceneChange(kLeaveSeconds)) {
            // The first back may only close the language pop-up.
            command("back");
            if (!waitForSceneChange(kLeaveSeconds)) fault("the back key does not lead out of the chooser");
        }
        return;
    }
    // On to the activity played least so far.
    const Activity* least = &kActivities[0];
    for (const Activity& a : kActivities)
        if (stats_[a.scene].events < stats_[least->scene].events) least = &a;
    if (tapImage(least->card) && waitForSceneChange(3.0)) return;
    // A host that scaled the chooser away (or a pop-up over it) keeps the cards out of reach.
    command("host ScaleMyView 100");
    command("back");
    command("wait 1");
}

void Monkey::visitEnded() {
    const std::uint64_t before = generation_;
    if (scene_ == "SplashScreen") {
        if (!waitForSceneChange(5.0)) fault("the splash screen does not move on");
    } else if (scene_ == "MainView") {
        leaveTitle();
    } else if (scene_ == "LevelScreen") {
        leaveChooser();
    } else if (isActivity(scene_)) {
        if (!leaveActivity()) fault(scene_ + " cannot be left");
    }
    if (generation_ == before) visitEvents_ = 0;  // stayed: play on, then try again
}

void Monkey::play(std::uint64_t events) {
    window_ = Engine::get().director().getWinSize();
    const std::uint64_t end = played_ + events;
    while (played_ < end) {
        const std::uint64_t frameBefore = runner_.frame();
        const std::string scene = scene_;
        gesture();
        if (options_.leaveScenes && visitEvents_ >= visitBudget_) visitEnded();
        stats_[scene].frames += runner_.frame() - frameBefore;
    }
}

}  // namespace monkey
