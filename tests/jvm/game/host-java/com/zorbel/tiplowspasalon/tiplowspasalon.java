// Stand-in for the host activity: the static methods the game calls, each recorded.
package com.zorbel.tiplowspasalon;

import java.util.ArrayList;
import java.util.List;

public final class tiplowspasalon {
    public static final List<String> calls = new ArrayList<>();

    private static synchronized tiplowspasalon record(String call) {
        calls.add(call);
        return null;
    }

    public static tiplowspasalon showMore() { return record("showMore"); }
    public static tiplowspasalon hideMore() { return record("hideMore"); }
    public static tiplowspasalon mainScreenTrue() { return record("mainScreenTrue"); }
    public static tiplowspasalon mainScreenFalse() { return record("mainScreenFalse"); }
    public static tiplowspasalon getInstance() { return record("getInstance"); }
    public static void call_multilang(String language) { record("call_multilang:" + language); }
}
