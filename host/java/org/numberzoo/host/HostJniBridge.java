package org.numberzoo.host;

/** Share and gallery services, and the game's native side. */
public class HostJniBridge {
    public static void SaveImageAndroidJNI(String file) {
        HostLog.line("share sheet for " + file + " (no sharing on the desktop)");
    }

    public static void SaveImageToGallery(String path) {
        HostLog.line("save to gallery: " + path + " (no gallery on the desktop)");
    }

    /** The host's scale request, a decimal number in hundredths of full height, minus one. */
    public static native void ScaleMyView(String value);

    public static native void isAdColonyAdAvailable();

    public static native void AdColonyVideoShown();

    public static native void saveShareCallback();

    /** Runs the game with the desktop program's options; returns its exit status. */
    public static native int runGame(String[] args);
}
