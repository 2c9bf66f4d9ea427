// The camera, the flash and flying polaroid, the look-book view and its parental gate.
#include "engine/overlay/HostOverlay.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/SoundEngine.h"
#include "engine/core/Director.h"
#include "engine/core/DrawContext.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace tiplow {
namespace {

constexpr float kMargin = 14;          // from the canvas edge, as the gear sits
constexpr float kPanelColumnLeft = 627;  // left edge of the activities' right-hand item panels
constexpr float kCardHeight = 560;     // a polaroid card in the book, design points
constexpr float kCardGap = 48;
constexpr float kPolaroidBorder = 0.06f;  // of the card's width; the bottom edge is thicker
// Measured in design points on each axis, not along the diagonal: a slide of 20 across and 20 down
// still counts as a tap, while 25 across alone does not.
constexpr float kTapSlop = 24;         // a finger that moves less than this taps
constexpr float kDotSize = 120;
constexpr Color4B kPlum{74, 34, 82, 240};
constexpr Color4B kWhite{255, 255, 255, 255};

const char* const kCamera = "host-camera.png";
const char* const kBook = "host-book.png";
const char* const kClose = "host-close.png";
const char* const kSave = "host-save.png";
const char* const kDelete = "host-delete.png";
const char* const kHold = "host-hold.png";
const char* const kDot = "host-dot.png";
const char* const kShutter = "host-shutter.mp3";
const char* const kRefused = "host-refused.mp3";

// Turns design points into window points with one scale per axis, the inverse of toDesign(), so
// what is drawn and what is touched line up. Centres are in y-up design space: the lower corners
// carry v = 1, which puts the first row of a texture at the top.
struct Painter {
    Renderer& renderer;
    float sx, sy;  // design points -> window points

    void rect(const Texture* texture, Vec2 centre, float w, float h, Color4B color) const {
        const float x0 = (centre.x - w / 2) * sx, x1 = (centre.x + w / 2) * sx;
        const float y0 = (centre.y - h / 2) * sy, y1 = (centre.y + h / 2) * sy;
        Quad q;
        q.texture = texture;
        q.corners[0] = {{x0, y0}, 0, 1};
        q.corners[1] = {{x1, y0}, 1, 1};
        q.corners[2] = {{x0, y1}, 0, 0};
        q.corners[3] = {{x1, y1}, 1, 0};
        q.color = color;
        renderer.drawQuad(q);
    }
    void image(const char* file, Vec2 centre, float size, Color4B color = kWhite) const {
        const RefPtr<Texture> t = Engine::get().textures().get(file);
        rect(t.get(), centre, size, size, color);
    }
};

// A polaroid: the white card with the photo set in it, wider margin at the bottom.
void polaroid(const Painter& p, const Texture* white, const Texture* photo, Vec2 centre, float w, float h,
              std::uint8_t alpha = 255) {
    // For a card 420 wide and 560 high the border is 25.2 and the photo 369.6 by 484.4. Lifting
    // the photo by half a border leaves 25.2 above it and 50.4 below.
    const float border = w * kPolaroidBorder;
    p.rect(white, {centre.x + 6, centre.y - 8}, w, h, {40, 10, 40, std::uint8_t(alpha / 3)});  // shadow
    p.rect(white, centre, w, h, {255, 255, 255, alpha});
    const float pw = w - 2 * border, ph = h - 3 * border;
    p.rect(photo, {centre.x, centre.y + border / 2}, pw, ph, {255, 255, 255, alpha});
}

// Halves the picture until its long side fits; a box filter keeps it smooth.
void shrink(int& w, int& h, std::vector<std::uint8_t>& rgba, int longSide) {
    // A frame of 1536 x 2048 goes through 768 x 1024 to 384 x 512 and stops there. Since only
    // halving is done, the result can be well below the limit: a long side of 513 becomes 256. The
    // test for 2 keeps either side from reaching zero, and an odd last row or column is dropped.
    while (std::max(w, h) > longSide && w >= 2 && h >= 2) {
        const int nw = w / 2, nh = h / 2;
        std::vector<std::uint8_t> out(std::size_t(nw) * std::size_t(nh) * 4);
        const std::size_t row = std::size_t(w) * 4;
        // Row by row through pointers: on a phone's frame this runs between two frames.
        for (int y = 0; y < nh; ++y) {
            const std::uint8_t* top = rgba.data() + std::size_t(2 * y) * row;
            const std::uint8_t* bottom = top + row;
            std::uint8_t* o = out.data() + std::size_t(y) * std::size_t(nw) * 4;
            // Each output pixel is the mean of a 2 x 2 block, so both source pointers advance two
            // pixels (8 bytes) for one written. Adding 2 before dividing by 4 rounds to nearest:
            // 10, 10, 11 and 11 give 11.
            for (int x = 0; x < nw; ++x, top += 8, bottom += 8, o += 4)
                for (int c = 0; c < 4; ++c)
                    o[c] = std::uint8_t((top[c] + top[4 + c] + bottom[c] + bottom[4 + c] + 2) / 4);
        }
        rgba = std::move(out);
        w = nw;
        h = nh;
    }
}

}  // namespace

// An empty folder name gives the book a null store instead of a FolderLookStore; everything else
// is left to the other constructor.
HostOverlay::HostOverlay(std::vector<std::string> scenes, std::vector<std::string> hiddenInPhotos, std::string folder,
                         HostOverlayHooks hooks)
    : HostOverlay(std::move(scenes), std::move(hiddenInPhotos),
                  folder.empty() ? nullptr : std::make_unique<FolderLookStore>(std::move(folder)), std::move(hooks)) {}

HostOverlay::HostOverlay(std::vector<std::string> scenes, std::vector<std::string> hiddenInPhotos,
                         std::unique_ptr<LookStore> store, HostOverlayHooks hooks)
    : scenes_(std::move(scenes)),
      hiddenInPhotos_(std::move(hiddenInPhotos)),
      hooks_(std::move(hooks)),
      book_(std::move(store)) {
    // The photos are decoded when the book first opens, not at start-up.
    book_.scan();
    // One white pixel, tinted by the quad's colour, serves for every plain fill here: card,
    // shadow, book background and flash. It also takes the place of a photo whose card is not
    // decoded.
    white_ = makeRef<Texture>("host-white", 1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
}

void HostOverlay::sceneStarted(const std::string& layerClass) {
    shown_ = std::find(scenes_.begin(), scenes_.end(), layerClass) != scenes_.end();
    // A finger on a button that left with its scene is nobody's any more.
    if (!shown_ && !bookOpen_) fingers_.clear();
}

void HostOverlay::setFrame(Size frame, float pixelsPerMm) {
    // Pixels per design point across; the buttons grow on a small screen to stay a finger wide.
    const float scale = frame.width / kDesignW;
    // With a frame 1080 wide and 16 pixels per millimetre, the scale is 1.406 and 15 mm come to
    // about 171 design points. A density or width of zero gives 0 here, which the clamp below
    // raises to the smallest size, 100; the largest is 200.
    const float mm = pixelsPerMm > 0 && scale > 0 ? kMinButtonMm * pixelsPerMm / scale : 0;
    buttonSize_ = std::clamp(mm, kButtonSize, 2 * kButtonSize);
}

Vec2 HostOverlay::cameraCentre() const {
    // Top right, the gear's height, but left of the column the make-up and wardrobe item
    // panels fill at the right edge (their frame reaches y 929 there, too high for a button
    // above it), so no size of button ever covers a panel.
    return {kPanelColumnLeft - kMargin - buttonSize_ / 2, kDesignH - kMargin - buttonSize_ / 2};
}

// Placed from the camera's centre, so the two stay one margin apart whatever the button size. At
// size 100 the camera is at (563, 960) and the book at (449, 960).
Vec2 HostOverlay::bookCentre() const {
    const Vec2 c = cameraCentre();
    return {c.x - buttonSize_ - kMargin, c.y};
}

Vec2 HostOverlay::closeCentre() const {
    return {kDesignW - kMargin - buttonSize_ / 2, kDesignH - kMargin - buttonSize_ / 2};
}

Vec2 HostOverlay::saveCentre() const { return {kMargin + buttonSize_ / 2, kMargin + buttonSize_ / 2}; }
Vec2 HostOverlay::deleteCentre() const {
    return {kDesignW - kMargin - buttonSize_ / 2, kMargin + buttonSize_ / 2};
}

// Falls evenly from 1 to 0: a third of the way through, at 0.1 s, the white is at two thirds.
float HostOverlay::flashAlpha() const {
    return flash_ < kFlashSeconds ? 1.0f - flash_ / kFlashSeconds : 0.0f;
}

Vec2 HostOverlay::toDesign(Vec2 framePoint) const {
    const Director& d = Engine::get().director();
    const Vec2 w = d.frameToWindow(framePoint);
    const Size win = d.getWinSize();
    return {w.x * kDesignW / win.width, w.y * kDesignH / win.height};
}

// The target is a circle whose diameter is the size given, edge included: at size 100, a point 30
// across and 40 up from the centre still hits.
bool HostOverlay::hits(Vec2 p, Vec2 c, float size) const {
    const float dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy <= size * size / 4;
}

void HostOverlay::emit(const char* ev, int count) const {
    if (EventSink* events = Engine::get().events()) events->emit({{"ev", ev}, {"count", count}});
}

void HostOverlay::playSound(const char* file) const { Engine::get().sound().playEffect(file, false); }

HostOverlay::TouchPoints HostOverlay::touches(Phase phase, const TouchPoints& points) {
    TouchPoints rest;
    // A finger's owner is settled when it begins. One that lands on a button stays in fingers_ and
    // is kept from the scene even after sliding off it; one that was passed on has no entry, so
    // its later moves and its end are passed on too.
    for (const auto& [id, framePoint] : points) {
        const Vec2 p = toDesign(framePoint);
        auto it = fingers_.find(id);
        if (phase == Phase::Began && it == fingers_.end()) {
            // Tested before the buttons because the open book covers the canvas, including the
            // places where the camera and book buttons are otherwise drawn.
            if (bookOpen_) {
                it = fingers_.emplace(id, Finger{Owner::BookView, p, p}).first;
                bookTouch(phase, it->second, p);
                continue;
            }
            if (shown_ && hits(p, cameraCentre(), buttonSize_)) {
                fingers_.emplace(id, Finger{Owner::Camera, p, p});
                pressCamera();
                continue;
            }
            if (shown_ && hits(p, bookCentre(), buttonSize_)) {
                // The owner is Book, not BookView, so lifting the finger that opened the book is
                // not taken as a tap inside it.
                fingers_.emplace(id, Finger{Owner::Book, p, p});
                openBook();
                continue;
            }
            rest.emplace_back(id, framePoint);
            continue;
        }
        if (it == fingers_.end()) {
            rest.emplace_back(id, framePoint);
            continue;
        }
        if (it->second.owner == Owner::BookView && bookOpen_) bookTouch(phase, it->second, p);
        // Erased by id, not through the iterator: bookTouch() may have closed the book, and
        // closeBook() has then already removed this entry. Erasing an absent id does nothing.
        if (phase == Phase::Ended || phase == Phase::Cancelled) fingers_.erase(id);
    }
    return rest;
}

// Each press takes back one layer: first the gate, then the large card, then the book itself.
bool HostOverlay::backKey() {
    if (!bookOpen_) return false;
    if (gate_.stage != GateStage::Closed) {
        gate_ = Gate{};
    } else if (large_ >= 0) {
        large_ = -1;
    } else {
        closeBook();
    }
    return true;
}

void HostOverlay::pressCamera() {
    // Both flags matter: until afterFrame() has consumed captured_, another press must not start a
    // capture that would overwrite it.
    if (!shown_ || bookOpen_ || captureWaiting_ || encodeWaiting_) return;
    // The flash shows on the very next frame; the photo is that frame without the overlay.
    flash_ = 0;
    captureWaiting_ = true;
    playSound(kShutter);
}

void HostOverlay::openBook() {
    // As for the camera: only where the book is shown.
    if (bookOpen_ || !shown_) return;
    bookOpen_ = true;
    // Listed afresh (another window's photos join); only the cards that show are decoded.
    book_.scan();
    // The scroll and the large card are reset before prepareCards(), which chooses the cards to
    // decode from them.
    scroll_ = 0;
    large_ = -1;
    gate_ = Gate{};
    prepareCards();
    if (hooks_.pauseScene) hooks_.pauseScene();
    emit("book_open", int(book_.count()));
}

void HostOverlay::closeBook() {
    // With the matching test in openBook(), this keeps the hooks paired: each resume follows one
    // pause, even if closing is asked for twice.
    if (!bookOpen_) return;
    bookOpen_ = false;
    gate_ = Gate{};
    // The book's fingers end with it; the scene never saw them.
    for (auto it = fingers_.begin(); it != fingers_.end();)
        it = it->second.owner == Owner::BookView ? fingers_.erase(it) : std::next(it);
    cards_.clear();
    if (hooks_.resumeScene) hooks_.resumeScene();
    emit("book_close", int(book_.count()));
}

// The newest photo's shape sets the width of all the cards in the row, so the step between them is
// constant, and scrolling, tapping and decoding can all work by simple division. A 384 x 512 photo
// gives 420; an empty book, or a size below 1, gives 448.
float HostOverlay::cardWidth() const {
    if (book_.count() == 0) return kCardHeight * 0.8f;
    const Photo& newest = book_.photos().back();
    if (newest.width < 1 || newest.height < 1) return kCardHeight * 0.8f;
    return kCardHeight * float(newest.width) / float(newest.height);
}

void HostOverlay::bookTouch(Phase phase, Finger& f, Vec2 p) {
    if (gate_.stage != GateStage::Closed) {
        gateTouch(phase, p);
        return;
    }
    if (phase == Phase::Moved) {
        // Once set, moved stays set, so a finger that drags away and returns to where it began
        // does not end as a tap.
        if (std::fabs(p.x - f.start.x) > kTapSlop || std::fabs(p.y - f.start.y) > kTapSlop) f.moved = true;
        if (large_ < 0) {
            // The first card is centred at scroll 0 and the last at the span. Five cards 420 wide
            // have a step of 468 and a span of 1872; one card or none gives 0, so nothing scrolls.
            const float span = std::max(0.0f, float(book_.count()) - 1) * (cardWidth() + kCardGap);
            scroll_ = std::clamp(scroll_ - (p.x - f.last.x), 0.0f, span);
        }
        f.last = p;
        return;
    }
    if (phase != Phase::Ended || f.moved) return;
    // A tap.
    if (hits(p, closeCentre(), buttonSize_)) {
        closeBook();
        return;
    }
    // While a card is large, a tap anywhere but on the close button goes back to the row.
    // Returning here also keeps the save and delete buttons, which are not drawn then, from being
    // hit.
    if (large_ >= 0) {
        large_ = -1;
        return;
    }
    if (hits(p, saveCentre(), buttonSize_)) {
        openGate(GateAction::Save);
        return;
    }
    if (hits(p, deleteCentre(), buttonSize_)) {
        openGate(GateAction::Delete);
        return;
    }
    const float step = cardWidth() + kCardGap;
    // Counts steps from the left edge of card 0: the whole part is the card, the rest the place
    // within its step. With cards 420 wide and scroll 0, a tap at x 384 gives 0.449, card 0. At x
    // 600 it gives 0.910, past 420 / 468 = 0.897, so it lies in the gap and opens nothing.
    const float at = (p.x - kDesignW / 2 + scroll_ + cardWidth() / 2) / step;
    const int index = int(std::floor(at));
    if (index >= 0 && std::size_t(index) < book_.count() && at - float(index) <= cardWidth() / step &&
        std::fabs(p.y - kDesignH / 2) <= kCardHeight / 2)
        large_ = index;
}

void HostOverlay::openGate(GateAction action) {
    // The gate opens with holding false, so the tap that asked for it does not count as the hold;
    // a new press must begin on the hold button.
    gate_ = Gate{};
    gate_.stage = GateStage::Holding;
    gate_.action = action;
}

void HostOverlay::gateTouch(Phase phase, Vec2 p) {
    if (gate_.stage == GateStage::Holding) {
        if (phase == Phase::Began) {
            if (hits(p, gateHoldCentre(), 2 * buttonSize_)) {
                gate_.holding = true;
                gate_.held = 0;
            } else {
                gate_ = Gate{};  // a touch beside it closes the gate
            }
        } else if (phase == Phase::Ended || phase == Phase::Cancelled) {
            gate_.holding = false;
            if (gate_.held < kHoldSeconds) gate_.held = 0;
        } else if (phase == Phase::Moved && !hits(p, gateHoldCentre(), 2 * buttonSize_)) {
            // Sliding off loses the time held, and sliding back does not resume it: only a new
            // Began sets holding again.
            gate_.holding = false;
            gate_.held = 0;
        }
        return;
    }
    // The finger that completed the hold is still down when the dots appear. Acting on Began alone
    // means its moves and its lift are not judged as a wrong dot.
    if (phase != Phase::Began) return;
    if (hits(p, gate_.dots[gate_.next], kDotSize)) {
        // The second right dot runs the action at once, and runGateAction() resets the gate, so
        // next does not stay at 2, one past the end of dots.
        if (++gate_.next == 2) runGateAction();
    } else {
        gate_ = Gate{};  // a wrong dot: start again from the hold
    }
}

void HostOverlay::runGateAction() {
    // Copied out first, because resetting the gate puts its action back to Save.
    const GateAction action = gate_.action;
    gate_ = Gate{};
    if (action == GateAction::Save) {
        if (hooks_.openFolder) hooks_.openFolder(book_.folder());
        if (EventSink* events = Engine::get().events())
            events->emit({{"ev", "book_save"}, {"count", int(book_.count())}});
        return;
    }
    book_.removeAll();
    cards_.clear();
    scroll_ = 0;
    large_ = -1;
    emit("book_delete", int(book_.count()));
}

void HostOverlay::update(float dt) {
    clock_ += dt;
    if (book_.dropLost() > 0) {
        cards_.clear();
        large_ = -1;
        // The row is shorter now, and its step may differ if the newest photo went, so the scroll
        // is held to the new span.
        scroll_ = std::min(scroll_, std::max(0.0f, float(book_.count()) - 1) * (cardWidth() + kCardGap));
        playSound(kRefused);
        emit("photo_lost", int(book_.count()));
    }
    // Another window's photos join the book when it next opens, never under the child's finger.
    if (!bookOpen_) book_.followStore();
    // Both clocks stop at their end values, where the flash is invisible and the flying photo's
    // texture is let go; pressCamera() and afterFrame() restart them from 0.
    flash_ = std::min(flash_ + dt, kFlashSeconds);
    flight_ = std::min(flight_ + dt, kFlightSeconds);
    if (flight_ >= kFlightSeconds) flying_ = nullptr;
    if (gate_.stage == GateStage::Holding && gate_.holding) {
        gate_.held += dt;
        if (gate_.held >= kHoldSeconds) {
            gate_.stage = GateStage::Dots;
            gate_.holding = false;
            gateRandom_.seed(static_cast<std::uint32_t>(std::llround(clock_ * 1000.0)) ^ Random::kDefaultSeed);
            Random& random = gateRandom_;
            // Two dots apart from each other and from the buttons, at places a child cannot
            // learn by heart.
            for (int i = 0; i < 2; ++i) {
                // The first dot takes its first place, x from 140 to 628 and y from 220 to 800.
                // The second is drawn again until it lies more than 240 from the first; after 32
                // tries the last place is kept, so the loop cannot run on.
                for (int tries = 0; tries < 32; ++tries) {
                    gate_.dots[i] = {140 + random.uniform() * 488, 220 + random.uniform() * 580};
                    if (i == 0 || std::hypot(gate_.dots[1].x - gate_.dots[0].x, gate_.dots[1].y - gate_.dots[0].y) > 2 * kDotSize)
                        break;
                }
            }
        }
    }
    if (gate_.stage == GateStage::Dots) gate_.clock += dt;
    if (bookOpen_) prepareCards();
}

void HostOverlay::prepareCards() {
    // The cards on the screen and one beside them on each side are decoded; the others' pixels
    // go (60 photos decoded at once would hold some 50 MB). A photo that cannot be read leaves
    // the book and the ones after it move up, so the choice is made again.
    std::vector<std::uint64_t> wanted;
    for (bool again = true; again;) {
        again = false;
        wanted.clear();
        const std::size_t n = book_.count();
        // The large card may have been the oldest and just left the book; its index would then
        // point past the end.
        if (large_ >= 0 && std::size_t(large_) >= n) large_ = -1;
        std::size_t from = 0, to = 0;  // newest-first indices, to exclusive
        if (large_ >= 0) {
            from = std::size_t(large_);
            to = from + 1;
        } else if (n > 0) {
            const float cw = cardWidth(), step = cw + kCardGap;
            // These are the bounds draw() uses to skip cards, widened by one on each side. With a
            // width of 420, a step of 468 and scroll 0, first is -2 and last is 2, so cards 0 to 2
            // are decoded, as far as they exist. Negative values are raised to 0 before the cast
            // to an unsigned type.
            const float first = std::ceil((scroll_ - kDesignW / 2 - cw) / step) - 1;
            const float last = std::floor((scroll_ + kDesignW / 2 + cw) / step) + 1;
            from = std::size_t(std::max(0.0f, first));
            to = std::min(n, std::size_t(std::max(0.0f, last + 1)));
        }
        for (std::size_t i = from; i < to && !again; ++i) {
            // The book lists its photos oldest first, while the row counts from the newest: of
            // five photos, card 0 is entry 4.
            const std::size_t at = n - 1 - i;
            const std::uint64_t number = book_.photos()[at].number;
            if (cards_.count(number) == 0) {
                std::vector<std::uint8_t> rgba;
                if (!book_.takePixels(at, rgba)) {
                    again = true;
                    break;
                }
                const Photo& photo = book_.photos()[at];
                cards_[number] = makeRef<Texture>("host-card", photo.width, photo.height, std::move(rgba));
            }
            wanted.push_back(number);
        }
    }
    // Runs only after a pass that read each chosen photo, so wanted is complete. Cards still
    // wanted keep their textures and are not decoded again in the next frame.
    for (auto it = cards_.begin(); it != cards_.end();)
        it = std::find(wanted.begin(), wanted.end(), it->first) == wanted.end() ? cards_.erase(it) : std::next(it);
}

void HostOverlay::prepareCapture() {
    if (!captureWaiting_ || !hidden_.empty()) return;
    Scene* scene = Engine::get().director().getRunningScene();
    if (!scene) return;
    struct Walker {
        HostOverlay& self;
        void walk(Node& node) {
            const std::string name = node.className();
            // Only nodes visible now are recorded, so one the scene had hidden itself is not
            // switched on afterwards. The children of a hidden node are not searched, as hiding
            // the parent is enough.
            if (node.isVisible() &&
                std::find(self.hiddenInPhotos_.begin(), self.hiddenInPhotos_.end(), name) != self.hiddenInPhotos_.end()) {
                node.setVisible(false);
                self.hidden_.emplace_back(&node);
                return;
            }
            for (const auto& child : node.getChildren()) walk(*child);
        }
    } walker{*this};
    walker.walk(*scene);
}

void HostOverlay::captureFrame() {
    if (!captureWaiting_) return;
    captureWaiting_ = false;
    // The child left the activity in the frame of the touch: that is no photo of the look.
    if (!shown_) return;
    struct Restore {
        std::vector<RefPtr<Node>>& nodes;
        ~Restore() {
            for (const RefPtr<Node>& n : nodes) n->setVisible(true);
            nodes.clear();
        }
    } restore{hidden_};
    captured_.clear();
    // The buffer must hold exactly four bytes for each pixel, since shrink() walks it by raw
    // pointers using these sizes. A missing hook, a failed read or a wrong length drops the
    // picture with the refused sound, and nothing is left for afterFrame().
    if (!hooks_.readFrame || !hooks_.readFrame(capturedW_, capturedH_, captured_) || capturedW_ < 1 ||
        capturedH_ < 1 || captured_.size() != std::size_t(capturedW_) * std::size_t(capturedH_) * 4) {
        captured_.clear();
        playSound(kRefused);
        return;
    }
    encodeWaiting_ = true;
}

void HostOverlay::afterFrame() {
    if (!encodeWaiting_) return;
    encodeWaiting_ = false;
    int w = capturedW_, h = capturedH_;
    shrink(w, h, captured_, kPhotoLongSide);
    std::vector<std::uint8_t> pixels = std::move(captured_);
    captured_.clear();
    // The texture is made from the pixels before add() is given them by move; after that call they
    // are no longer here to draw from.
    flying_ = makeRef<Texture>("host-photo", w, h, pixels);
    if (book_.add(w, h, std::move(pixels))) {
        flight_ = 0;
    } else {
        flying_ = nullptr;
        playSound(kRefused);
    }
    if (EventSink* events = Engine::get().events())
        events->emit({{"ev", "photo"}, {"w", w}, {"h", h}, {"count", int(book_.count())}});
}

void HostOverlay::drawFrame(Renderer& renderer) {
    Director& director = Engine::get().director();
    // captureFrame() clears the flag, so one press costs one additional scene pass, and the next
    // frame goes straight to the ordinary drawing.
    if (captureWaiting_) {
        prepareCapture();
        director.drawScene(renderer);
        captureFrame();
    }
    drawSceneAndOverlay(renderer);
}

void HostOverlay::drawSceneAndOverlay(Renderer& renderer) {
    Director& director = Engine::get().director();
    const Size win = director.getWinSize(), frame = director.getFrameSize();
    renderer.begin(win, int(frame.width), int(frame.height));
    if (Scene* scene = director.getRunningScene()) {
        DrawContext ctx(renderer, win);
        scene->visit(ctx, AffineTransform::identity());
    }
    draw(renderer, win, int(frame.width), int(frame.height));
    renderer.end();
}

RefPtr<Texture> HostOverlay::photoTexture(std::size_t index) {
    const auto& photos = book_.photos();
    // The index counts from the newest and must be below the number of photos, or the subtraction
    // wraps around; draw() checks this for the large card and by its loop bound for the row.
    const auto it = cards_.find(photos[photos.size() - 1 - index].number);
    return it != cards_.end() ? it->second : white_;
}

void HostOverlay::draw(Renderer& renderer, Size window, int, int) {
    const Painter p{renderer, window.width / kDesignW, window.height / kDesignH};
    const Vec2 centre{kDesignW / 2, kDesignH / 2};
    if (bookOpen_) {
        p.rect(white_.get(), centre, kDesignW, kDesignH, kPlum);
        const float cw = cardWidth(), step = cw + kCardGap;
        if (large_ >= 0 && std::size_t(large_) < book_.count()) {
            const RefPtr<Texture> t = photoTexture(std::size_t(large_));
            const float w = kDesignW * 0.9f, h = w * float(t->height()) / float(t->width()) + w * kPolaroidBorder;
            polaroid(p, white_.get(), t.get(), centre, w, std::min(h, kDesignH * 0.8f));
        } else {
            for (std::size_t i = 0; i < book_.count(); ++i) {
                const float x = centre.x + float(i) * step - scroll_;
                // Skips a card only when it is a full width beyond the edge, though half would
                // hide it. prepareCards() covers at least this range.
                if (x + cw < 0 || x - cw > kDesignW) continue;
                polaroid(p, white_.get(), photoTexture(i).get(), {x, centre.y}, cw, kCardHeight);
            }
            p.image(kSave, saveCentre(), buttonSize_);
            p.image(kDelete, deleteCentre(), buttonSize_);
        }
        p.image(kClose, closeCentre(), buttonSize_);
        if (gate_.stage != GateStage::Closed) {
            p.rect(white_.get(), centre, kDesignW, kDesignH, {30, 10, 34, 200});
            p.image(gate_.action == GateAction::Save ? kSave : kDelete, {centre.x, centre.y + 2 * buttonSize_},
                    buttonSize_);
            if (gate_.stage == GateStage::Holding) {
                // The hold button swells as it is held: full size after three seconds.
                const float k = gate_.held / kHoldSeconds;
                // The size goes from 0.8 to 1 of its full value while green and blue fade, turning
                // white to orange: halfway, it is at 0.9 with green 195 and blue 155.
                p.image(kHold, gateHoldCentre(), 2 * buttonSize_ * (0.8f + 0.2f * k),
                        {255, std::uint8_t(255 - 120 * k), std::uint8_t(255 - 200 * k), 255});
            } else {
                // The dots light up in the order they are to be tapped, again and again.
                const int lit = int(std::fmod(gate_.clock, 1.5f) / 0.5f);
                // The cycle lasts 1.5 s in three equal parts: the first dot, the second, then
                // neither, as lit is 2. A dot already tapped stays lit throughout.
                for (int i = 0; i < 2; ++i) {
                    const bool on = lit == i || i < gate_.next;
                    p.image(kDot, gate_.dots[i], kDotSize * (on ? 1.15f : 1.0f),
                            on ? Color4B{255, 220, 80, 255} : Color4B{255, 255, 255, 160});
                }
            }
        }
        // The buttons, the flying photo and the flash belong to the view of the scene, so none of
        // them is drawn over the open book.
        return;
    }
    if (shown_) {
        p.image(kBook, bookCentre(), buttonSize_);
        p.image(kCamera, cameraCentre(), buttonSize_);
    }
    if (flying_) {
        // From the middle of the picture into the book, shrinking.
        const float k = flight_ / kFlightSeconds, e = k * k * (3 - 2 * k);
        const Vec2 to = bookCentre();
        // The easing starts and ends gently and is at 0.5 halfway. With buttons of 100 the card's
        // width goes from 460.8 to 60, passing 260.4 at 0.3 s.
        const float w0 = kDesignW * 0.6f, w1 = buttonSize_ * 0.6f, w = w0 + (w1 - w0) * e;
        const float h = w * (float(flying_->height()) / float(flying_->width())) + 2 * w * kPolaroidBorder;
        polaroid(p, white_.get(), flying_.get(), {centre.x + (to.x - centre.x) * e, centre.y + (to.y - centre.y) * e},
                 w, h);
    }
    // Drawn last, so the white covers the buttons and a flying photo as well as the scene.
    if (const float a = flashAlpha(); a > 0)
        p.rect(white_.get(), centre, kDesignW, kDesignH, {255, 255, 255, std::uint8_t(255 * a)});
}

}  // namespace tiplow
