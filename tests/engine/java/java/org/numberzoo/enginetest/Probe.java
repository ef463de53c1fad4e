package org.numberzoo.enginetest;

// Called from the native side by the Java lookup tests.
public class Probe {
    private final int value;

    public Probe(int value) {
        this.value = value;
    }

    public static int add(int a, int b) {
        return a + b;
    }

    public static Probe make(int value) {
        return new Probe(value);
    }

    public int value() {
        return value;
    }

    public int times(int factor) {
        return value * factor;
    }

    public static String echo(String text) {
        return text;
    }

    // The texts the native side sends, written here in Java's own terms so
    // that a wrong conversion cannot cancel itself out on the way back.
    private static final String[] EXPECTED = {
        "",
        "Number Zoo",
        "caf\u00e9 \u00fcber",
        "\u4e00\u4e8c\u4e09",
        "lion \ud83e\udd81 and zebra \ud83e\udd93",
        "before\u0000after",
    };

    public static boolean isExpected(int which, String text) {
        return text != null && EXPECTED[which].equals(text);
    }

    public static String expected(int which) {
        return EXPECTED[which];
    }
}
