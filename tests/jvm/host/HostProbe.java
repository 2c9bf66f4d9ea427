// Static methods the native side calls; each records what reached it.
package tiplow.test;

import java.util.ArrayList;
import java.util.List;

public final class HostProbe {
    static final List<String> calls = new ArrayList<>();
    static int pings;
    static int notes;

    public static void ping() { ++pings; }

    public static void note(String text) { ++notes; }

    public static void say(String text) {
        calls.add("say:" + text + " on " + Thread.currentThread().getName());
    }

    public static HostProbe instance() {
        calls.add("instance");
        return new HostProbe();
    }

    public static void boom() {
        calls.add("boom");
        throw new IllegalStateException("thrown on purpose");
    }

    public static int number() { return 1; }
}
