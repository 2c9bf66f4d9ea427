// The one file that names the game's scenes: the title, the chooser and each activity with its
// number, its chooser button and its place on the previous/next walk. A new activity is one
// row here (and, if it walks, one entry in the walk).
#include "Classes/activities/dressup/DressUpView.h"
#include "Classes/activities/makeup/MakeUpView.h"
#include "Classes/activities/salon/HairSalon.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ActivityRegistry.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/screens/MainView.h"

void composeGame() {
    using A = ActivityRegistry;
    A::fill({
        .title = &MainView::scene,
        .chooser = &LevelScreen::scene,
        .activities =
            {
                {.id = A::kSpa,
                 .scene = &SpaView::scene,
                 .button = {.image = "spa.png", .tag = 1, .at = {384, 821}}},
                {.id = A::kMakeUp,
                 .scene = &MakeUpView::scene,
                 .button = {.image = "make-up.png", .tag = 2, .at = {200, 550}}},
                {.id = A::kHairSalon,
                 .scene = &HairSalon::scene,
                 .button = {.image = "tiplow_hairsalon.png", .tag = 5, .at = {600, 550}, .armedFlagOnly = true}},
                {.id = A::kDressUp,
                 .scene = &DressUpView::scene,
                 .button = {.image = "dress-up.png", .tag = 3, .at = {384, 212}}},
            },
        // The spa is left through home only.
        .walk = {A::kMakeUp, A::kHairSalon, A::kDressUp},
    });
}
