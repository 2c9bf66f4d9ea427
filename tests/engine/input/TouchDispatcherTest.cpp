// Touch and back-key dispatch: order, swallowing, the one-finger rule for layers, changes of
// the handler lists during a dispatch, cancels and coordinates.
#include "engine/input/TouchDispatcher.h"

#include <type_traits>

#include "tests/engine/input/InputTestSupport.h"

namespace tiplow::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays finger and key events into the dispatcher and compares what came out with an exact list of
// strings. Handlers and layers write to the same journal, so a check covers the order between them
// as well as who was called. Handlers are registered by address with a priority and a swallow
// flag, while layers join through their scene. Where a test gives a finger id, entries end with
// it, as in "all:began:1". What a handler returns from its began call decides whether it gets the
// rest of that touch.
class TouchDispatcherTest : public InputTest {
protected:
    // The local reference ends on return, so the pointer handed back stays valid only while
    // something else, here the scene, keeps the layer.
    RecordingLayer* addLayer(const std::string& name) {
        auto layer = makeRef<RecordingLayer>(name, journal);
        layer->setTouchEnabled(true);
        scene_->addChild(layer.get());
        return layer.get();
    }
};

// Handlers point into it: a copy would leave them registered with the wrong one.
static_assert(!std::is_copy_constructible_v<TouchDispatcher>);
static_assert(!std::is_copy_assignable_v<TouchDispatcher>);

TEST_F(TouchDispatcherTest, CurrentIsTheInstalledDispatcher) {
    EXPECT_EQ(TouchDispatcher::current(), dispatcher_);
    // Taking the input off the engine makes current() null, so code that asks for it outside a
    // running engine has to expect null.
    Engine::get().setLayerInput(nullptr);
    EXPECT_EQ(TouchDispatcher::current(), nullptr);
}

// All five refuse the touch, so the journal shows the full asking order and no handler gets an
// ended call. b and e share the menu priority, which sorts before 0, and e was added later, so e
// goes first. The same rule puts c before a, and d with 5 comes last. The swallow flags of b and e
// have no effect because neither claims.
TEST_F(TouchDispatcherTest, LowerPriorityFirstAndNewestFirstAmongEquals) {
    RecordingHandler a("a", journal, false), b("b", journal, false), c("c", journal, false),
        d("d", journal, false), e("e", journal, false);
    dispatcher_->addTargetedHandler(&a, 0, false);
    dispatcher_->addTargetedHandler(&b, kMenuHandlerPriority, true);
    dispatcher_->addTargetedHandler(&c, 0, false);
    dispatcher_->addTargetedHandler(&d, 5, false);
    dispatcher_->addTargetedHandler(&e, kMenuHandlerPriority, true);
    addLayer("layer");
    tap({10, 10});
    EXPECT_THAT(journal, ElementsAre("e:began", "b:began", "c:began", "a:began", "d:began",
                                     "layer:began", "layer:ended"));
}

// A handler in front decides with its claim and swallow flag what the handler behind it and
// the layer get, in every phase; targeted handlers always go before the layer.
struct SwallowCase {
    const char* name;
    // What the front handler returns from its began call.
    bool frontClaims;
    // Also picks the priority: true registers the front handler at the menu priority, false at 0
    // like the one behind it.
    bool frontSwallows;
    // The whole journal in order, so an extra call fails the case just as a missing one does.
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const SwallowCase& c, std::ostream* os) { *os << c.name; }

class SwallowTest : public TouchDispatcherTest, public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(SwallowTest, FrontHandlerDecidesWhoElseSeesTheTouch) {
    const SwallowCase& c = GetParam();
    RecordingHandler front("front", journal, c.frontClaims), back("back", journal, true);
    // Added before the front handler on purpose: in the case where both have priority 0, the newer
    // one is asked first, and that alone puts "front" in front.
    dispatcher_->addTargetedHandler(&back, 0, false);
    dispatcher_->addTargetedHandler(&front, c.frontSwallows ? kMenuHandlerPriority : 0,
                                    c.frontSwallows);
    addLayer("layer");
    down({10, 10});
    move({20, 10});
    up({20, 10});
    EXPECT_EQ(journal, c.expected);
}

// In the refused case the front handler is asked once and says no. Its swallow flag then counts
// for nothing, the handler behind and the layer get the whole touch, and the front one sees
// neither the move nor the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwallowTest,
    ::testing::Values(
        SwallowCase{"ClaimedAndSwallowedReachesNobodyElse", true, true,
                    {"front:began", "front:moved", "front:ended"}},
        SwallowCase{"TwoNonSwallowingAtZeroBothSeeIt", true, false,
                    {"front:began", "back:began", "layer:began", "front:moved", "back:moved",
                     "layer:moved", "front:ended", "back:ended", "layer:ended"}},
        SwallowCase{"RefusedTouchIsNotSwallowed", false, true,
                    {"front:began", "back:began", "layer:began", "back:moved", "layer:moved",
                     "back:ended", "layer:ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchDispatcherTest, HandlerRemovedDuringDispatchGetsNothingMore) {
    RecordingHandler first("first", journal), second("second", journal), third("third", journal);
    auto* layer = addLayer("layer");
    // Added in reverse, since the newest of equal priority is asked first: the order becomes
    // first, second, third.
    dispatcher_->addTargetedHandler(&third, 0, false);
    dispatcher_->addTargetedHandler(&second, 0, false);
    dispatcher_->addTargetedHandler(&first, 0, false);
    // At the first move, "first" takes "second" (not yet asked for this move) and the layer
    // out; "third" goes on to the end.
    first.onMoved = [&] {
        // This runs again on the second move, when "second" is already gone and the layer already
        // off, so repeating either call must do no harm.
        dispatcher_->removeTargetedHandler(&second);
        layer->setTouchEnabled(false);
    };
    down({10, 10});
    move({12, 10});
    move({14, 10});
    up({14, 10});
    // Both had the touch since its began call, yet after the first move they get nothing, not even
    // a cancel. A handler that takes itself or another out must tidy up its own state.
    EXPECT_THAT(journal, ElementsAre("first:began", "second:began", "third:began", "layer:began",
                                     "first:moved", "third:moved", "first:moved", "third:moved",
                                     "first:ended", "third:ended"));
    EXPECT_EQ(dispatcher_->targetedHandlerCount(), 2u);
}

// The killer was added last and so is called first. The victim has claimed the touch, so its own
// ended call would be next in line at the moment it is destroyed.
TEST_F(TouchDispatcherTest, HandlerDestroyedInsideAnotherCallbackIsNeverCalled) {
    auto victim = std::make_unique<RecordingHandler>("victim", journal);
    RecordingHandler killer("killer", journal);
    dispatcher_->addTargetedHandler(victim.get(), 0, false);
    dispatcher_->addTargetedHandler(&killer, 0, false);
    killer.onEnded = [&] {
        // Must come before the reset: the dispatcher knows the handler by its address and would
        // otherwise keep a dangling pointer.
        dispatcher_->removeTargetedHandler(victim.get());
        victim.reset();
    };
    tap({10, 10});  // ASan reports any call into the freed handler
    EXPECT_THAT(journal, ElementsAre("killer:began", "victim:began", "killer:ended"));
}

TEST_F(TouchDispatcherTest, HandlerAddedDuringDispatchStartsWithTheNextTouch) {
    RecordingHandler adder("adder", journal), late("late", journal);
    adder.onBegan = [&] {
        // The check keeps the second tap from adding "late" twice. Priority -1 sorts before the
        // adder, so from the second tap on it goes first.
        if (!dispatcher_->hasTargetedHandler(&late)) dispatcher_->addTargetedHandler(&late, -1, false);
    };
    dispatcher_->addTargetedHandler(&adder, 0, false);
    tap({10, 10});
    tap({10, 10});
    // In the first tap "late" gets nothing, although it was already registered when the finger
    // went up: who takes part is settled when the touch begins.
    EXPECT_THAT(journal, ElementsAre("adder:began", "adder:ended", "late:began", "adder:began",
                                     "late:ended", "adder:ended"));
}

TEST_F(TouchDispatcherTest, RemovingAndAddingAgainMidTouchLosesTheTouch) {
    // A shelf that stops listening while a tool is held, then listens again.
    RecordingHandler shelf("shelf", journal);
    dispatcher_->addTargetedHandler(&shelf, 0, false);
    shelf.onBegan = [&] {
        // Removal drops the claim on the running touch, and adding the same address again does not
        // bring it back. The true that began returns afterwards does not restore it either.
        dispatcher_->removeTargetedHandler(&shelf);
        dispatcher_->addTargetedHandler(&shelf, 0, false);
    };
    down({10, 10});
    move({30, 10});
    up({30, 10});
    EXPECT_THAT(journal, ElementsAre("shelf:began"));
    EXPECT_TRUE(dispatcher_->hasTargetedHandler(&shelf));
}

TEST_F(TouchDispatcherTest, LayersFollowOnlyTheFirstFingerDown) {
    RecordingHandler all("all", journal, true);
    dispatcher_->addTargetedHandler(&all, 0, false);
    addLayer("layer");
    // Finger 1 becomes the layers' finger. Finger 2 goes down while 1 is held, so it reaches the
    // targeted handler alone.
    down({10, 10}, 1);
    down({50, 50}, 2);
    move({12, 10}, 1);
    move({52, 50}, 2);
    up({12, 10}, 1);
    move({54, 50}, 2);  // finger 2 never began for the layers: still nothing for them
    down({90, 90}, 3);  // the layers' finger is up: the next finger down is theirs
    up({54, 50}, 2);
    up({90, 90}, 3);
    // Finger 2 is still down when finger 3 begins, so the layers wait for their own finger to
    // lift, not for the screen to be empty.
    EXPECT_THAT(journal,
                ElementsAre("all:began:1", "layer:began:1", "all:began:2", "all:moved:1",
                            "layer:moved:1", "all:moved:2", "all:ended:1", "layer:ended:1",
                            "all:moved:2", "all:began:3", "layer:began:3", "all:ended:2",
                            "all:ended:3", "layer:ended:3"));
}

TEST_F(TouchDispatcherTest, MultiTouchSetGivesLayersOneTouchAndHandlersEach) {
    RecordingHandler all("all", journal, true);
    dispatcher_->addTargetedHandler(&all, 0, false);
    addLayer("layer");
    // Both fingers arrive in one call. The handler is offered 4 and 5 before the layer hears of 4,
    // so the order is by receiver over the whole set, not touch by touch.
    dispatcher_->touchesBegan({{4, frame({10, 10})}, {5, frame({60, 60})}});
    dispatcher_->touchesEnded({{4, frame({10, 10})}, {5, frame({60, 60})}});
    EXPECT_THAT(journal, ElementsAre("all:began:4", "all:began:5", "layer:began:4", "all:ended:4",
                                     "all:ended:5", "layer:ended:4"));
    EXPECT_EQ(dispatcher_->liveTouchCount(), 0u);
}

TEST_F(TouchDispatcherTest, SwallowedFingerIsNotTheLayersFinger) {
    // A finger held on a menu must not keep the layers from the next finger.
    RecordingHandler menu("menu", journal, true);
    dispatcher_->addTargetedHandler(&menu, kMenuHandlerPriority, true);
    addLayer("layer");
    down({10, 10}, 1);
    // Changes the answer for new touches only. Finger 1 was claimed at its began call, so its end
    // still goes to the menu, as the last journal entry shows.
    menu.claims_ = false;
    down({50, 50}, 2);
    up({50, 50}, 2);
    up({10, 10}, 1);
    // Finger 1 was down first, but the menu swallowed it, so finger 2 counts as the first finger
    // for the layers.
    EXPECT_THAT(journal, ElementsAre("menu:began:1", "menu:began:2", "layer:began:2",
                                     "layer:ended:2", "menu:ended:1"));
}

TEST_F(TouchDispatcherTest, CancelGoesToWhoeverHadTheTouch) {
    RecordingHandler claimer("claimer", journal, true), refuser("refuser", journal, false);
    dispatcher_->addTargetedHandler(&claimer, 0, false);
    dispatcher_->addTargetedHandler(&refuser, 0, false);
    addLayer("layer");
    down({10, 10}, 1);
    down({20, 20}, 2);
    // Cancels finger 2 alone; finger 1 stays live.
    dispatcher_->touchesCancelled({{2, frame({20, 20})}});
    // Cleared so that the next check shows just what cancelAllTouches sends. Finger 2 must not be
    // cancelled a second time, and the refuser, which had neither finger, gets nothing.
    journal.clear();
    dispatcher_->cancelAllTouches();  // the app goes to the background mid-drag
    EXPECT_THAT(journal, ElementsAre("claimer:cancelled:1", "layer:cancelled:1"));
    EXPECT_EQ(dispatcher_->liveTouchCount(), 0u);
    journal.clear();
    up({10, 10}, 1);  // an end after the cancel belongs to no touch
    EXPECT_THAT(journal, IsEmpty());
}

// A handler sees a closed sequence for each touch even if the platform drops an end: the old touch
// is cancelled before the new one with the same id begins, which leaves one live touch, not two.
TEST_F(TouchDispatcherTest, ReusedIdCancelsTheLostTouchFirst) {
    RecordingHandler claimer("claimer", journal, true);
    dispatcher_->addTargetedHandler(&claimer, 0, false);
    down({10, 10}, 7);
    down({30, 30}, 7);  // the platform lost the first end
    EXPECT_THAT(journal, ElementsAre("claimer:began:7", "claimer:cancelled:7", "claimer:began:7"));
    EXPECT_EQ(dispatcher_->liveTouchCount(), 1u);
}

// The window is 320 x 480 points with y up, so pixels are halved and y is flipped. Pixel (100,
// 900) becomes x 100 / 2 = 50 and y (960 - 900) / 2 = 30; (200, 800) becomes (100, 80).
TEST_F(TouchDispatcherTest, LocationsConvertFromFramePixelsToWindowPoints) {
    auto* layer = addLayer("layer");
    dispatcher_->touchesBegan({{0, {100, 900}}});  // frame 640 x 960, y down
    dispatcher_->touchesMoved({{0, {200, 800}}});
    Touch* seen = nullptr;
    // Keeps the touch pointer past the callback so the test can read it. Finger 1 is not lifted
    // before those reads.
    struct Keep : TargetedTouchHandler {
        Touch** out;
        explicit Keep(Touch** o) : out(o) {}
        bool onTouchBegan(Touch*) override { return true; }
        void onTouchMoved(Touch* t) override { *out = t; }
    } keep(&seen);
    // Added while finger 0 is down, so it sees just finger 1. The layer in turn ignores finger 1,
    // which is why its list stays at two locations.
    dispatcher_->addTargetedHandler(&keep, 0, false);
    dispatcher_->touchesBegan({{1, {0, 0}}});
    dispatcher_->touchesMoved({{1, {640, 960}}});
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->getStartLocation(), Vec2(0, 480));
    // After a single move the previous location is still the start.
    EXPECT_EQ(seen->getPreviousLocation(), Vec2(0, 480));
    EXPECT_EQ(seen->getLocation(), Vec2(320, 0));
    // The raw pixel position is kept next to the converted one.
    EXPECT_EQ(seen->frameLocation, Vec2(640, 960));
    EXPECT_THAT(layer->locations, ElementsAre(Vec2(50, 30), Vec2(100, 80)));
}

// Unlike a touch, the key is not used up by the first layer that gets it. The "off" layer sits in
// the scene without keypad input and stays silent. The first press reaches a and b, the second a
// alone, the third nobody.
TEST_F(TouchDispatcherTest, BackKeyReachesEveryEnabledLayerOfTheRunningScene) {
    auto a = makeRef<RecordingLayer>("a", journal), b = makeRef<RecordingLayer>("b", journal),
         off = makeRef<RecordingLayer>("off", journal);
    a->setKeypadEnabled(true);
    b->setKeypadEnabled(true);
    scene_->addChild(a.get());
    scene_->addChild(b.get());
    scene_->addChild(off.get());
    dispatcher_->backKey();
    b->setKeypadEnabled(false);
    dispatcher_->backKey();
    a->removeFromParent();  // out of the running scene
    dispatcher_->backKey();
    EXPECT_THAT(journal, ElementsAre("a:back", "b:back", "a:back"));
}

TEST_F(TouchDispatcherTest, BackKeyThatReplacesTheSceneStopsAtTheOldLayers) {
    struct Leaver : RecordingLayer {
        using RecordingLayer::RecordingLayer;
        void onKeyBackClicked() override {
            RecordingLayer::onKeyBackClicked();
            // The temporary from create() ends with this statement, so the director has to hold
            // its own reference to the new scene.
            Engine::get().director().replaceScene(Scene::create().get());
        }
    };
    auto leaver = makeRef<Leaver>("leaver", journal);
    auto other = makeRef<RecordingLayer>("other", journal);
    leaver->setKeypadEnabled(true);
    other->setKeypadEnabled(true);
    scene_->addChild(leaver.get());
    scene_->addChild(other.get());
    dispatcher_->backKey();
    // Lets a frame pass after the replacement, so the second press meets the new scene, which has
    // no layers. "other" must miss both presses, the first one because the dispatch stops once the
    // scene is replaced.
    frames(1);
    dispatcher_->backKey();
    EXPECT_THAT(journal, ElementsAre("leaver:back"));
}

}  // namespace
}  // namespace tiplow::test
