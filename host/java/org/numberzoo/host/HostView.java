package org.numberzoo.host;

/** The view: the multi-touch switch. One touch at a time on the desktop. */
public class HostView {
    public static void multitouchon() {
        HostLog.line("multi-touch on");
    }

    public static void multitouchoff() {
        HostLog.line("multi-touch off");
    }
}
