package org.numberzoo.host;

public class HostJniBridge {
    public static void SaveImageAndroidJNI(String file) { Recorder.record("HostJniBridge.SaveImageAndroidJNI(" + file + ")"); }
    public static void SaveImageToGallery(String path) { Recorder.record("HostJniBridge.SaveImageToGallery(" + path + ")"); }

    public static native void ScaleMyView(String value);
    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();
}
