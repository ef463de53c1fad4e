package org.numberzoo.hosttest;

import java.io.FilterOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.numberzoo.host.HostJniBridge;

/**
 * A careless Java host, as a phone's would be: the game runs on a thread of
 * its own while other threads call every native entry point as fast as they
 * can, with text of every shape; a second game is asked for while the first
 * runs, and the entry points are called again once it has ended.
 *
 * Arguments: the number of calling threads, the calls each makes (a tenth
 * before the game starts), then the game's own options. Prints one line per finding for the test to read.
 */
public final class ManyThreads {
    private ManyThreads() {}

    private static final String[] TEXTS = {
        null, "", "\0", "89", "\0" + "42", "\uD800", "\uDC00" + "7", "-250", "  +49 px",
        "\uD83D\uDC18 12", digits(200_000), "-" + digits(200_000), "99", "abc",
    };

    private static String digits(int count) {
        StringBuilder text = new StringBuilder(count);
        for (int i = 0; i < count; ++i) text.append((char) ('0' + (i * 7 + 3) % 10));
        return text.toString();
    }

    private static void call(int which, int text) {
        switch (which % 4) {
            case 0: HostJniBridge.ScaleMyView(TEXTS[text % TEXTS.length]); break;
            case 1: HostJniBridge.isAdColonyAdAvailable(); break;
            case 2: HostJniBridge.AdColonyVideoShown(); break;
            default: HostJniBridge.saveShareCallback(); break;
        }
    }

    private static void awaitQuietly(CountDownLatch latch) {
        try {
            latch.await();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** Passes the output through and opens `started` at the game's first call into the host. */
    private static final class Watch extends FilterOutputStream {
        private final CountDownLatch started;
        private final StringBuilder line = new StringBuilder();

        Watch(OutputStream out, CountDownLatch started) {
            super(out);
            this.started = started;
        }

        @Override
        public synchronized void write(int b) throws IOException {
            out.write(b);
            if (b != '\n') {
                line.append((char) b);
                return;
            }
            // Every screen's set-up asks for the promotion pop-up: the game runs.
            if (line.toString().startsWith("[host] promotion pop-up")) started.countDown();
            line.setLength(0);
        }
    }

    public static void main(String[] args) throws Exception {
        System.load(System.getProperty("numberzoo.library"));
        final int threads = Integer.parseInt(args[0]);
        final int calls = Integer.parseInt(args[1]);
        final String[] game = java.util.Arrays.copyOfRange(args, 2, args.length);

        CountDownLatch started = new CountDownLatch(1);
        System.setOut(new PrintStream(new Watch(System.out, started), true));

        AtomicInteger status = new AtomicInteger(-1);
        Thread runner = new Thread(() -> status.set(HostJniBridge.runGame(game)), "game");
        Thread[] callers = new Thread[threads];
        for (int t = 0; t < threads; ++t) {
            final int offset = t;
            callers[t] = new Thread(() -> {
                // A tenth before the game starts, the rest while it runs.
                for (int i = 0; i < calls; ++i) {
                    if (i == calls / 10) awaitQuietly(started);
                    call(i + offset, i / 4 + offset);
                }
            }, "caller-" + t);
        }
        for (Thread caller : callers) caller.start();
        runner.start();
        if (!started.await(60, TimeUnit.SECONDS)) {
            System.out.println("the game did not start");
            System.exit(3);
        }

        // The first game holds: a second one, with options that would run if
        // it were let in, is refused at once.
        int second = HostJniBridge.runGame(new String[] {"--headless"});
        boolean stillRunning = runner.isAlive();
        System.out.println("second game: status " + second + (stillRunning ? " while the first ran" : ""));

        for (Thread caller : callers) caller.join();
        runner.join();
        System.out.println("game: status " + status.get());

        System.out.println("after the game:");
        for (int i = 0; i < 4 * TEXTS.length; ++i) call(i, i / 4);
        System.out.println("entry points answered after the game");
        System.out.flush();
        System.exit(0);
    }
}
