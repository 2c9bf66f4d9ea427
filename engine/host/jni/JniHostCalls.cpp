// Host calls through JNI: the VM, attached threads, cached classes and the calls themselves.
#include "engine/host/jni/JniHostCalls.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace tiplow {

namespace {

// Calls static Java methods from whichever native thread asks. A call first has its signature
// checked, then takes the thread's JNIEnv from the stored VM, resolves class and method through a
// shared mutex-guarded cache, converts the optional string to UTF-16 and invokes. The VM has to be
// stored before the first call, or every call is skipped. Each step that can raise a Java
// exception clears it before going on, so failures come back as false plus a diagnostic.
std::atomic<JavaVM*> gVm{nullptr};

// Global references to classes and the method ids found in them, keyed by "class.name(sig)".
struct Cache {
    std::mutex mutex;
    // Holds successful lookups only, so a class that was not found is searched for again on the
    // next call.
    std::unordered_map<std::string, jclass> classes;
    std::unordered_map<std::string, jmethodID> methods;
};

Cache& cache() {
    static Cache* instance = new Cache;  // never destroyed: global references live with the VM
    return *instance;
}

// Returns whether an exception was waiting. Most JNI functions must not be called while one is
// pending, so this follows each call that may throw.
bool clearPending(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The NDK declares AttachCurrentThread with JNIEnv**, the JDK with void**.
struct EnvOut {
    JNIEnv* env = nullptr;
    operator JNIEnv**() { return &env; }
    operator void**() { return reinterpret_cast<void**>(&env); }
};

// Its destructor runs at thread exit through the thread_local in currentEnv, and does nothing
// while vm is null.
struct Detacher {
    JavaVM* vm = nullptr;
    ~Detacher() {
        if (vm) vm->DetachCurrentThread();
    }
};

// Gives the calling thread's JNIEnv, attaching the thread if the VM does not know it yet. A JNIEnv
// belongs to one thread, so the result must not be stored or handed to another.
JNIEnv* currentEnv() {
    JavaVM* vm = gVm.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) return nullptr;
    EnvOut attached;
    if (vm->AttachCurrentThread(attached, nullptr) != JNI_OK) return nullptr;
    // A thread that ends attached keeps its Java thread object forever.
    thread_local Detacher detacher;
    // Reached only when this code did the attaching; a thread that was already attached returned
    // above and is never detached from here.
    detacher.vm = vm;
    return attached.env;
}

// Returns a global reference owned by the cache, which callers must not delete. Null means the
// class was not found or could not be referenced, with no exception left pending.
jclass findClass(JNIEnv* env, const std::string& classPath) {
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto found = c.classes.find(classPath);
        if (found != c.classes.end()) return found->second;
    }
    // Looked up without the lock: loading a class runs its static initialiser, which may call
    // back into native code.
    jclass local = env->FindClass(classPath.c_str());
    // The exception check stands first so that it also runs when the result is null; swapped, the
    // short circuit would leave the exception pending.
    if (clearPending(env) || !local) return nullptr;
    // A local reference dies with the native frame and is valid on one thread only, so the cache
    // needs a global one.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) return nullptr;
    std::lock_guard<std::mutex> lock(c.mutex);
    auto [slot, added] = c.classes.emplace(classPath, global);
    if (!added) env->DeleteGlobalRef(global);  // another thread was first
    return slot->second;
}

// The key must name class, method and signature together, since overloads share a name. Two
// threads may both miss and look up the same id; emplace then keeps the first.
jmethodID findStaticMethod(JNIEnv* env, jclass type, const std::string& key,
                           const std::string& method, const std::string& signature) {
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto found = c.methods.find(key);
        if (found != c.methods.end()) return found->second;
    }
    jmethodID id = env->GetStaticMethodID(type, method.c_str(), signature.c_str());
    if (clearPending(env) || !id) return nullptr;
    std::lock_guard<std::mutex> lock(c.mutex);
    c.methods.emplace(key, id);  // ids stay valid while the class is held
    return id;
}

// What callStatic needs to know of a signature; the other two flags count only when supported is
// true.
struct Shape {
    bool supported = false;
    bool takesString = false;
    bool returnsObject = false;
};

// Accepts no argument or exactly one String, and a void, object or array result.
// "(Ljava/lang/String;)V" gives takesString alone, while "(I)V" and "()I" come back unsupported.
Shape shapeOf(const std::string& signature) {
    Shape shape;
    const std::size_t close = signature.find(')');
    if (signature.empty() || signature[0] != '(' || close == std::string::npos) return shape;
    const std::string arguments = signature.substr(1, close - 1);
    const std::string result = signature.substr(close + 1);
    if (arguments == "Ljava/lang/String;")
        shape.takesString = true;
    else if (!arguments.empty())
        return shape;
    if (result == "V")
        shape.returnsObject = false;
    else if ((result.size() > 2 && result.front() == 'L' && result.back() == ';') ||
             (result.size() > 1 && result.front() == '['))
        shape.returnsObject = true;
    else
        return shape;
    shape.supported = true;
    return shape;
}

// Length of the UTF-8 sequence that `lead` starts; 0 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// JNI's NewStringUTF wants modified UTF-8, which differs from UTF-8 for NUL and characters
// beyond the BMP; going through UTF-16 takes any UTF-8. Malformed bytes become U+FFFD.
std::u16string utf16FromUtf8(const std::string& text) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};  // no overlong forms
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(lead);
        bool valid = length != 0 && i + length <= text.size();
        // For a byte that cannot lead, length is 0 and the mask table's first entry keeps the
        // index in range.
        char32_t code = lead & kLeadBits[length];
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Only one byte is passed over, so the rest are tried again as leads: the overlong
            // pair C0 80 decodes to 0, below 0x80, and yields two U+FFFD.
            ++i;
        } else if (code >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose top bits 0x3D give D83D
            // and low bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            i += length;
        } else {
            out.push_back(static_cast<char16_t>(code));
            i += length;
        }
    }
    return out;
}

}  // namespace

void JniHostCalls::setJavaVM(JavaVM* vm) {
    gVm = vm;
}

JavaVM* JniHostCalls::javaVM() {
    return gVm.load();
}

// Lets a class be resolved ahead of use. On Android, FindClass on a natively attached thread sees
// only the system class loader, so application classes need caching from a thread whose loader
// knows them, under the same spelling of the path.
bool JniHostCalls::cacheClass(JNIEnv* env, const std::string& classPath) {
    return findClass(env, classPath) != nullptr;
}

JniHostCalls::JniHostCalls(Diagnostics diagnostics) : diagnostics_(std::move(diagnostics)) {}

// Always returns false, so a failing step can report and return in one statement.
bool JniHostCalls::skip(const std::string& classPath, const std::string& method,
                        const char* why) const {
    if (diagnostics_) diagnostics_("host call " + classPath + "." + method + " skipped: " + why);
    return false;
}

bool JniHostCalls::callStatic(const std::string& classPath, const std::string& method,
                              const std::string& signature,
                              const std::optional<std::string>& argument) {
    const Shape shape = shapeOf(signature);
    if (!shape.supported) return skip(classPath, method, "signature not supported");
    // The variadic JNI calls do not check their arguments, so a mismatch has to be stopped here.
    // An empty string still counts as an argument.
    if (shape.takesString != argument.has_value())
        return skip(classPath, method, "argument does not match the signature");

    JNIEnv* env = currentEnv();
    if (!env) return skip(classPath, method, "no Java VM");
    jclass type = findClass(env, classPath);
    if (!type) return skip(classPath, method, "class not found");
    jmethodID id =
        findStaticMethod(env, type, classPath + "." + method + signature, method, signature);
    if (!id) return skip(classPath, method, "method not found");

    jstring text = nullptr;
    if (argument) {
        const std::u16string units = utf16FromUtf8(*argument);
        text = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                              static_cast<jsize>(units.size()));
        if (clearPending(env) || !text) return skip(classPath, method, "could not make the string");
    }

    bool threw = false;
    // JNI requires the call function to match the method's return type, hence the two branches.
    if (shape.returnsObject) {
        jobject result = text ? env->CallStaticObjectMethod(type, id, text)
                              : env->CallStaticObjectMethod(type, id);
        threw = clearPending(env);  // must come before any other JNI call
        if (result) env->DeleteLocalRef(result);
    } else {
        if (text)
            env->CallStaticVoidMethod(type, id, text);
        else
            env->CallStaticVoidMethod(type, id);
        threw = clearPending(env);
    }
    // Released by hand because on an attached native thread local references otherwise pile up
    // until it detaches.
    if (text) env->DeleteLocalRef(text);
    return threw ? skip(classPath, method, "it threw") : true;
}

}  // namespace tiplow
