// The host's way back into the game: native call-backs, as the Android host declares them.
package com.pendrix.tiplow.jni;

public final class AndroidJNI {
    public static native void ScaleMyView(String percent);
    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
}
