// The native library's load hook: hands the Java VM to the engine's host-call backend.
// (The host's call-backs into the game, AndroidJNI's native methods, live in AndroidJNI.cpp.)
#include <jni.h>

#include "Classes/common/demoClass.h"
#include "engine/host/jni/JniHostCalls.h"

namespace {

// Host classes the game calls into. Found here, on a Java thread that sees the application's
// class loader, so that later calls from any thread find them.
constexpr const char* kHostClasses[] = {
    "com/zorbel/tiplowspasalon/tiplowspasalon",
    demoClass::kEngineActivityClass,
};

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    tiplow::JniHostCalls::setJavaVM(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // A class missing here is not fatal: calls to it are skipped.
    for (const char* classPath : kHostClasses)
        tiplow::JniHostCalls::cacheClass(static_cast<JNIEnv*>(env), classPath);
    return JNI_VERSION_1_6;
}
