// The JNI host backend outside a Java VM: which signatures it takes, and skipping without a VM.
// (tests/jvm runs it inside a real VM.)
#include "engine/host/jni/JniHostCalls.h"

#include <gtest/gtest.h>

#include <vector>

namespace tiplow {
namespace {

// Runs one table of calls through a single host object in a process with no Java VM, and checks
// that each is refused with exactly one log line naming the reason. The expected reasons fix the
// order of the checks: a bad signature or a mismatched argument is reported as such even though
// the VM is missing too, so "no Java VM" appears only for calls that are otherwise acceptable.
struct SignatureCase {
    const char* signature;
    std::optional<std::string> argument;
    const char* why;  // the reason given for the skip
};

TEST(JniHostCallsTest, SkipsWithAReasonBeforeTouchingAnyVm) {
    ASSERT_EQ(JniHostCalls::javaVM(), nullptr);
    const SignatureCase cases[] = {
        {"()V", std::nullopt, "no Java VM"},
        {"(Ljava/lang/String;)V", "10", "no Java VM"},
        {"()Lcom/zorbel/tiplowspasalon/tiplowspasalon;", std::nullopt, "no Java VM"},
        {"()[Ljava/lang/String;", std::nullopt, "no Java VM"},
        {"()I", std::nullopt, "signature not supported"},
        {"(I)V", std::nullopt, "signature not supported"},
        {"([Ljava/lang/String;)V", std::nullopt, "signature not supported"},
        {"(Ljava/lang/String;Ljava/lang/String;)V", "a", "signature not supported"},
        {"()L;", std::nullopt, "signature not supported"},
        {"V", std::nullopt, "signature not supported"},
        {"", std::nullopt, "signature not supported"},
        {"()V", "unexpected", "argument does not match the signature"},
        {"(Ljava/lang/String;)V", std::nullopt, "argument does not match the signature"},
    };
    std::vector<std::string> lines;
    JniHostCalls host([&](const std::string& line) { lines.push_back(line); });
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.signature);
        lines.clear();
        EXPECT_FALSE(host.callStatic("com/example/App", "run", c.signature, c.argument));
        // The size check must stop the test on failure, because the next line indexes the first
        // entry. Clearing the log for each case keeps a line from an earlier case from satisfying
        // it.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("host call com/example/App.run skipped: ") + c.why);
    }
}

}  // namespace
}  // namespace tiplow
