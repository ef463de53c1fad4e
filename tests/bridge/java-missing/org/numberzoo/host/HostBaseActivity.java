package org.numberzoo.host;

/** A host whose base activity has no full-screen advertisement. */
public class HostBaseActivity {
    public static int calls = 0;

    public static void showInterstitial() { calls++; }
}
