// Host calls and host call-back handlers.
#include "Classes/common/demoClass.h"

#include <cctype>
#include <climits>
#include <string>

#include "Classes/common/Globals.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/HostCalls.h"
#include "engine/storage/UserSettings.h"

namespace {

// Forwards game events to static methods of the host's Java side, found by class, method name and
// type signature, and records what the host reports back. The promotion calls share one signature
// through callActivity, while the language and full-screen ad calls pass their own. The call-backs
// leave their results in globals or in the saved settings.
void callActivity(const char* method) {
    tiplow::Engine::get().host().callStatic(demoClass::kActivityClass, method,
                                            demoClass::kActivitySignature);
}

}  // namespace

void demoClass::VIZPromotion_ShowMoreButton() { callActivity("showMore"); }

void demoClass::VIZPromotion_HideMoreButton() { callActivity("hideMore"); }

void demoClass::VIZPromotion_ShowHomeScreenPopup(bool flag) {
    callActivity(flag ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::My_LanguageCodeIs(int languageNumber) {
    // The signature takes a Java String, so the number travels as decimal text: 3 is sent as "3".
    tiplow::Engine::get().host().callStatic(kActivityClass, "call_multilang",
                                            "(Ljava/lang/String;)V",
                                            std::to_string(languageNumber));
}

void demoClass::ShowFullScreenAd() {
    tiplow::Engine::get().host().callStatic(kEngineActivityClass, "showInterstitialAd", "()V");
}

void demoClass::getInstance() { callActivity("getInstance"); }

int demoClass::parseViewScale(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // One sign at most is consumed, so "+-5" stops at the second sign and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number so INT_MIN fits, clamped before it could overflow.
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // "12a" runs 0, -1, -12 and stops at the letter. Once the value reaches -2147483648 or
        // less, further digits are read but no longer added.
        if (value > -(static_cast<long long>(INT_MAX) + 1)) value = value * 10 - (text[i] - '0');
    }
    if (negative) return value < INT_MIN ? INT_MIN : static_cast<int>(value);
    // The positive side is one shorter: "2147483648" is held as -2147483648 and comes back as
    // 2147483647.
    return -value > INT_MAX ? INT_MAX : static_cast<int>(-value);
}

void demoClass::ScaleMyView(const std::string& text) {
    const int percent = parseViewScale(text);
    IsScaleWithAnimation = true;
    // Stored as the percentage itself, not as a fraction: "85" gives 85.0.
    ScalePixels = static_cast<float>(percent);
    tiplow::logf("%d View Scale", percent);
}

void demoClass::isAdColonyAdAvailable() {
    tiplow::messageBox("AdColony ad Available", "AdColony ad Available");
    auto& settings = tiplow::Engine::get().settings();
    settings.setBool("isAdColonyAdAvailable", true);
    settings.flush();
}

void demoClass::AdColonyVideoShown() {
    tiplow::messageBox("AdColony Video Compelte", "AdColony Video Compelte");
    auto& settings = tiplow::Engine::get().settings();
    settings.setBool("isAdColonyAdAvailable", false);
    settings.flush();
}
