// The salon girl's hair strands: the tests the tools share (hit, active, cuttable, cut length),
// the blower pass, the rotation record, the default hair-do and the turn along a drag.
#include "Classes/activities/salon/HairSalon.h"

#include <cmath>

#include "Classes/activities/salon/HairSalonHairDo.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"

using namespace tiplow;

namespace {

// Radians to degrees in float for the blower's angles; the double below serves the drag angle,
// which is worked out in double and narrowed at the end.
constexpr float kRadToDeg = 57.29578f;
constexpr double kDragRadToDeg = 57.295780181884766;

using hairdo::strandImage;

}  // namespace

// --- strand model --------------------------------------------------------------------------------

float HairSalon::changingAngleAccordingToCoordinateSystem(Vec2 /*root*/, Vec2 /*point*/, float angle) const {
    // The blower passes its angle already negated, so adding 270 gives a clockwise turn from
    // straight up that points away from the blowing point. With the point directly right of the
    // root the angle is 0 and the result 270, so the strand lies to the left. Root and point don't
    // affect the result.
    return angle + 0 + 270;
}

// The point is carried into the strand's own space, so a turned or shortened strand is tested
// against its real rectangle and not its wider bounding box. A transform without an inverse, such
// as one with zero scale, counts as a miss.
bool HairSalon::strandHit(const Sprite* strand, Vec2 layerPoint) {
    const AffineTransform& toLayer = strand->nodeToParentTransform();
    if (!toLayer.invertible()) return false;
    const Vec2 local = toLayer.inverse().apply(layerPoint);
    const Size size = strand->getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

// The limit lies just above the trimmer's stubs, which are set to 0.04 of the mean factor, so the
// blower, the towel and the comb pass over them.
bool HairSalon::isActive(const Sprite* strand) {
    return strand->isVisible() && strand->getScale() > 0.05f * meanFactor();
}

bool HairSalon::isCuttable(const Sprite* strand) { return strand->getScaleY() > 0.2f * POSY(); }

// Turns each active strand away from the point. It doesn't update the rotation records, which
// SetPreviousRotation keeps.
void HairSalon::BlowerMethod(Vec2 point) {
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) {
        Sprite* strand = FrontHair[i];
        const Vec2 root = PositionsFrontHair[i];
        if (isActive(strand)) {
            const float a = std::atan2(point.y - root.y, point.x - root.x);
            strand->setRotation(changingAngleAccordingToCoordinateSystem(root, point, -a * kRadToDeg));
        }
        const float d = root.distance(point);
        // Front strands, active or not, are ordered by how near their roots are to the point: a
        // root 300 away gets order 620, one 100 away gets 820 and is drawn over it. Beyond 919 the
        // old order stays, so the order set here is at least 1. Back strands keep theirs.
        if (920 - d >= 1) reorderChild(strand, int(920 - d));
    }
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) {
        Sprite* strand = BackHair[j];
        const Vec2 root = PositionsBackHair[j];
        if (!isActive(strand)) continue;
        const float a = std::atan2(point.y - root.y, point.x - root.x);
        strand->setRotation(changingAngleAccordingToCoordinateSystem(root, point, -a * kRadToDeg));
    }
}

// Copies every strand's current rotation into the records turnAlongDrag subtracts from.
void HairSalon::SetPreviousRotation() {
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i)
        PreviousRotationFrontHair[i] = FrontHair[i]->getRotation();
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j)
        PreviousRotationBackHair[j] = BackHair[j]->getRotation();
}

// Turn, length and type come from the tables, and only then the images, because each image is
// chosen by the recorded type. The image loops cover every strand, so front strands without a row
// get the image of the type they already had.
void HairSalon::SetDefaultHait() {
    const float py = POSY();
    for (int i = 0; i < hairdo::kFrontDefaultCount; ++i) {
        const hairdo::DefaultRow& row = hairdo::kFrontDefaults[std::size_t(i)];
        FrontHair[i]->setRotation(row.rotation);
        FrontHair[i]->setScaleY(row.length * py);
        isFrontHairStraight[i] = row.type;
    }
    for (int j = 0; j < hairdo::kBackCount; ++j) {
        const hairdo::DefaultRow& row = hairdo::kBackDefaults[std::size_t(j)];
        BackHair[j]->setRotation(row.rotation);
        BackHair[j]->setScaleY(row.length * py);
        isBackHairStraight[j] = row.type;
    }
    TextureCache& cache = Engine::get().textures();
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i)
        FrontHair[i]->setTexture(cache.get(strandImage(isFrontHairStraight[i])).get());
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j)
        BackHair[j]->setTexture(cache.get(strandImage(isBackHairStraight[j])).get());
    // Must come last, so the records hold the default turns and a later drag starts from them.
    SetPreviousRotation();
}

// Gives the y scale at which the strand would end at the point: the distance from the root, cut to
// a whole number, over the unscaled image height. With a height of 200 and a distance of 90.7 it
// is 90 / 200 = 0.45. An image without height gives 0. The window factor is not included; callers
// multiply it in.
float HairSalon::cutFactor(const Sprite* strand, Vec2 root, Vec2 p) const {
    const float h = strand->getContentSize().height;
    if (h <= 0) return 0;
    return float(int(root.distance(p))) / h;
}

// The towel's and the comb's turn: each touched active strand ends pointing along the drag.
void HairSalon::turnAlongDrag(Vec2 p) {
    // With x before y the angle runs clockwise from straight up, as sprite rotation does: a drag
    // straight right gives 90. It is measured from where the touch began, not from the last move,
    // so it settles as the stroke gets longer.
    const float a = float(std::atan2(double(p.x - touchStart.x), double(p.y - touchStart.y)) * kDragRadToDeg);
    // After the first refresh every record is current; later refreshes only need the strand
    // just turned, which gives the same records as copying them all again.
    bool fresh = false;
    auto turn = [&](Sprite* strand, float& previous) {
        if (!strandHit(strand, p) || !isActive(strand)) return;
        // When the record equals the strand's rotation the two cancel and the drag angle remains:
        // rotation 30, record 30 and drag 90 give 90.
        strand->setRotation(strand->getRotation() + a - previous);
        if (fresh) {
            previous = strand->getRotation();
        } else {
            // The full copy runs after the turn, so it takes in the new rotation of this strand as
            // well as those of all the others.
            SetPreviousRotation();
            fresh = true;
        }
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) turn(FrontHair[i], PreviousRotationFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) turn(BackHair[j], PreviousRotationBackHair[j]);
}
