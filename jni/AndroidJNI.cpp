// The native call-backs of the host's Java class com.pendrix.tiplow.jni.AndroidJNI. The host may
// call them on any of its threads; each copies its argument and hands the work to the game's
// main thread, where the next frame runs it.
#include <jni.h>

#include <string>

#include "Classes/common/demoClass.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"

namespace {

// Modified UTF-8 from the VM; the view scale is plain ASCII digits, so no conversion is needed.
std::string copyJavaString(JNIEnv* env, jstring text) {
    if (!text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();  // out of memory: treated as an empty text
        return {};
    }
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

void postToGame(tiplow::MainThreadQueue::Task task) { tiplow::Engine::get().mainThread().post(std::move(task)); }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_pendrix_tiplow_jni_AndroidJNI_ScaleMyView(JNIEnv* env, jclass /*cls*/,
                                                                        jstring text) {
    postToGame([copy = copyJavaString(env, text)] { demoClass::ScaleMyView(copy); });
}

JNIEXPORT void JNICALL Java_com_pendrix_tiplow_jni_AndroidJNI_isAdColonyAdAvailable(JNIEnv* /*env*/,
                                                                                  jclass /*cls*/) {
    postToGame([] { demoClass::isAdColonyAdAvailable(); });
}

JNIEXPORT void JNICALL Java_com_pendrix_tiplow_jni_AndroidJNI_AdColonyVideoShown(JNIEnv* /*env*/,
                                                                               jclass /*cls*/) {
    postToGame([] { demoClass::AdColonyVideoShown(); });
}

}  // extern "C"
