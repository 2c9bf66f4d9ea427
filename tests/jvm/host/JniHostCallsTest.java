// Drives the native host-call backend from a Java VM and checks what reached the Java side.
package tiplow.test;

import java.util.List;

public final class JniHostCallsTest {
    static {
        System.loadLibrary("tiplow_jvm_host_probe");
    }

    // Each returns an empty string when all went as expected, else what did not.
    private static native String runCalls();
    private static native String runManyCalls(int count);
    private static native String runOnNativeThread();

    private static int failures;

    private static void check(String what, String problem) {
        if (!problem.isEmpty()) {
            System.out.println("FAILED " + what + ": " + problem);
            ++failures;
        }
    }

    private static void expect(String what, Object expected, Object actual) {
        check(what, expected.equals(actual) ? "" : "expected " + expected + ", got " + actual);
    }

    public static void main(String[] args) {
        final String main = Thread.currentThread().getName();
        check("calls", runCalls());
        expect("what reached Java", List.of(
                "say:10 on " + main,
                "say:Gr\u00fc\u00dfe \ud83c\udf38 on " + main,
                "say:a\u0000b on " + main,
                "say:x\ufffdy on " + main,
                "instance",
                "boom"), HostProbe.calls);
        expect("pings", 1, HostProbe.pings);

        HostProbe.calls.clear();
        check("many calls", runManyCalls(10000));
        expect("pings after the loop", 10001, HostProbe.pings);
        expect("notes after the loop", 10000, HostProbe.notes);
        expect("object results after the loop", 10000, HostProbe.calls.size());

        HostProbe.calls.clear();
        check("native thread", runOnNativeThread());
        expect("native thread call", 1, HostProbe.calls.size());
        check("native thread name", HostProbe.calls.isEmpty() || !HostProbe.calls.get(0).endsWith(" on " + main)
                ? "" : "ran on the main thread");

        if (failures > 0) System.exit(1);
        System.out.println("JVM host calls: OK");
    }
}
