package org.numberzoo.host;

/** Keeps every call the native side makes into the host, one line each. */
public final class Recorder {
    private static final StringBuilder calls = new StringBuilder();
    private static boolean failNext = false;

    private Recorder() {}

    static void record(String call) {
        if (calls.length() > 0) calls.append('\n');
        calls.append(call);
        if (failNext) {
            failNext = false;
            throw new IllegalStateException("host failure in " + call);
        }
    }

    /** The calls since the last take, joined by newlines. */
    public static String take() {
        String out = calls.toString();
        calls.setLength(0);
        return out;
    }

    /** The next host method throws after recording itself. */
    public static void failNextCall() {
        failNext = true;
    }
}
