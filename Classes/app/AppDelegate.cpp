// Start-up handler.
#include "Classes/app/AppDelegate.h"

#include <memory>

#include "Classes/common/Globals.h"
#include "Classes/screens/SplashScreen.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/UserSettings.h"

using tiplow::Engine;

// Sets up the game at launch, then answers the platform: it pauses and mutes in the background,
// resumes in the foreground, and passes named host calls on to demoClass. Launch fixes the design
// size, clears stored flags, rewrites several settings and picks the language before it runs the
// splash scene. The clean-up and the launch share the "SpineResetData" setting, so their order
// matters.
std::int64_t AppDelegate::cleanUpSpineData() {
    tiplow::UserSettings& settings = Engine::get().settings();
    constexpr std::int64_t first = 1000;
    // 64-bit throughout: the stored bound may be anything the host wrote, up to LLONG_MAX.
    const std::int64_t last = settings.getInteger("SpineResetData");
    // Both ends count: a bound of 1000 gives one pass, 1002 gives three, and 999 gives none.
    if (last < first) return 0;
    std::int64_t passes = 0;
    for (std::int64_t i = first; i <= last; ++i) {
        // Tested before the work, so a bound of 5000 handles 1000 to 1999 and stops at 2000. A
        // bound of exactly 1999 ends by itself and logs nothing.
        if (passes == kMaxCleanUpPasses) {
            tiplow::logf("clean-up capped at %lld passes (SpineResetData %lld)",
                         static_cast<long long>(kMaxCleanUpPasses), static_cast<long long>(last));
            break;
        }
        const std::string name = settings.getString(std::to_string(i));
        settings.setBool("SpineDataFlag_" + name, false);
        settings.flush();
        ++passes;
        if (i == last) break;  // i + 1 would overflow at LLONG_MAX
    }
    return passes;
}

bool AppDelegate::applicationDidFinishLaunching() {
    tiplow::Director& director = Engine::get().director();
    // The platform has already attached its view to the director.
    My_ScreenSize = {768, 1024};
    director.setDesignResolutionSize(My_ScreenSize.width, My_ScreenSize.height);

    // Has to come before "SpineResetData" goes back to 1000 below; run later, it would make a
    // single pass whatever bound had been stored.
    cleanUpSpineData();

    tiplow::UserSettings& settings = Engine::get().settings();
    settings.setInteger("SpineIndex", 1);
    settings.flush();
    settings.setBool("IsAppOpenFirsTime_Spine", false);
    settings.flush();
    settings.setInteger("SpineResetData", 1000);
    settings.flush();

    // Without the saved choice, LanguageID keeps its start value of 10 from Globals.cpp.
    if (settings.getBool("IsLocalAppLanguage"))
        LanguageID = static_cast<int>(settings.getInteger("MyMultiLanguageID"));
    demoClass::My_LanguageCodeIs(10);

    settings.setFloat("AdScaleRatio", 1.0f);
    settings.flush();
    settings.setFloat("Scale_Ratio", 1.0f);
    settings.flush();
    settings.setBool("Ad_Gravity_Bottom", true);
    settings.flush();

    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
    // The scene's RefPtr is a temporary that dies with this statement, so the director must take
    // its own reference during the call.
    director.runWithScene(SplashScreen::scene().get());

    demoClass::Initialize_AdmobBanner();
    demoClass::LoadVIZPromotion();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Engine::get().director().pause();
    if (SOUND) {
        Engine::get().sound().setMusicVolume(0);
        Engine::get().sound().setEffectsVolume(0);
    }
}

void AppDelegate::applicationWillEnterForeground() {
    Engine::get().director().resume();
    // The volumes return to fixed levels, because going to the background does not save the
    // earlier ones.
    Engine::get().sound().setEffectsVolume(0.5f);
    if (SOUND) Engine::get().sound().setMusicVolume(0.3f);
}

// The result tells the caller whether the name was known; a new host call needs its own branch
// here, or it returns false.
bool AppDelegate::onHostCallback(const std::string& name, const std::string& argument) {
    if (name == "ScaleMyView") {
        demoClass::ScaleMyView(argument);
    } else if (name == "isAdColonyAdAvailable") {
        demoClass::isAdColonyAdAvailable();
    } else if (name == "AdColonyVideoShown") {
        demoClass::AdColonyVideoShown();
    } else {
        return false;
    }
    return true;
}

nlohmann::json AppDelegate::globals() const { return globalsSnapshot(); }

std::unique_ptr<tiplow::Application> tiplow::createApplication() {
    return std::make_unique<AppDelegate>();
}
