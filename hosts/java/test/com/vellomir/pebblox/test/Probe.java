package com.vellomir.pebblox.test;

/**
 * Test-only natives (libpebblox_probe.so, built beside libpebblox.so): they call the game's
 * bridge directly and read back its log. Texts travel as UTF-8 bytes so that the bytes the
 * game sees are exactly the UTF-8 the test wrote.
 */
final class Probe {
    static {
        System.load(new java.io.File(System.getProperty("pebblox.probe",
                "build/lib/libpebblox_probe.so")).getAbsolutePath());
    }

    private Probe() {}

    /** AppWorkApi::callJavaStaticVoidMathod(method). */
    static native void callVoid(byte[] method);

    /** AppWorkApi::callJavaPlayEffect(name). */
    static native void playEffect(byte[] name);

    /** The game's device clock, seconds since the epoch. */
    static native long deviceClock();

    /** The next value of the game's shared random source. */
    static native long randomDraw();

    /** AppWorkApi::umCountEvent(event). */
    static native void countEvent(byte[] event);

    /** AppWorkApi::umCountEventAndLabel(event, label). */
    static native void countEventAndLabel(byte[] event, byte[] label);

    /** umCountEventAndLabel n times in a row inside one native call. */
    static native void countEvents(int n, byte[] event, byte[] label);

    /** umCountEvent on a new native thread (attached to the VM by the bridge), joined. */
    static native void countEventOnNativeThread(byte[] event);

    /** Makes a headless GL context current on this thread, drawing into a width x height
     * framebuffer; false when the machine has none. */
    static native boolean makeSurface(int width, int height);

    /** RGBA of the framebuffer's pixel (x, y), origin top left. */
    static native int[] pixel(int x, int y);

    /** Starts collecting the game's log lines (again from empty). */
    static native void startLog();

    /** The lines collected since startLog or the last takeLog, as UTF-8 joined by '\n'. */
    static native byte[] takeLog();
}
