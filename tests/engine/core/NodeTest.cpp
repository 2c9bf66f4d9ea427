// Node transforms, bounding boxes, conversions and child order.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

using NodeTest = test::EngineFixture;

// One layout and the box it must give in the parent's space, as x, y, width and height. The
// content size is the same 40 x 20 for every row.
struct BoxCase {
    const char* name;
    Vec2 position, anchor;
    float sx, sy, rotation;
    Rect expected;
};

// A quarter turn swaps the sides to 20 x 40 about (100, 50), so the origin is (90, 30). In the
// last row the anchor lies 0.05 x 20 = 1 above the bottom, so the content spans -1 to 19; the half
// turn makes that -19 to 1.
TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    const BoxCase cases[] = {
        {"centre anchor", {100, 50}, {0.5f, 0.5f}, 1, 1, 0, {80, 40, 40, 20}},
        {"bottom-left anchor", {100, 50}, {0, 0}, 1, 1, 0, {100, 50, 40, 20}},
        {"scaled x and y", {100, 50}, {0.5f, 0.5f}, 2, 0.5f, 0, {60, 45, 80, 10}},
        {"quarter turn clockwise", {100, 50}, {0.5f, 0.5f}, 1, 1, 90, {90, 30, 20, 40}},
        {"root near the bottom, hanging down", {0, 0}, {0.5f, 0.05f}, 1, 1, 180, {-20, -19, 40, 20}},
    };
    for (const BoxCase& c : cases) {
        RefPtr<Node> node = Node::create();
        node->setContentSize({40, 20});
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.sx, c.sy);
        node->setRotation(c.rotation);
        const Rect box = node->getBoundingBox();
        // Rotation goes through sines and cosines, so the edges are compared with a tolerance.
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3) << c.name;
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3) << c.name;
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3) << c.name;
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3) << c.name;
    }
}

// Turning the other way would put the tip at (-10, 0), so the sign of x is what this checks.
TEST_F(NodeTest, RotationIsClockwise) {
    RefPtr<Node> node = Node::create();
    node->setContentSize({0, 10});
    node->setAnchorPoint({0, 0});
    node->setRotation(90);
    // The content's up axis turns to point right.
    const Vec2 tip = node->convertToWorldSpace({0, 10});
    EXPECT_NEAR(tip.x, 10, 1e-4);
    EXPECT_NEAR(tip.y, 0, 1e-4);
}

// Uneven parent scale combined with rotation skews the child's axes. The way back therefore has to
// undo the whole chain of transforms, not just position, scale and angle one by one.
TEST_F(NodeTest, WorldAndNodeSpaceRoundTripThroughParents) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(200, 300);
    parent->setScale(2, 3);
    parent->setRotation(30);
    RefPtr<Sprite> child = makeRef<Sprite>(Texture::makePlaceholder("t").get());
    child->setPosition(10, 20);
    child->setRotation(-45);
    parent->addChild(child);
    const Vec2 world = child->convertToWorldSpace({5, 7});
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 7, 1e-3);
}

// A zero scale has no inverse, so the conversion answers NaN. Comparisons with NaN are false,
// which keeps the point outside the box; a finite answer such as (10, 10) would count as a hit.
TEST_F(NodeTest, ZeroScaleNodeHitsNothing) {
    RefPtr<Node> node = Node::create();
    node->setContentSize({50, 50});
    node->setScale(0);
    const Vec2 p = node->convertToNodeSpace({0, 0});
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y));
    EXPECT_FALSE(Rect(0, 0, 50, 50).containsPoint(p));
}

TEST_F(NodeTest, LayerScaledAboutItsAnchorKeepsThatEdge) {
    // A layer's origin is its bottom-left corner; the anchor is only the pivot.
    RefPtr<Layer> layer = Layer::create();
    layer->setContentSize({320, 480});
    layer->setPosition(0, 0);
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, 0, 320, 480));
    layer->setAnchorPoint({0.5f, 1.0f});
    // The pivot is at y = 480, so the top stays and the bottom rises to 480 - 408 = 72.
    layer->setScaleY(0.85f);
    const Rect box = layer->getBoundingBox();
    EXPECT_NEAR(box.maxY(), 480, 1e-3);  // top edge stays
    EXPECT_NEAR(box.minY(), 480 - 0.85f * 480, 1e-3);
}

// Tags record the order of addition. Sorted by z, that gives 1 and 4 at -1, 3 at 0, then 0 and 2
// at 5; equal z must keep the order of arrival.
TEST_F(NodeTest, ChildrenDrawInZOrderThenOrderOfAddition) {
    RefPtr<Node> parent = Node::create();
    const int zs[] = {5, -1, 5, 0, -1};
    for (int i = 0; i < 5; ++i) {
        RefPtr<Node> n = Node::create();
        parent->addChild(n, zs[i], i);
    }
    std::vector<int> tags;
    for (const auto& c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 3, 0, 2}));

    // The z of tag 0 was already 5, so only its place relative to tag 2 changes.
    parent->reorderChild(parent->getChildByTag(0), 5);  // re-ordering counts as a new arrival
    tags.clear();
    for (const auto& c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 3, 2, 0}));
}

// The local reference keeps the child alive after removal, so a silent timer here means it was
// stopped, not that the node was destroyed.
TEST_F(NodeTest, RemovingAChildStopsItsActionsAndTimers) {
    RefPtr<Node> child = Node::create();
    scene->addChild(child);
    int fired = 0;
    child->schedule("tick", [&](float) { ++fired; });
    frames(2);
    EXPECT_EQ(fired, 2);
    child->removeFromParent();
    frames(3);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, SpriteTakesTheImageSizeAndKeepsItsTextureOnSwap) {
    RefPtr<Texture> small = Texture::makePlaceholder("small");
    // 10 x 4 pixels at four bytes each.
    std::vector<std::uint8_t> px(10 * 4 * 4, 255);
    RefPtr<Texture> wide = makeRef<Texture>("wide", 10, 4, px);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(small.get());
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    // Swapping the texture must also update the content size and image name, or layout and hit
    // tests would go on using the placeholder's 32 x 32.
    sprite->setTexture(wide.get());
    EXPECT_EQ(sprite->getContentSize(), Size(10, 4));
    EXPECT_EQ(sprite->imageName(), "wide");
    EXPECT_EQ(sprite->getScale(), sprite->getScaleX());
}

}  // namespace
}  // namespace tiplow
