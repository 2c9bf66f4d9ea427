// Scroll views: where the content starts, finger dragging and its bounds, the glide back
// after release, sharing touches with a menu inside, and clipping when drawn.
#include "engine/input/ScrollView.h"

#include "engine/core/Sprite.h"
#include "engine/input/Menu.h"
#include "tests/engine/input/InputTestSupport.h"

namespace tiplow::test {
namespace {

using ::testing::ElementsAre;

// The view covers window x 50..150, y 100..200; the content is 100 x 400, so it rests between
// offsets y -300 (its top in view) and 0 (its bottom in view).
class ScrollViewTest : public InputTest {
protected:
    // The view is set up but not yet in the scene. Tests can therefore change its size, direction
    // or children first and call show() when ready.
    void SetUp() override {
        InputTest::SetUp();
        view_ = ScrollView::create({100, 100});
        view_->setDirection(ScrollView::Direction::Vertical);
        view_->setContentSize({100, 400});
        view_->setPosition(50, 100);
    }
    // The view's position counts in the parent's space, so the window area given above holds only
    // under a parent without a transform of its own.
    void show(Node* parent = nullptr) { (parent ? parent : scene_.get())->addChild(view_.get()); }
    // Leaves the finger down, so a caller can look at the state in mid-drag and must call up() to
    // release. The moves are evenly spaced and the last lands on the target: from (100, 150) to
    // (140, 190) in 4 steps, each move is (10, 10). Fewer steps over the same distance make a
    // faster drag.
    void drag(Vec2 from, Vec2 to, int steps) {
        down(from);
        for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / float(steps)));
    }
    RecordingLayer* addLayer() {
        auto layer = makeRef<RecordingLayer>("layer", journal);
        layer->setTouchEnabled(true);
        scene_->addChild(layer.get());
        return layer.get();
    }

    RefPtr<ScrollView> view_;
};

struct StartCase {
    const char* name;
    Size content;
    // The offset expected right after entering the scene, then the limits it may rest between.
    // Content no larger than the view has equal limits, as there is nowhere to scroll.
    Vec2 offset, min, max;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ScrollViewStartTest : public ScrollViewTest, public ::testing::WithParamInterface<StartCase> {};

// The lower limit is the view size less the content size. For 400 high content that is 100 - 400 =
// -300, which puts the top in view. For 50 high content it is 50, and the upper limit is 50 too,
// so short content hangs from the top and not from the bottom. Wide content starts at x = 0, its
// left edge, although it can go to -200.
TEST_P(ScrollViewStartTest, ShowsTheTopLeftOfTheContentAfterEnteringTheScene) {
    const StartCase& c = GetParam();
    view_->setContentSize(c.content);
    show();  // entering must not resize the view or the content to the window
    EXPECT_EQ(view_->getContentSize(), c.content);
    EXPECT_EQ(view_->getViewSize(), Size(100, 100));
    EXPECT_EQ(view_->getBoundingBox(), Rect(50, 100, 100, 100));
    EXPECT_EQ(view_->getContentOffset(), c.offset);
    EXPECT_EQ(view_->minContainerOffset(), c.min);
    EXPECT_EQ(view_->maxContainerOffset(), c.max);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollViewStartTest,
    ::testing::Values(StartCase{"Tall", {100, 400}, {0, -300}, {0, -300}, {0, 0}},
                      StartCase{"ShortSitsAtTheTop", {100, 50}, {0, 50}, {0, 50}, {0, 50}},
                      StartCase{"WideAndTall", {300, 400}, {0, -300}, {-200, -300}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Adding and removing through the view act on the inner container, with z-order and tag passed
// along. The view's own child count stays at 1, which is the container itself.
TEST_F(ScrollViewTest, ChildrenGoIntoTheContainer) {
    auto child = Node::create();
    view_->addChild(child.get(), 3, 42);
    EXPECT_EQ(child->getParent(), view_->getContainer());
    EXPECT_EQ(view_->getContainer()->getChildByTag(42), child.get());
    EXPECT_EQ(view_->getChildrenCount(), 1u);
    view_->removeChild(child.get());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(view_->getContainer()->getChildrenCount(), 0u);
}

TEST_F(ScrollViewTest, EnteringTheSceneKeepsTheViewAndContentSizes) {
    show();
    EXPECT_EQ(view_->getViewSize(), Size(100, 100));
    EXPECT_EQ(view_->getContentSize(), Size(100, 400));
    // The box seen from outside has the height of the view, 100, and not the 400 of the content.
    EXPECT_EQ(view_->getBoundingBox(), Rect(50, 100, 100, 100));
}

// The finger goes 40 right and 40 up. Only the second part counts: -300 + 40 = -260, with x held
// at 0.
TEST_F(ScrollViewTest, VerticalDragFollowsTheFingerInYOnly) {
    show();
    drag({100, 150}, {140, 190}, 4);
    EXPECT_TRUE(view_->isDragging());
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -260));
    up({140, 190});
    EXPECT_FALSE(view_->isDragging());
}

// The content has to be wider than the view, or x would have no room to move. At 300 wide it may
// go from -200 to 0, so the finger's 20 to the left gives -20.
TEST_F(ScrollViewTest, BothDirectionsFollowTheFingerInXAndY) {
    view_->setDirection(ScrollView::Direction::Both);
    view_->setContentSize({300, 400});
    show();
    drag({100, 150}, {80, 190}, 2);
    EXPECT_EQ(view_->getContentOffset(), Vec2(-20, -260));
}

// Finger distances must be converted into the view's own space: 20 window points at half scale are
// 40 there, so -300 becomes -260. Using window points directly would give -280.
TEST_F(ScrollViewTest, DragFollowsTheFingerWhateverTheScaleAround) {
    auto squeezed = Layer::create();
    squeezed->setScale(1, 0.5f);  // about the window's centre
    scene_->addChild(squeezed.get());
    show(squeezed.get());
    // Squeezing moves the view as well as shrinking it: its bottom goes from 100 to 240 - 140 *
    // 0.5 = 170. The touches are therefore placed from the actual rectangle and not from the
    // fixture's numbers.
    const Rect r = view_->getViewRect();
    drag({100, r.minY() + 10}, {100, r.minY() + 30}, 2);  // 20 window points = 40 of the view's
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -260));
}

struct BoundsCase {
    const char* name;
    bool bounceable;
    // The y offset expected while the finger is still down past the limit.
    float duringDrag;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class ScrollViewBoundsTest : public ScrollViewTest, public ::testing::WithParamInterface<BoundsCase> {};

// The pull is 60 points down from the resting offset of -300, which is already the limit. A view
// that bounces follows to -360 and springs back after release, while one that does not stays at
// -300 throughout. Sixty frames are one second, by which time both must rest at exactly the same
// place.
TEST_P(ScrollViewBoundsTest, PullPastTheTopComesToRestInsideTheBounds) {
    view_->setBounceable(GetParam().bounceable);
    show();
    drag({100, 180}, {100, 120}, 3);  // the content's top pulled 60 below the view's top
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, GetParam().duringDrag));
    up({100, 120});
    frames(60);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -300));
    EXPECT_FALSE(view_->isDecelerating());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewBoundsTest,
                         ::testing::Values(BoundsCase{"Bounceable", true, -360},
                                           BoundsCase{"Held", false, -300}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drag takes the offset from -300 to -240, and the glide must carry on in the same direction
// from there. The final place depends on how the speed fades, so only its range is checked: beyond
// -240 and not past the limit of 0.
TEST_F(ScrollViewTest, ReleaseGlidesOnAndStopsWithinTheBounds) {
    show();
    drag({100, 110}, {100, 170}, 3);  // 20 points a move, upwards
    up({100, 170});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -240));
    frames(1);
    EXPECT_GT(view_->getContentOffset().y, -240);
    EXPECT_TRUE(view_->isDecelerating());
    frames(300);
    EXPECT_FALSE(view_->isDecelerating());
    const float y = view_->getContentOffset().y;
    EXPECT_GT(y, -240);
    EXPECT_LE(y, 0);
}

// The finger lets go at -210, well inside the limits, so reaching the end is the work of the glide
// alone. The offset must then settle on exactly 0, within the two seconds that 120 frames stand
// for.
TEST_F(ScrollViewTest, FlingPastTheEndSpringsBackToIt) {
    show();
    drag({100, 105}, {100, 195}, 1);  // one 90-point move: a fast fling upwards
    up({100, 195});
    frames(120);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));
    EXPECT_FALSE(view_->isDecelerating());
}

// Two frames after the release the glide is still under way. The offset is read after the new
// touch, and must not change in 30 frames while the finger rests.
TEST_F(ScrollViewTest, NewTouchStopsTheGlide) {
    show();
    drag({100, 110}, {100, 170}, 3);
    up({100, 170});
    frames(2);
    down({100, 150});
    const Vec2 held = view_->getContentOffset();
    frames(30);
    EXPECT_EQ(view_->getContentOffset(), held);
}

// The finger starts at y = 250, above the view's top edge at 200. The layer's entries prove that
// the touches were delivered and that the view itself turned them down.
TEST_F(ScrollViewTest, TouchOutsideTheViewIsNotTaken) {
    show();
    addLayer();
    drag({100, 250}, {100, 300}, 2);
    up({100, 300});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -300));
    EXPECT_FALSE(view_->isDragging());
    EXPECT_THAT(journal, ElementsAre("layer:began", "layer:moved", "layer:moved", "layer:ended"));
}

TEST_F(ScrollViewTest, DoesNotSwallowSoTheLayerSeesTheDragToo) {
    show();
    addLayer();
    drag({100, 150}, {100, 170}, 1);
    up({100, 170});
    EXPECT_THAT(journal, ElementsAre("layer:began", "layer:moved", "layer:ended"));
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -280));
}

// Each refused drag is released before the next, so no finger is left over between the parts. The
// last drag repeats the same path with the view usable again, and its 20 points show that the
// first two failed because of the settings and that touches can be switched back on.
TEST_F(ScrollViewTest, HiddenOrTouchDisabledViewIgnoresTouches) {
    show();
    view_->setVisible(false);
    drag({100, 150}, {100, 170}, 1);
    up({100, 170});
    view_->setVisible(true);
    view_->setTouchEnabled(false);
    drag({100, 150}, {100, 170}, 1);
    up({100, 170});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -300));
    view_->setTouchEnabled(true);
    drag({100, 150}, {100, 170}, 1);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -280));
}

// With bouncing off, a request for 50 is held at the upper limit of 0.
TEST_F(ScrollViewTest, SetContentOffsetHeldOrAnimated) {
    show();
    view_->setBounceable(false);
    view_->setContentOffset({0, 50});
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));
    view_->setContentOffset({0, -100}, true);
    // An animated change has not moved anything when the call returns. The frames that follow
    // carry it out, and half a second must be enough to reach the target exactly.
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, 0));
    frames(30);
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -100));
}

// A menu at priority 0 that does not swallow, as the game's item columns use.
struct PassThroughMenu : Menu {
    int touchPriority() const override { return 0; }
    bool swallowsTouches() const override { return false; }
};

class ScrollViewMenuTest : public ScrollViewTest {
protected:
    // Items 40 x 20 centred in the container at y 390, 350 and 90, tagged by their y. At the
    // start offset a container point (x, y) shows at window (50 + x, y - 200).
    void SetUp() override {
        // The base has to run first, since it creates the view and the running scene that the menu
        // is put into.
        ScrollViewTest::SetUp();
        menu_ = makeRef<PassThroughMenu>();
        for (float y : {390.f, 350.f, 90.f}) {
            auto item = makeRef<MenuItemImage>(texture_.get(), texture_.get(), [this](MenuItem* i) {
                journal.push_back("activated:" + std::to_string(i->getTag()));
            });
            item->setTag(int(y));
            item->setPosition(50, y);
            menu_->addChild(item.get());
        }
        // The view hands the menu on to its container, so the items scroll with the content. The
        // whole tree enters the scene together when the view is shown.
        view_->addChild(menu_.get());
        show();
    }
    RefPtr<PassThroughMenu> menu_;
    RefPtr<Texture> texture_ = solidTexture("thumb.png", 40, 20);
};

// Both the view and the menu follow the same finger, as neither swallows it. Item 390 starts at
// window y 190. The drag takes the offset to -320, which shows the item at 390 - 320 + 100 = 170,
// again under the finger, so it stays selected and the release activates it.
TEST_F(ScrollViewMenuTest, ItemActivatesWhileTheViewScrolls) {
    drag({100, 190}, {100, 170}, 2);  // begins on item 390, which moves along with the finger
    EXPECT_EQ(view_->getContentOffset(), Vec2(0, -320));
    EXPECT_TRUE(menu_->getChildByTag(390) && static_cast<MenuItem*>(menu_->getChildByTag(390))->isSelected());
    up({100, 170});
    EXPECT_THAT(journal, ElementsAre("activated:390"));
}

// The window is 480 high, so an item at 470 is on the window but far above the view's top at 200.
// A hit test that looked at the item alone would activate it. The second tap shows that the menu
// still works at this offset.
TEST_F(ScrollViewMenuTest, ClippedItemCannotBeTouched) {
    view_->setContentOffset({0, -20});  // (x, y) shows at (50 + x, y + 80)
    tap({100, 470});                    // item 390: inside the window, clipped away
    tap({100, 170});                    // item 90, in view
    EXPECT_THAT(journal, ElementsAre("activated:90"));
}

TEST_F(ScrollViewTest, DrawClipsChildrenToTheView) {
    auto inside = Sprite::createWithTexture(solidTexture("in.png", 10, 10).get());
    auto outside = Sprite::createWithTexture(solidTexture("out.png", 10, 10).get());
    inside->setPosition(50, 350);   // in view: window (100, 150)
    outside->setPosition(50, 100);  // window (100, -100): clipped away
    view_->addChild(inside.get());
    view_->addChild(outside.get());
    auto after = Sprite::createWithTexture(solidTexture("after.png", 10, 10).get());
    after->setPosition(300, 400);
    // The z-order of 1 makes this sprite draw after the view, although it is added to the scene
    // first.
    scene_->addChild(after.get(), 1);
    show();
    RecordingRenderer renderer;
    director().drawScene(renderer);
    using Call = RecordingRenderer::Call;
    // Four calls mean that the sprite outside the view produced no quad at all and was not merely
    // left to the clip. The clip is closed before the last sprite, so it does not cut off what is
    // drawn after the view.
    ASSERT_EQ(renderer.calls.size(), 4u);
    EXPECT_EQ(renderer.calls[0].kind, Call::PushClip);
    EXPECT_EQ(renderer.calls[0].clip, Rect(50, 100, 100, 100));
    EXPECT_EQ(renderer.calls[1].kind, Call::Quad);
    EXPECT_EQ(renderer.calls[1].quad.texture, inside->getTexture());
    EXPECT_EQ(renderer.calls[2].kind, Call::PopClip);
    EXPECT_EQ(renderer.calls[3].quad.texture, after->getTexture());
}

}  // namespace
}  // namespace tiplow::test
