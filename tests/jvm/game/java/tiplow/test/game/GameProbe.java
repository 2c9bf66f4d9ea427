// Test-only natives that drive the game's bridge and read back the game's state.
package tiplow.test.game;

final class GameProbe {
    // A fresh engine whose host calls go through JNI.
    static native void start();
    // Every bridge call of the game, `times` times over.
    static native void runHostCalls(int times);
    // One frame of the main loop: what the call-backs handed over runs now.
    static native void frame();
    static native float scalePixels();
    static native boolean scaleWithAnimation();
    static native boolean settingBool(String key);
}
