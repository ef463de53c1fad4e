package org.numberzoo.host;

/** The base activity: the full-screen advertisement. */
public class HostBaseActivity {
    public static void showInterstitialAd() {
        HostLog.line("full-screen advertisement requested (none on the desktop)");
    }
}
