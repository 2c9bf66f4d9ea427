// The game's host bridge inside a real VM: its calls reach the host's static methods, the
// host's call-backs reach the game on its main thread, and nothing leaks local references.
// Run with the argument "no-host" on a class path without the host classes, every call is
// skipped and the game runs on.
package tiplow.test.game;

import com.pendrix.tiplow.jni.AndroidJNI;
import java.util.List;

public final class GameBridgeTest {
    static {
        System.loadLibrary("tiplow_jvm_game_probe");
    }

    private static int failures;

    private static void expect(String what, Object expected, Object actual) {
        if (!expected.equals(actual)) {
            System.out.println("FAILED " + what + ": expected " + expected + ", got " + actual);
            ++failures;
        }
    }

    // The host stand-in is reached by name: it is absent from the "no-host" class path.
    @SuppressWarnings("unchecked")
    private static List<String> hostCalls() throws Exception {
        return (List<String>) Class.forName("com.zorbel.tiplowspasalon.tiplowspasalon").getField("calls").get(null);
    }

    private static long count(String call) throws Exception {
        return hostCalls().stream().filter(call::equals).count();
    }

    public static void main(String[] args) throws Exception {
        final boolean noHost = args.length > 0 && args[0].equals("no-host");
        GameProbe.start();

        if (noHost) {
            GameProbe.runHostCalls(1000);
        } else {
            GameProbe.runHostCalls(1);
            expect("one round of calls", List.of("showMore", "hideMore", "mainScreenTrue", "mainScreenFalse",
                    "call_multilang:4", "getInstance", "showInterstitialAd"), hostCalls());

            // Far more calls than the local reference table holds: a leak shows under -Xcheck:jni.
            hostCalls().clear();
            GameProbe.runHostCalls(20000);
            expect("language calls", 20000L, count("call_multilang:4"));
            expect("promotion calls", 20000L, count("showMore"));
            expect("ads", 20000L, count("showInterstitialAd"));
        }

        AndroidJNI.ScaleMyView("  85%");
        expect("nothing before the frame", false, GameProbe.scaleWithAnimation());
        GameProbe.frame();
        expect("scale flag", true, GameProbe.scaleWithAnimation());
        expect("scale", 85.0f, GameProbe.scalePixels());

        Thread host = new Thread(() -> AndroidJNI.ScaleMyView("70"), "host-thread");
        host.start();
        host.join();
        GameProbe.frame();
        expect("scale from another thread", 70.0f, GameProbe.scalePixels());

        AndroidJNI.ScaleMyView("abc");
        GameProbe.frame();
        expect("no digits", 0.0f, GameProbe.scalePixels());

        AndroidJNI.isAdColonyAdAvailable();
        GameProbe.frame();
        expect("video available", true, GameProbe.settingBool("isAdColonyAdAvailable"));
        AndroidJNI.AdColonyVideoShown();
        GameProbe.frame();
        expect("video shown", false, GameProbe.settingBool("isAdColonyAdAvailable"));

        if (failures > 0) {
            System.out.println(failures + " FAILED");
            System.exit(1);
        }
        System.out.println("game bridge: all passed");
    }
}
