// The spa's tool table: one row per tool of the five-page shelf, page by page in index order.
// The shelf is built from it, and every touch handler looks its tool up here.
#include <cstddef>
#include <iterator>

#include "Classes/activities/spa/SpaTool.h"
#include "Classes/activities/spa/SpaView.h"

using Grip = SpaTool::Grip;
using spa::kClick;

// Kept in rows by hand: a tool's fields read together, grouped as in SpaTool.
// clang-format off
constexpr SpaTool SpaView::kTools[] = {
    // Page 1: the blackhead cream and the shower that washes it off.
    {.code = 100, .grip = Grip::Tap,
     .image = "L_1_face_blackag_cream_bottle.png", .at = {148.48f, 195.59f},
     .flashes = true, .hops = 101, .onTap = &SpaView::creamBottleTap},
    {.code = 101, .grip = Grip::Hold,
     .image = "L_1_face_blackag_brush.png", .at = {285.18f, 249.41f},
     .heldImage = "L_1_face_blackag_brush.png", .heldScale = 1.1f, .heldAnchor = {0.6f, 0.25f},
     .heldOrder = 0,
     .hops = 101, .tapClicks = true, .closesEyes = true,
     .onDown = &SpaView::brushTouchDown, .onPickUp = &SpaView::brushPickUp,
     .onMove = &SpaView::brushMove, .onPutBack = &SpaView::brushPutBack},
    {.code = 102, .grip = Grip::Hold,
     .image = "L_1_2_shower_on_panel.png", .at = {647.62f, 251.35f}, .anchor = {0.5f, 0.9f},
     .heldImage = "L_1_2_shower_on_face.png", .heldAnchor = {0.5f, 0.8f}, .heldOrder = 1,
     .carryTop = 680,
     .hops = 102, .tapClicks = true, .closesEyes = true,
     .onPickUp = &SpaView::showerPickUp, .onMove = &SpaView::showerMove,
     .onPutBack = &SpaView::showerPutBack},

    // Page 2: the cucumber cream, the shower again, and the cucumber slices on their plate.
    {.code = 200, .grip = Grip::Tap,
     .image = "L_2_cucumber_cream_bottle.png", .at = {123.52f, 183.49f},
     .flashes = true, .hops = 201, .onTap = &SpaView::creamBottleTap},
    {.code = 201, .grip = Grip::Hold,
     .image = "L_2_cucumber_cream_brush.png", .at = {242.28f, 235.58f},
     .heldImage = "L_2_cucumber_cream_brush.png", .heldScale = 1.1f, .heldAnchor = {0.6f, 0.25f},
     .heldOrder = 3,
     .hops = 201, .tapClicks = true, .closesEyes = true,
     .onDown = &SpaView::brushTouchDown, .onPickUp = &SpaView::brushPickUp,
     .onMove = &SpaView::brushMove, .onPutBack = &SpaView::brushPutBack},
    {.code = 202, .grip = Grip::Hold,
     .image = "L_1_2_shower_on_panel.png", .at = {647.62f, 251.35f}, .anchor = {0.5f, 0.9f},
     .heldImage = "L_1_2_shower_on_face.png", .heldAnchor = {0.5f, 0.8f}, .heldOrder = 2,
     .carryTop = 680,
     .hops = 202, .tapClicks = true, .closesEyes = true,
     .onPickUp = &SpaView::showerPickUp, .onMove = &SpaView::showerMove,
     .onPutBack = &SpaView::showerPutBack},
    {.code = 203, .grip = Grip::Tap,
     .image = "L_2_cucumber_pleat.png", .at = {421.98f, 165.55f}},
    {.code = 204, .grip = Grip::Hold,
     .image = "L_2_cucumber_left_on_pleat.png", .at = {370.11f, 179.6f},
     .heldImage = "L_2_cucumber_on_face_left.png", .heldAnchor = {0.5f, 0.1f}, .heldOrder = 4,
     .hops = 204, .tapClicks = true, .pickSound = kClick, .keepsEyes = true,
     .onRelease = &SpaView::layOnEye},
    {.code = 205, .grip = Grip::Hold,
     .image = "L_2_cucumber_right_on_pleat.png", .at = {480.88f, 177.65f},
     .heldImage = "L_2_cucumber_on_face_right.png", .heldAnchor = {0.5f, 0.1f}, .heldOrder = 5,
     .hops = 205, .tapClicks = true, .pickSound = kClick, .keepsEyes = true,
     .onRelease = &SpaView::layOnEye},

    // Page 3: the pimple remover and the steamer.
    {.code = 300, .grip = Grip::Hold,
     .image = "L_3_pimple_remover_on_panel.png", .at = {169.44f, 163.61f},
     .heldImage = "L_3_pimple_remover_on_face.png", .heldAnchor = {0.6f, 0.25f},
     .heldOrder = 6,
     .hops = 300, .tapClicks = true,
     .onPickUp = &SpaView::pimplePickUp, .onMove = &SpaView::pimpleMove},
    {.code = 301, .grip = Grip::Hold,
     .image = "L_3_steamer.png", .at = {565.71f, 248.54f},
     .heldImage = "L_3_steamer.png", .heldScale = 1.1f, .heldAnchor = {0.5f, 0.25f},
     .heldOrder = 7,
     .hops = 301, .tapClicks = true,
     .onPickUp = &SpaView::steamerPickUp, .onMove = &SpaView::steamerMove,
     .onPutBack = &SpaView::steamerPutBack},

    // Page 4: the eye masks on their plate, and the tweezer.
    {.code = 400, .grip = Grip::Tap,
     .image = "L_4_eye_blackag_cream_pleat.png", .at = {498.82f, 165.55f}},
    {.code = 401, .grip = Grip::Hold,
     .image = "L_4_eye_blackag_left_mask.png", .at = {451.92f, 191.49f},
     .heldImage = "L_4_eye_blackag_mask_on_face_left.png", .heldAnchor = {0.5f, 0.1f},
     .heldOrder = 8,
     .hops = 401, .hopsWhenShown = true, .tapClicks = true, .pickSound = kClick,
     .keepsEyes = true,
     .onPickUp = &SpaView::leftMaskPickUp, .onRelease = &SpaView::layOnEye},
    {.code = 402, .grip = Grip::Hold,
     .image = "L_4_eye_blackag_right_mask.png", .at = {523.78f, 173.55f},
     .heldImage = "L_4_eye_blackag_mask_on_face_right.png", .heldAnchor = {0.5f, 0.1f},
     .heldOrder = 9,
     .hops = 402, .hopsWhenShown = true, .tapClicks = true, .pickSound = kClick,
     .keepsEyes = true,
     .onPickUp = &SpaView::rightMaskPickUp, .onRelease = &SpaView::layOnEye},
    {.code = 403, .grip = Grip::Hold,
     .image = "L_4_tweezer_on_panel.png", .at = {183.38f, 156.69f},
     .heldImage = "L_4_tweezer_on_face_animation2.png", .heldAnchor = {0.7f, 0.25f},
     .heldOrder = 10,
     .hops = 403, .tapClicks = true,
     .onPickUp = &SpaView::tweezerPickUp, .onMove = &SpaView::tweezerMove},

    // Page 5: the dot cream and the talc, each a bottle that only flashes and its sponge.
    {.code = 500, .grip = Grip::Tap,
     .image = "L_5_face_dot_cream_bottle.png", .at = {141.45f, 214.61f},
     .flashes = true, .hops = 501},
    {.code = 501, .grip = Grip::Hold,
     .image = "L_5_face_dot_cream_sponge.png", .at = {266.27f, 180.46f},
     .heldImage = "L_5_face_dot_cream_sponge.png", .heldAnchor = {0.5f, 0.1f}, .heldOrder = 11,
     .hops = 501, .tapClicks = true,
     .onPickUp = &SpaView::dotSpongePickUp, .onMove = &SpaView::dotSpongeMove},
    {.code = 502, .grip = Grip::Tap,
     .image = "L_5_face_talkem_bottle.png", .at = {622.66f, 181.54f},
     .flashes = true, .hops = 503},
    {.code = 503, .grip = Grip::Hold,
     .image = "L_5_face_talkem_sponge.png", .at = {480.88f, 176.57f},
     .heldImage = "L_5_face_talkem_sponge.png", .heldAnchor = {0.5f, 0.1f}, .heldOrder = 12,
     .hops = 503, .tapClicks = true,
     .onMove = &SpaView::talcSpongeMove, .onPutBack = &SpaView::talcSpongePutBack},
};
// clang-format on

namespace {

// The touch handlers and the shelf rely on these; a row that breaks one fails the build.
template <std::size_t N>
constexpr bool rowsFollowTheShelf(const SpaTool (&rows)[N]) {
    int previous = 0, lifted = 0;
    for (const SpaTool& row : rows) {
        const int page = row.code / 100, index = row.code % 100;
        // Codes are page·100 + index, page by page, each index one past the previous.
        if (page < 1 || page > SpaView::kPages || index >= SpaView::kMaxToolsPerPage) return false;
        const int next = page == previous / 100 ? previous + 1 : page * 100;
        if (row.code != next || page > previous / 100 + 1) return false;
        previous = row.code;
        // A tap tool has no held copy and no hooks but its tap; a hold tool has its copy.
        const bool hold = row.grip == SpaTool::Grip::Hold;
        if (hold != (row.heldImage != nullptr)) return false;
        if (!hold && (row.onDown || row.onPickUp || row.onMove || row.onPutBack || row.onRelease))
            return false;
        if (hold) ++lifted;
    }
    // The held copies' order numbers 0, 1, 2, ... once each.
    for (int order = 0; order < lifted; ++order) {
        int found = 0;
        for (const SpaTool& row : rows) found += row.heldOrder == order;
        if (found != 1) return false;
    }
    return true;
}

}  // namespace

std::span<const SpaTool> SpaView::tools() {
    static_assert(rowsFollowTheShelf(kTools));
    return {std::begin(kTools), std::end(kTools)};
}

const SpaTool* SpaView::toolRow(int code) {
    for (const SpaTool& row : kTools)
        if (row.code == code) return &row;
    return nullptr;
}
