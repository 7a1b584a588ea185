package com.vellomir.nativetools;

/**
 * The native side of the game: the three notices the host sends (movie end, share completion,
 * close) and the calls that drive the engine. Loads the library named by the system property
 * "pebblox.library" (default build/lib/libpebblox.so).
 */
public final class AndroidToolsForNative {
    static {
        System.load(new java.io.File(System.getProperty("pebblox.library",
                "build/lib/libpebblox.so")).getAbsolutePath());
    }

    private AndroidToolsForNative() {}

    public static native void nativePlayMovieEnd();

    public static native void shareOnComplete();

    public static native void nativeCloseApp();

    /** Makes the one game (replacing an earlier one) for a width x height pixel frame. */
    public static native void nativeInit(int width, int height, String assetRoot, String dataDir);

    /** One frame on the calling thread, the game-loop thread from then on. */
    public static native void nativeStep(float seconds);

    /** action: 0 down, 1 move, 2 up, 3 cancel; pixels, origin top left. */
    public static native void nativeTouch(int action, float x, float y);

    /** Android key codes; 4 is back. */
    public static native void nativeKey(int keyCode, boolean pressed);

    public static native void nativePause();

    public static native void nativeResume();

    public static native boolean nativeIsRunning();

    /** The type name of the running scene's layer, or "" when no scene runs. */
    public static native String nativeRunningScene();
}
