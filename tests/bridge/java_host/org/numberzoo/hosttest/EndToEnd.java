package org.numberzoo.hosttest;

import org.numberzoo.host.HostJniBridge;

/**
 * Loads the game's library as the desktop host does, calls every native
 * entry point by its exported name before the game has an engine, then runs
 * the game with the given options.
 */
public final class EndToEnd {
    private EndToEnd() {}

    public static void main(String[] args) {
        System.load(System.getProperty("numberzoo.library"));
        HostJniBridge.ScaleMyView("89");
        HostJniBridge.ScaleMyView(null);
        HostJniBridge.isAdColonyAdAvailable();
        HostJniBridge.AdColonyVideoShown();
        HostJniBridge.saveShareCallback();
        System.out.println("entry points answered");
        System.exit(HostJniBridge.runGame(args));
    }
}
