// Panel and backdrop moves.
#include "Classes/panels/PanelMotion.h"

#include "engine/core/Action.h"

using namespace tiplow;

namespace {
// Slides the item panels and their common backdrop between a hidden and a shown point. setup
// stores the backdrop and the four points and has to run before the slides; panels are passed in
// with each call. Moves go through moveTo, which ignores a null node.
constexpr int kMotionTag = 77;
}

void PanelMotion::setup(Node* backdrop, Vec2 backdropHidden, Vec2 backdropShown, Vec2 panelHidden,
                        Vec2 panelShown) {
    backdrop_ = backdrop;
    backdropHidden_ = backdropHidden;
    backdropShown_ = backdropShown;
    panelHidden_ = panelHidden;
    panelShown_ = panelShown;
}

void PanelMotion::moveTo(Node* node, Vec2 to, float seconds) {
    if (!node) return;
    // Stopped by tag, so other actions on the node keep running.
    node->stopActionByTag(kMotionTag);
    if (seconds <= 0) {
        node->setPosition(to);
        return;
    }
    RefPtr<Action> move = MoveTo::create(seconds, to);
    move->setTag(kMotionTag);
    node->runAction(move.get());
}

void PanelMotion::slideIn(Node* panel, float raise) {
    moveTo(backdrop_, backdropShown_, kSlideSeconds);
    moveTo(panel, panelShown_ + Vec2{0, raise}, kSlideSeconds);
}

void PanelMotion::slideOut(Node* panel, float raise) {
    moveTo(backdrop_, backdropHidden_, kSlideSeconds);
    moveTo(panel, panelHidden_ + Vec2{0, raise}, kSlideSeconds);
}

void PanelMotion::placeShown(Node* panel, float raise) {
    moveTo(panel, panelShown_ + Vec2{0, raise}, 0);
}

void PanelMotion::placeHidden(Node* panel, float raise) {
    moveTo(panel, panelHidden_ + Vec2{0, raise}, 0);
}

void PanelMotion::showBackdrop() {
    moveTo(backdrop_, backdropShown_, kSlideSeconds);
}

void PanelMotion::hideBackdrop() {
    moveTo(backdrop_, backdropHidden_, kSlideSeconds);
}

bool PanelMotion::backdropShown() const {
    return backdrop_ && backdrop_->getPositionX() == backdropShown_.x;
}

bool PanelMotion::isShown(const Node* panel) const {
    // raise changes only y, so a lifted panel still counts as shown; one sliding in counts once it
    // has reached the shown x.
    return panel && panel->getPositionX() == panelShown_.x;
}
