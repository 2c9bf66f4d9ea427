// Native half of the game-bridge JVM test: a fresh engine with the JNI host backend, the game's
// bridge calls on demand, frames, and reads of the game's state.
#include <jni.h>

#include <memory>
#include <string>

#include "Classes/common/Globals.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/host/jni/JniHostCalls.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/UserSettings.h"

extern "C" {

// Lets a Java test drive the game in its own process. This call comes first: it clears the engine,
// installs the host that calls into Java and resets the globals. The other functions work on that
// same engine and those globals, making bridge calls, stepping frames and reading back what
// changed.
JNIEXPORT void JNICALL Java_tiplow_test_game_GameProbe_start(JNIEnv*, jclass) {
    tiplow::Engine& engine = tiplow::Engine::get();
    engine.reset();
    tiplow::EngineServices services;
    services.host = std::make_unique<tiplow::JniHostCalls>();
    engine.install(std::move(services));
    resetGlobals();
}

JNIEXPORT void JNICALL Java_tiplow_test_game_GameProbe_runHostCalls(JNIEnv*, jclass, jint times) {
    // Each pass makes seven bridge calls, all inside one native frame, so local references left
    // behind would add up as times grows.
    for (jint i = 0; i < times; ++i) {
        demoClass::VIZPromotion_ShowMoreButton();
        demoClass::VIZPromotion_HideMoreButton();
        demoClass::VIZPromotion_ShowHomeScreenPopup(true);
        demoClass::VIZPromotion_ShowHomeScreenPopup(false);
        demoClass::My_LanguageCodeIs(4);
        demoClass::getInstance();
        demoClass::ShowFullScreenAd();
    }
}

JNIEXPORT void JNICALL Java_tiplow_test_game_GameProbe_frame(JNIEnv*, jclass) {
    // The step is fixed at 1/60 s, so game time depends on the number of calls and not on the real
    // clock.
    tiplow::Engine::get().director().mainLoop(float(1.0 / 60.0));
}

JNIEXPORT jfloat JNICALL Java_tiplow_test_game_GameProbe_scalePixels(JNIEnv*, jclass) { return ScalePixels; }

JNIEXPORT jboolean JNICALL Java_tiplow_test_game_GameProbe_scaleWithAnimation(JNIEnv*, jclass) {
    return IsScaleWithAnimation ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_tiplow_test_game_GameProbe_settingBool(JNIEnv* env, jclass, jstring key) {
    const char* chars = env->GetStringUTFChars(key, nullptr);
    // A null result means the JVM could not supply the characters, so there is nothing to look up
    // or release.
    if (!chars) return JNI_FALSE;
    // The setting is read before the release, because chars is valid only until then.
    const bool value = tiplow::Engine::get().settings().getBool(chars);
    env->ReleaseStringUTFChars(key, chars);
    return value ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
