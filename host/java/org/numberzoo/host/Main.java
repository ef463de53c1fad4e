package org.numberzoo.host;

/**
 * The desktop Java host: loads the game's native library and runs it.
 * With -Dnumberzoo.library=/path/libnumberzoo.so that file is loaded,
 * else "numberzoo" from java.library.path.
 */
public final class Main {
    private Main() {}

    public static void main(String[] args) {
        String path = System.getProperty("numberzoo.library");
        if (path != null && !path.isEmpty()) {
            System.load(path);
        } else {
            System.loadLibrary("numberzoo");
        }
        HostLog.line("native library loaded");
        int status = HostJniBridge.runGame(args);
        System.exit(status);
    }
}
