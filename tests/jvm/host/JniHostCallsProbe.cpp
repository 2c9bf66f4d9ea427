// Native half of the JVM test: calls Java through JniHostCalls and reports what went wrong.
#include <jni.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/jni/JniHostCalls.h"

namespace {

using tiplow::JniHostCalls;

// Calls a Java class through JniHostCalls and hands the findings back as text, which stays empty
// when nothing went wrong. One entry point runs a table of good and bad calls, one repeats calls
// many times to show up leaked references, and one calls from a thread the JVM did not start.
constexpr const char* kProbe = "tiplow/test/HostProbe";
constexpr const char* kTakesString = "(Ljava/lang/String;)V";

// An argument of nullopt means that none is passed, and called is the result callStatic must
// return.
struct Call {
    const char* behaviour;
    const char* classPath;
    const char* method;
    const char* signature;
    std::optional<std::string> argument;
    bool called;
};

// The first six rows must get through and the other seven must be refused. JNI looks a method up
// by name and signature together, so ping with another return type is not found. The length 3
// keeps the text after the embedded NUL, and the split literal stops the hex escape from
// swallowing the letter e.
const Call kCalls[] = {
    {"no argument", kProbe, "ping", "()V", std::nullopt, true},
    {"string argument", kProbe, "say", kTakesString, "10", true},
    {"text beyond ASCII", kProbe, "say", kTakesString,
     "Gr\xc3\xbc\xc3\x9f"
     "e \xf0\x9f\x8c\xb8",
     true},
    {"embedded NUL", kProbe, "say", kTakesString, std::string("a\0b", 3), true},
    {"malformed UTF-8", kProbe, "say", kTakesString, "x\xffy", true},
    {"object result dropped", kProbe, "instance", "()Ltiplow/test/HostProbe;", std::nullopt, true},
    {"missing class", "tiplow/test/NoSuchClass", "ping", "()V", std::nullopt, false},
    {"missing method", kProbe, "noSuchMethod", "()V", std::nullopt, false},
    {"signature of another method", kProbe, "ping", "()Ljava/lang/String;", std::nullopt, false},
    {"method that throws", kProbe, "boom", "()V", std::nullopt, false},
    {"primitive result", kProbe, "number", "()I", std::nullopt, false},
    {"argument the signature lacks", kProbe, "ping", "()V", "x", false},
    {"argument missing", kProbe, "say", kTakesString, std::nullopt, false},
};

jstring text(JNIEnv* env, const std::string& problems) {
    // NewStringUTF expects modified UTF-8; the messages are plain ASCII, which is the same in
    // both.
    return env->NewStringUTF(problems.c_str());
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_tiplow_test_JniHostCallsTest_runCalls(JNIEnv* env,
                                                                                jclass) {
    std::string problems;
    std::vector<std::string> skipped;
    JniHostCalls host([&](const std::string& line) { skipped.push_back(line); });
    for (const Call& c : kCalls) {
        const std::size_t skippedBefore = skipped.size();
        const bool called = host.callStatic(c.classPath, c.method, c.signature, c.argument);
        if (called != c.called) problems += std::string(c.behaviour) + ": wrong result; ";
        if (env->ExceptionCheck()) {
            // A pending exception would disturb the JNI calls of the following rows, so it is
            // cleared before the loop goes on.
            env->ExceptionClear();
            problems += std::string(c.behaviour) + ": exception left pending; ";
        }
        // A line must be reported exactly when the call is refused. For a missing class the list
        // grows (true) and called is false, so they differ and nothing is added.
        if ((skipped.size() > skippedBefore) == c.called)
            problems += std::string(c.behaviour) + ": skip reported wrongly; ";
    }
    return text(env, problems);
}

extern "C" JNIEXPORT jstring JNICALL Java_tiplow_test_JniHostCallsTest_runManyCalls(JNIEnv* env,
                                                                                    jclass,
                                                                                    jint count) {
    // One native frame: any local reference left behind per call would overflow its table.
    JniHostCalls host;
    std::string problems;
    // The loop ends after the first pass with a failure, so later passes cannot overwrite its
    // message.
    for (jint i = 0; i < count && problems.empty(); ++i) {
        if (!host.callStatic(kProbe, "ping", "()V")) problems = "ping failed";
        if (!host.callStatic(kProbe, "note", kTakesString, std::to_string(i)))
            problems = "note failed";
        if (!host.callStatic(kProbe, "instance", "()Ltiplow/test/HostProbe;"))
            problems = "instance failed";
        // Failed lookups are repeated too, since that path could also leave references behind.
        if (host.callStatic("tiplow/test/NoSuchClass", "ping", "()V"))
            problems = "missing class called";
    }
    return text(env, problems);
}

extern "C" JNIEXPORT jstring JNICALL
Java_tiplow_test_JniHostCallsTest_runOnNativeThread(JNIEnv* env, jclass) {
    bool called = false;
    std::thread worker([&] {
        JniHostCalls host;
        called = host.callStatic(kProbe, "say", kTakesString, "from a native thread");
    });  // the thread attaches itself on the call and detaches when it ends
    // The join comes before called is read, so the plain bool needs no lock; env is used only on
    // the thread it belongs to.
    worker.join();
    return text(env, called ? "" : "call from a native thread failed");
}
