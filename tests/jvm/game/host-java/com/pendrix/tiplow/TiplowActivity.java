// Stand-in for the engine's host activity: the full-screen ad call, recorded.
package com.pendrix.tiplow;

import com.zorbel.tiplowspasalon.tiplowspasalon;

public final class TiplowActivity {
    public static void showInterstitialAd() {
        synchronized (tiplowspasalon.class) {
            tiplowspasalon.calls.add("showInterstitialAd");
        }
    }
}
