package org.numberzoo.host;

public class HostBaseActivity {
    public static void showInterstitialAd() { Recorder.record("HostBaseActivity.showInterstitialAd()"); }
}
