package org.numberzoo.host;

public class HostActivity {
    private static final HostActivity instance = new HostActivity();

    public static HostActivity mainScreenTrue() { Recorder.record("HostActivity.mainScreenTrue()"); return instance; }
    public static HostActivity mainScreenFalse() { Recorder.record("HostActivity.mainScreenFalse()"); return instance; }
    public static HostActivity showMore() { Recorder.record("HostActivity.showMore()"); return instance; }
    public static HostActivity hideMore() { Recorder.record("HostActivity.hideMore()"); return instance; }
    public static HostActivity getAd() { Recorder.record("HostActivity.getAd()"); return instance; }
    public static void call_multilang(String code) { Recorder.record("HostActivity.call_multilang(" + code + ")"); }

    public void adshow() { Recorder.record("activity.adshow()" + (this == instance ? "" : " on a stranger")); }
    public void adhide() { Recorder.record("activity.adhide()" + (this == instance ? "" : " on a stranger")); }
}
