// The bridge to the host application: static calls into its Java side and the handlers of the
// host's call-backs.
#pragma once

#include <string>

class demoClass {
public:
    // The host activity that owns ads, the promotion button and the device language.
    static constexpr const char* kActivityClass = "com/zorbel/tiplowspasalon/tiplowspasalon";
    static constexpr const char* kActivitySignature = "()Lcom/zorbel/tiplowspasalon/tiplowspasalon;";
    // The engine's own host activity, where the full-screen ad lives.
    static constexpr const char* kEngineActivityClass = "com/pendrix/tiplow/TiplowActivity";

    static void VIZPromotion_ShowMoreButton();
    static void VIZPromotion_HideMoreButton();
    // Tells the host whether the title screen is showing.
    static void VIZPromotion_ShowHomeScreenPopup(bool flag);
    static void My_LanguageCodeIs(int languageNumber);
    static void ShowFullScreenAd();
    // The title screen's back key is the host's to handle.
    static void getInstance();
    static void Initialize_AdmobBanner() {}
    static void LoadVIZPromotion() {}

    // Host call-backs, already on the main thread.
    static void ScaleMyView(const std::string& text);
    static void isAdColonyAdAvailable();
    static void AdColonyVideoShown();

    // Decimal integer as the host sends it: leading blanks skipped, optional sign, stops at the
    // first other character, no digits give 0; a number too long for an int saturates.
    [[nodiscard]] static int parseViewScale(const std::string& text);
};
