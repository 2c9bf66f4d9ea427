// Building the spa: the girl's face with the held copies of the tools and their particles
// (CharacterSet), and the five-page tool shelf (ScrollSet), both from the tool table.
#include <algorithm>
#include <string>
#include <vector>

#include "Classes/activities/spa/SpaTool.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/panels/MyScroll.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;

namespace {

// Design points as x, y pairs, converted by design() in CharacterSet(). A row beyond kPimples
// fails to compile, but a missing one is filled with zeros and would put a pimple at the design
// origin.
constexpr float kPimplePoints[SpaView::kPimples][2] = {
    {314.25f, 782.59f}, {405.99f, 728.56f}, {459.91f, 592.83f}, {509.84f, 535.99f},
    {239.36f, 587.86f}, {296.2f, 484.98f},  {374.11f, 425.12f},
};
// The first index is the side, 0 for the "L_" images and 1 for the "R_" ones. Entry i belongs to
// image number i + 1, so reordering points moves hairs away from their pictures.
constexpr float kBrowHairPoints[2][SpaView::kBrowHairs][2] = {
    {{275.24f, 738.66f},
     {298.25f, 738.66f},
     {336.18f, 717.69f},
     {254.27f, 719.64f},
     {286.26f, 712.72f},
     {316.19f, 696.73f}},
    {{489.85f, 738.66f},
     {465.97f, 733.69f},
     {433.01f, 718.56f},
     {519.78f, 714.67f},
     {488.87f, 715.53f},
     {459.91f, 699.75f}},
};

}  // namespace

// Children of equal z draw in the order they are added, so the sequence of these calls is part of
// the picture: the back of the eyes and the eye colours come before the character and lie beneath
// it. Held tools and particles are also created here, parked off screen until a touch needs them.
void SpaView::CharacterSet() {
    const float S = meanFactor();
    // Returns a plain pointer; the layer's hold on its child keeps the sprite alive after the
    // local reference goes.
    auto add = [this, S](const char* image, Vec2 at, int z, std::uint8_t opacity = 255) {
        RefPtr<Sprite> s = Sprite::create(image);
        s->setPosition(at);
        s->setScale(S);
        s->setOpacity(opacity);
        addChild(s.get(), z);
        return s.get();
    };

    eyeColourPoint = {design(286, 651), design(479, 651)};
    faceEyeMaskPoint = {design(282.26f, 615.74f), design(482.93f, 617.9f)};
    faceCucumberPoint = {design(287.23f, 658.75f), design(480.88f, 658.75f)};
    for (int i = 0; i < kPimples; ++i)
        pimplePoint[std::size_t(i)] = design(kPimplePoints[i][0], kPimplePoints[i][1]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kBrowHairs; ++i)
            browHairPoint[std::size_t(side)][std::size_t(i)] =
                design(kBrowHairPoints[side][i][0], kBrowHairPoints[side][i][1]);

    backEye = add("back-eye.png", design(384, 655), 0);
    for (int i = 0; i < 2; ++i)
        eyeColour[std::size_t(i)] = add("2eye_colour_ (1).png", eyeColourPoint[std::size_t(i)], 0);
    // Both eyes use one image, so the second is mirrored.
    eyeColour[1]->setFlipX(true);
    character = add("character.png", windowCentre(), 0);
    // Closed at 0 and open at 255 is exactly the pair eyesOpen() tests for.
    closedEyes = add("close-eye.png", design(383.08f, 670.64f), 15, 0);
    openEyes = add("default-eye-less.png", design(383.08f, 661.64f), 15, 255);
    hairTowel = add("hair towel.png", design(390, 548), 15);
    blackheads = add("face_blackag.png", design(384.05f, 599.75f), 1, 150);
    leftDots = add("face-dot-left.png", design(285, 570), 0);
    rightDots = add("face-dot-right.png", design(482, 570), 0);
    leftDarkCircle = add("left_eye_blackag.png", design(277.29f, 659.83f), 0);
    rightDarkCircle = add("right_eye_blackag.png", design(487.9f, 659.83f), 0);
    // Present but invisible; anythingOnTheEyes() counts a mask or slice only at full opacity, 255.
    faceEyeMask[0] = add("L_4_eye_blackag_mask_on_face_left.png", faceEyeMaskPoint[0], 0, 0);
    faceEyeMask[1] = add("L_4_eye_blackag_mask_on_face_right.png", faceEyeMaskPoint[1], 0, 0);
    for (int i = 0; i < kPimples; ++i)
        pimples[std::size_t(i)] = add("pimpleFace.png", pimplePoint[std::size_t(i)], 0);
    for (int i = 0; i < kBrowHairs; ++i) {
        const std::string n = std::to_string(i + 1);
        leftBrowHairs[std::size_t(i)] =
            add(("L_" + n + ".png").c_str(), browHairPoint[0][std::size_t(i)], 0);
        rightBrowHairs[std::size_t(i)] =
            add(("R_" + n + ".png").c_str(), browHairPoint[1][std::size_t(i)], 0);
    }
    blackheadCreamMask = add("face_blackag_mask.png", design(384.05f, 612.93f), 10, 0);
    cucumberCreamMask = add("cucumber_mask.png", design(384.05f, 612.93f), 10, 0);
    // At z 21 the slices lie above the cream masks at 10 and the shelf strip at 20.
    faceCucumber[0] = add("L_2_cucumber_on_face_left.png", faceCucumberPoint[0], 21, 0);
    faceCucumber[1] = add("L_2_cucumber_on_face_right.png", faceCucumberPoint[1], 21, 0);
    hitArea = add("Brush.png", offScreenPoint(), -1);

    std::vector<const SpaTool*> lifted;
    for (const SpaTool& row : tools())
        if (row.heldImage) lifted.push_back(&row);
    // Table order is not child order: the page 2 shower, code 202, has heldOrder 2 and the brush
    // before it, code 201, has 3. Sorting first makes the copies join the layer in heldOrder.
    std::sort(lifted.begin(), lifted.end(),
              [](const SpaTool* a, const SpaTool* b) { return a->heldOrder < b->heldOrder; });
    for (const SpaTool* row : lifted) {
        Sprite* copy = add(row->heldImage, offScreenPoint(), 25);
        // Replaces the plain S that add() set. The anchor decides which point of the image sits at
        // the finger: {0.6, 0.25} is 60% across and a quarter of the way up.
        copy->setScale(row->heldScale * S);
        copy->setAnchorPoint(row->heldAnchor);
        heldCopies_[row->code] = copy;
    }

    auto particle = [this, S](const char* file) {
        RefPtr<ParticleSystem> p = ParticleSystem::create(file);
        p->setAutoRemoveOnFinish(false);  // kept for the whole scene and moved with the tool
        p->setScale(S);
        p->setPosition(offScreenPoint());
        // Just below the held copies at 25, so a tool draws over its own spray or dust.
        addChild(p.get(), 24);
        return p.get();
    };
    // When the file cannot be resolved, pimplePop_ simply keeps its current value.
    if (const std::string path = Engine::get().textures().resolve("pimpleNew.plist"); !path.empty())
        pimplePop_ = ParticleDefinition::load(path);
    showerSpray = particle("Shower1_1.plist");
    steamCloud = particle("Steam.plist");
    dotFoam = particle("DotSponge.plist");
    talcDust = particle("talkemSponge.plist");
}

// The order matters: pages are made, filled from the table and measured while each tool stands at
// its home, and only then handed to the strip.
void SpaView::ScrollSet() {
    const float S = meanFactor();
    std::vector<RefPtr<Layer>> held;  // keeps the pages alive until the strip holds them
    std::vector<Layer*> pages;
    for (int p = 0; p < kPages; ++p) {
        held.push_back(Layer::create());
        held.back()->setTag(MyScroll::kFirstPageTag + p);
        pageLayer[std::size_t(p)] = held.back().get();
        pages.push_back(held.back().get());
    }
    for (const SpaTool& tool : tools()) {
        RefPtr<Sprite> s = Sprite::create(tool.image);
        s->setAnchorPoint(tool.anchor);
        s->setPosition(design(tool.at.x, tool.at.y));
        s->setScale(S);
        // Code 403 gives 403 / 100 - 1 = 3, the fourth page. The code is also the tag by which
        // shelfTool() finds the sprite.
        pageLayer[std::size_t(tool.code / 100 - 1)]->addChild(s.get(), 1, tool.code);
    }
    for (int p = 0; p < kPages; ++p) {
        const Layer* page = pageLayer[std::size_t(p)];
        // Capped at the room in toolRect and toolHome.
        const int children = std::min(int(page->getChildrenCount()), kMaxToolsPerPage);
        toolCount[std::size_t(p)] = children;
        for (int k = 0; k < children; ++k) {
            // The tag is rebuilt from page and index: p = 3, k = 2 gives 402. This relies on codes
            // without gaps, which the tool table checks at build time. hop() and
            // putSpriteFromPoint() return tools to the home stored here.
            if (const Node* tool = page->getChildByTag(100 * (p + 1) + k)) {
                toolRect[std::size_t(p)][std::size_t(k)] = tool->getBoundingBox();
                toolHome[std::size_t(p)][std::size_t(k)] = tool->getPosition();
            }
        }
    }

    const Size win = windowSize();
    // The band is given in 1024ths of the window height: at a height of 2048 it starts at 226 and
    // is 204 high.
    RefPtr<MyScroll> strip = MyScroll::create(
        pages, 0, Rect(0, 113 * win.height / 1024, win.width, 102 * win.height / 1024));
    if (!strip) {
        // Without a strip the pages die with the local list on return, so the pointers are cleared
        // first; shelfTool() tests for null.
        pageLayer.fill(nullptr);
        return;
    }
    addChild(strip.get(), 20, kScrollTag);
    scroll = strip.get();
    shelfTouchesOff = false;
}
