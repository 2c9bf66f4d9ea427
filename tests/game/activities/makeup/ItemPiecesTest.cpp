// The pieces the make-up table shares with the wardrobe: the girl's layers from the globals,
// panel motion, the random voice pick and the pupils.
#include "Classes/shared/CharacterLayers.h"
#include "Classes/panels/PanelMotion.h"
#include "Classes/shared/PupilTracker.h"
#include "Classes/shared/RandomVoice.h"
#include "engine/core/Action.h"
#include "tests/game/GameTest.h"

namespace {

using Shown = CharacterLayerRow::Shown;
using tiplow::Vec2;

// The scene runs with one empty layer in it, so actions on nodes added under `owner` advance when
// a test waits. Both are held by RefPtr for the length of the test.
class ItemPiecesTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        director().setDesignResolutionSize(320, 480);
        scene = tiplow::Scene::create();
        owner = tiplow::Layer::create();
        scene->addChild(owner.get());
        run(scene.get());
    }
    tiplow::RefPtr<tiplow::Scene> scene;
    tiplow::RefPtr<tiplow::Layer> owner;
};

TEST_F(ItemPiecesTest, LayersFollowTheirGlobalsByRule) {
    struct Case {
        Shown shown;
        int value;
        bool created;
        bool visible;
        const char* image;
    };
    // The offset handed to build is 1 for Always rows and 0 for the rest, so Always with 4 gives 4
    // + 1 = image 5, while FromOne with 3 gives image 3. The UntilOne rows expect the pattern back
    // with its %d unfilled: that layer has one fixed image, and the value only decides whether it
    // shows.
    const Case cases[] = {
        {Shown::Always, 4, true, true, "lips_ (5).png"},     // 0-based family: number + 1
        {Shown::FromOne, -1, true, false, "lips_ (1).png"},  // none: number 1, hidden
        {Shown::FromOne, 3, true, true, "lips_ (3).png"},
        {Shown::CreatedFromOne, 0, false, false, nullptr},  // chosen nowhere: no layer at all
        {Shown::CreatedFromOne, 2, true, true, "lips_ (2).png"},
        {Shown::UntilOne, 0, true, true, "lips_ (%d).png"},  // the bare eyelid while no lashes
        {Shown::UntilOne, 3, true, false, "lips_ (%d).png"},
    };
    for (const Case& c : cases) {
        // build gets the address of this copy, so it is declared before the layers and outlives
        // them within the pass.
        int global = c.value;
        CharacterLayers layers;
        layers.build(owner.get(), {{"lips_ (%d).png", &global, c.shown == Shown::Always ? 1 : 0,
                                    c.shown, 3, 384, 512, 1, true}});
        tiplow::Sprite* s = layers.at(0);
        ASSERT_EQ(s != nullptr, c.created) << int(c.shown) << " " << c.value;
        // The row with no layer has a null image name, so the loop must move on before the sprite
        // or the name is read.
        if (!s) continue;
        EXPECT_EQ(s->isVisible(), c.visible);
        EXPECT_EQ(s->getTexture()->name(), c.image);
        EXPECT_TRUE(s->isFlipX());
        EXPECT_EQ(s->getLocalZOrder(), 3);
    }
    // Layers that were never built answer null for an index past their end.
    EXPECT_EQ(CharacterLayers().at(7), nullptr);
}

TEST_F(ItemPiecesTest, PanelMovesEndExactlyOnTheirTargetsAndAnInstantMoveBeatsASlide) {
    tiplow::RefPtr<tiplow::Node> backdrop = tiplow::Node::create(), panel = tiplow::Node::create();
    owner->addChild(backdrop.get());
    owner->addChild(panel.get());
    PanelMotion motion;
    // Points that floats cannot hold exactly: only an exact landing compares equal.
    motion.setup(backdrop.get(), {347.77f, 282.5f}, {290.64f, 282.5f}, {347.77f, 121.2f},
                 {276.05f, 121.2f});
    panel->setPosition(motion.panelHidden());
    motion.slideIn(panel.get());
    // The slide takes between 0.2 and 0.4 s: the panel is still under way here and has landed
    // after the next wait.
    wait(0.2);
    EXPECT_FALSE(motion.isShown(panel.get()));
    wait(0.2);
    EXPECT_TRUE(motion.isShown(panel.get()));
    EXPECT_TRUE(motion.backdropShown());
    motion.slideOut(panel.get());
    frames(3);
    motion.placeShown(panel.get());  // a switch in the middle of a slide-out
    wait(0.5);
    EXPECT_TRUE(motion.isShown(panel.get())) << "the old slide must not carry it off again";
    // The second argument raises the shown spot: 121.2 + 14 = 135.2.
    motion.placeShown(panel.get(), 14);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 121.2f + 14);
}

TEST_F(ItemPiecesTest, RandomVoicePicksByTheLastDigitAndTheFactor) {
    const RandomVoice five({"a", "b", "c", "d", "e"}, 0.5);
    const RandomVoice four({"a", "b", "c", "d"}, 0.4);
    const RandomVoice tooBig({"a", "b"}, 0.5);
    struct Case {
        const RandomVoice* list;
        int r;
        const char* file;
    };
    // The last digit times the factor, cut to a whole number, is the index: 19 gives 9 * 0.5 =
    // 4.5, so entry 4, "e"; 8 with 0.4 gives 3.2, so entry 3, "d". With two entries, 9 gives index
    // 4, past the end, and the last entry is taken.
    const Case cases[] = {{&five, 1, "a"}, {&five, 2, "b"}, {&five, 19, "e"}, {&four, 3, "b"},
                          {&four, 5, "c"}, {&four, 8, "d"}, {&tooBig, 9, "b"}};
    for (const Case& c : cases) EXPECT_STREQ(c.list->pick(c.r), c.file) << c.r;
    EXPECT_EQ(RandomVoice({}, 0.3).pick(3), nullptr);
}

TEST_F(ItemPiecesTest, PupilsLeanAFiftiethOfTheWayWithinTheirLimits) {
    tiplow::RefPtr<tiplow::Sprite> left = tiplow::Sprite::create("missing.png"),
                                   right = tiplow::Sprite::create("missing.png");
    owner->addChild(left.get());
    owner->addChild(right.get());
    PupilTracker pupils;
    pupils.setup(left.get(), right.get(), {100, 100}, {200, 100});
    pupils.follow({150, 200});
    // The touch is 50 right of and 100 above the left pupil's rest, and a fiftieth of that is 1
    // and 2.
    EXPECT_FLOAT_EQ(left->getPositionX(), 101);
    EXPECT_FLOAT_EQ(left->getPositionY(), 102);
    pupils.setLimits({-20, 10, -20, 10}, {-20, 10, -20, 10});
    pupils.follow({1000, -1000});
    // The limits cut the distance to the touch before it is divided: 900 becomes 10 and gives 0.2,
    // and -1100 becomes -20 and gives -0.4.
    EXPECT_FLOAT_EQ(left->getPositionX(), 100.2f);
    EXPECT_FLOAT_EQ(left->getPositionY(), 99.6f);
    pupils.backToRest(0.1f);
    wait(0.2);
    // The comparison is exact, so the way back has to end on the rest point itself and not merely
    // near it.
    EXPECT_TRUE(left->getPosition() == (Vec2{100, 100}));
    pupils.glance({{-3, 0}, {0, 2}});
    wait(0.55);
    EXPECT_TRUE(right->getPosition() == (Vec2{200, 102}));
    wait(1.6);
    EXPECT_TRUE(right->getPosition() == (Vec2{200, 100}));
}

}  // namespace
