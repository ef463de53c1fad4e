package org.numberzoo.host;

/** The activity: promotion pop-up, more button, banner and language. */
public class HostActivity {
    private static final HostActivity INSTANCE = new HostActivity();

    public static HostActivity mainScreenTrue() {
        HostLog.line("promotion pop-up: on the home screen (none on the desktop)");
        return INSTANCE;
    }

    public static HostActivity mainScreenFalse() {
        HostLog.line("promotion pop-up: off the home screen");
        return INSTANCE;
    }

    public static HostActivity showMore() {
        HostLog.line("more button: show (none on the desktop)");
        return INSTANCE;
    }

    public static HostActivity hideMore() {
        HostLog.line("more button: hide");
        return INSTANCE;
    }

    public static HostActivity getAd() {
        HostLog.line("banner: the activity handed out");
        return INSTANCE;
    }

    public void adshow() {
        HostLog.line("banner: show (no advertisement on the desktop)");
    }

    public void adhide() {
        HostLog.line("banner: hide");
    }

    public static void call_multilang(String code) {
        HostLog.line("language code " + code);
    }
}
