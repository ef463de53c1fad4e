package org.numberzoo.host;

/** One line per call from the game; the desktop host shows nothing itself. */
final class HostLog {
    private HostLog() {}

    static void line(String text) {
        System.out.println("[host] " + text);
    }
}
