// Language pop-up.
#include "Classes/screens/MultiLang.h"

#include <string>

#include "Classes/common/Globals.h"
#include "Classes/screens/MainView.h"
#include "Classes/panels/OneItemMenu.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Sprite.h"
#include "engine/storage/UserSettings.h"

using namespace tiplow;

namespace {

constexpr int kClose = 100;
// Language i has tag 101 + i, so the eleven buttons use 101 to 111 and stay clear of the close
// button's 100.
constexpr int kFirstLanguage = 101;

// Design points of the language buttons, in language order: three rows of three, then two.
constexpr float kColumns[] = {180, 380, 580};
constexpr float kRows[] = {740, 570, 400, 240};

}  // namespace

// Fills the layer with backdrop, box, close button and languages, all reporting to
// MultiMenuAction. Call it once per pop-up: it does not clear earlier children, so a second call
// would add a second set.
void MultiLang::MultiPopUp() {
    demoClass::VIZPromotion_ShowHomeScreenPopup(false);
    isReplace = false;
    demoClass::VIZPromotion_HideMoreButton();

    const float S = meanFactor();
    const float wx = plainX();
    const float wy = plainY();
    auto callback = [this](MenuItem* item) { MultiMenuAction(item); };

    // The backdrop is an item so that touches on it land here and nowhere beneath.
    OneItemMenu backdrop = OneItemMenu::create("PopUp_Bg.png", Node::kInvalidTag, callback);
    backdrop.item->setScale(wx, wy);
    backdrop.menu->setPosition(windowCentre());
    addChild(backdrop.menu.get(), 0);

    RefPtr<Sprite> box = Sprite::create("PopUp_Box.png");
    box->setScale(S);
    box->setPosition(windowCentre());
    addChild(box.get(), 0);

    OneItemMenu close = OneItemMenu::create("PopUp_Close.png", kClose, callback);
    close.item->setScale(wx, 0.9f * wy);
    close.menu->setPosition(plainPoint(668.58f, 853.48f));
    addChild(close.menu.get(), 0);

    // The index gives picture, tag and place. Language 7 takes column 1 and row 2, at (380, 400);
    // language 10 takes column 1 and row 3, at (380, 240). Four rows of three hold twelve, so a
    // thirteenth language needs another entry in kRows.
    for (int i = 0; i < kLanguageCount; ++i) {
        OneItemMenu language =
            OneItemMenu::create("Language_" + std::to_string(i) + ".png", kFirstLanguage + i, callback);
        language.item->setScale(0.6f * wx, 0.5f * wy);
        language.menu->setPosition(plainPoint(kColumns[i % 3], kRows[i / 3]));
        addChild(language.menu.get(), 0);
    }
}

// Close empties the pop-up and leaves the screen beneath running; a language stores the choice and
// replaces the whole scene with a new title, even when the pop-up was opened from elsewhere.
void MultiLang::MultiMenuAction(MenuItem* item) {
    SoundEngine& sound = Engine::get().sound();
    const int tag = item->getTag();
    if (tag == kClose) {
        sound.playEffect("Other button.mp3", false);
        isMinigameOpened = false;
        // The home-screen promotion comes back only over the title. The origin flag is used up
        // here, so the next opener has to set it again.
        if (isMultilanguageFromMainScreen) {
            isMultilanguageFromMainScreen = false;
            demoClass::VIZPromotion_ShowMoreButton();
            demoClass::VIZPromotion_ShowHomeScreenPopup(true);
        } else {
            demoClass::VIZPromotion_ShowHomeScreenPopup(false);
            demoClass::VIZPromotion_ShowMoreButton();
        }
        isReplace = false;
        newPopup = false;
        // The emptied layer stays attached to its screen.
        RefPtr<MultiLang> self(this);
        // Comes last because it drops the very button whose call-back is running; item must not be
        // used after it.
        removeAllChildren();
    } else if (tag >= kFirstLanguage && tag < kFirstLanguage + kLanguageCount) {
        sound.playEffect("Other button.mp3", false);
        // Tag 104, for example, gives language 3.
        LanguageID = tag - kFirstLanguage;
        isMinigameOpened = false;
        isReplace = true;
        UserSettings& settings = Engine::get().settings();
        settings.setInteger("myLang", LanguageID);
        // The choice is written out before the title is rebuilt.
        settings.flush();
        newPopup = false;
        demoClass::My_LanguageCodeIs(LanguageID);
        demoClass::VIZPromotion_ShowHomeScreenPopup(true);
        // LanguageID and the flags are set by now, so the new title starts from the new values.
        Engine::get().director().replaceScene(MainView::scene().get());
    } else {
        isMinigameOpened = false;
    }
}
