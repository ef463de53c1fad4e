package org.numberzoo.host;

/** The rewarded video. */
public class HostVideoAdActivity {
    public static void showAdColonyVideoAd() {
        HostLog.line("rewarded video requested (none on the desktop)");
    }
}
