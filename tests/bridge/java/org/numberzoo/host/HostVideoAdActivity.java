package org.numberzoo.host;

public class HostVideoAdActivity {
    public static void showAdColonyVideoAd() { Recorder.record("HostVideoAdActivity.showAdColonyVideoAd()"); }
}
