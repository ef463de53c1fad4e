package org.numberzoo.host;

public class HostView {
    public static void multitouchon() { Recorder.record("HostView.multitouchon()"); }
    public static void multitouchoff() { Recorder.record("HostView.multitouchoff()"); }
}
