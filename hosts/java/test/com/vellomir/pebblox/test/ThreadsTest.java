package com.vellomir.pebblox.test;

import com.vellomir.nativetools.AndroidToolsForNative;
import com.vellomir.pebblox.AppActivity;
import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Java threads call the native entry points while the game runs on the main thread: a finger,
 * the back key, background and foreground, and the host's notices and queries, each on a thread
 * of its own, with a second launch half way; then the close request from one more thread. Run
 * under ThreadSanitizer, any race in the bridge or the game fails the run. Arguments: the asset
 * pack directory, a scratch data directory and the number of frames (400 when left out). Exits
 * 1 on a failed check.
 */
public final class ThreadsTest {
    private static final float FRAME = 1.0f / 60;
    private static final int WIDTH = 1920;
    private static final int HEIGHT = 1280;

    private ThreadsTest() {}

    private static void fail(String message) {
        System.err.println("FAIL: " + message);
        System.exit(1);
    }

    private static void check(boolean ok, String message) {
        if (!ok) fail(message);
        System.out.println("ok: " + message);
    }

    /** A caller: repeats its work, with a short random pause, until told to stop. */
    private interface Work {
        void once(Random rng) throws InterruptedException;
    }

    private static Thread caller(String name, long seed, AtomicBoolean stop, AtomicLong calls,
            List<Throwable> failures, Work work) {
        Thread t = new Thread(() -> {
            Random rng = new Random(seed);
            try {
                do {
                    work.once(rng);
                    calls.incrementAndGet();
                    Thread.sleep(0, 50000 + rng.nextInt(400000));
                } while (!stop.get());
            } catch (Throwable e) {
                synchronized (failures) {
                    failures.add(e);
                }
            }
        }, name);
        t.start();
        return t;
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) fail("usage: ThreadsTest <asset pack dir> <data dir> [frames]");
        File assets = new File(args[0]);
        if (!new File(assets, "res").isDirectory()) {
            fail("no asset pack at " + assets + ": build the pebblox_assets_pack target first");
        }
        File data = new File(args[1]);
        data.mkdirs();
        int frames = args.length > 2 ? Integer.parseInt(args[2]) : 400;

        AndroidToolsForNative.nativeInit(WIDTH, HEIGHT, assets.getPath(), data.getPath());
        check(AppActivity.count("sendMSG_PlayVedio") == 1, "launch asks the host for the movie");

        AtomicBoolean stop = new AtomicBoolean(false);
        AtomicLong calls = new AtomicLong();
        List<Throwable> failures = new ArrayList<>();
        List<Thread> callers = new ArrayList<>();
        // Each pass counts every entry point it calls.
        callers.add(caller("finger", 1, stop, calls, failures, rng -> {
            float x = rng.nextInt(WIDTH);
            float y = rng.nextInt(HEIGHT);
            AndroidToolsForNative.nativeTouch(0, x, y);
            AndroidToolsForNative.nativeTouch(1, x + 30, y);
            Thread.sleep(0, 100000 + rng.nextInt(300000));
            AndroidToolsForNative.nativeTouch(rng.nextInt(8) == 0 ? 3 : 2, x + 30, y);
            calls.addAndGet(2);
        }));
        callers.add(caller("keys", 2, stop, calls, failures, rng -> {
            AndroidToolsForNative.nativeKey(4, true);
            AndroidToolsForNative.nativeKey(4, false);
            calls.addAndGet(1);
        }));
        callers.add(caller("lifecycle", 3, stop, calls, failures, rng -> {
            AndroidToolsForNative.nativePause();
            Thread.sleep(0, 100000 + rng.nextInt(300000));
            AndroidToolsForNative.nativeResume();
            calls.addAndGet(1);
        }));
        callers.add(caller("notices", 4, stop, calls, failures, rng -> {
            AndroidToolsForNative.nativePlayMovieEnd();
            AndroidToolsForNative.shareOnComplete();
            AndroidToolsForNative.nativeIsRunning();
            AndroidToolsForNative.nativeRunningScene();
            calls.addAndGet(3);
        }));

        // Frames paced a little, so that the callers' work lands between and during them; half
        // way the host launches the game again (as after losing its GL context), replacing the
        // director the callers hand their work to.
        for (int f = 0; f < frames; f++) {
            if (f == frames / 2) {
                AppActivity.clear();
                AndroidToolsForNative.nativeInit(WIDTH, HEIGHT, assets.getPath(), data.getPath());
                check(AppActivity.count("sendMSG_PlayVedio") == 1,
                        "a launch while the callers run asks for the movie again");
            }
            AndroidToolsForNative.nativeStep(FRAME);
            Thread.sleep(0, 500000);
        }
        stop.set(true);
        for (Thread t : callers) t.join();
        synchronized (failures) {
            check(failures.isEmpty(), "no caller thread failed: " + failures);
        }
        AndroidToolsForNative.nativeStep(FRAME);
        check(AndroidToolsForNative.nativeIsRunning(), "the game runs on after the callers");
        check(!AndroidToolsForNative.nativeRunningScene().isEmpty(),
                "the movie's end from another thread started a scene");

        Thread closer = new Thread(() -> {
            AndroidToolsForNative.nativeCloseApp();
            calls.incrementAndGet();
        }, "closer");
        closer.start();
        closer.join();
        for (int f = 0; f < 10 && AndroidToolsForNative.nativeIsRunning(); f++) {
            AndroidToolsForNative.nativeStep(FRAME);
        }
        check(!AndroidToolsForNative.nativeIsRunning(),
                "the close request from another thread ended the engine");
        System.out.println("threads: " + (callers.size() + 1) + " callers, " + calls.get()
                + " native calls, " + (frames + 1) + " frames");
        System.out.println("PASS");
    }
}
