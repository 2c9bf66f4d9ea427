// Host calls through JNI: static Java methods found by class path, name and signature.
#pragma once

#include <jni.h>

#include <functional>
#include <string>

#include "engine/host/HostCalls.h"

namespace tiplow {

// Signatures taken: "()V", "(Ljava/lang/String;)V" and the same argument lists with an object
// result ("()Lsome/Class;"), which is dropped. Any thread may call; a thread unknown to the VM
// is attached on first use and detached when it ends.
// Classes found are kept as global references for the rest of the process, like the VM itself.
class JniHostCalls final : public HostCalls {
public:
    using Diagnostics = std::function<void(const std::string& line)>;

    // Called from JNI_OnLoad; the VM is the process's and outlives every caller.
    static void setJavaVM(JavaVM* vm);
    [[nodiscard]] static JavaVM* javaVM();

    // Finds and keeps a class now. A native thread sees only the system class loader, so the
    // application's classes must be cached from JNI_OnLoad or a Java thread before a native
    // thread calls them. Returns false (and leaves no exception pending) when it is missing.
    static bool cacheClass(JNIEnv* env, const std::string& classPath);

    // `diagnostics` hears one line for each call skipped, and why; it may be empty.
    explicit JniHostCalls(Diagnostics diagnostics = {});

    // True when the method was found and returned without throwing.
    bool callStatic(const std::string& classPath, const std::string& method,
                    const std::string& signature,
                    const std::optional<std::string>& argument = std::nullopt) override;

private:
    bool skip(const std::string& classPath, const std::string& method, const char* why) const;

    Diagnostics diagnostics_;
};

}  // namespace tiplow
