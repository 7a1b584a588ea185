package com.vellomir.pebblox.test;

import com.vellomir.nativetools.AndroidToolsForNative;
import com.vellomir.pebblox.AppActivity;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * Drives libpebblox.so the way the Android host does and checks both directions of the bridge.
 * Arguments: the asset pack directory and a scratch data directory. Exits 1 on the first
 * failed check, naming it.
 */
public final class BridgeTest {
    private static final float FRAME = 1.0f / 60;
    private static final int WIDTH = 1920;
    private static final int HEIGHT = 1280;

    private BridgeTest() {}

    private static void fail(String message) {
        System.err.println("FAIL: " + message);
        System.exit(1);
    }

    private static void check(boolean ok, String message) {
        if (!ok) fail(message);
        System.out.println("ok: " + message);
    }

    private static void checkScene(String expected, String when) {
        String scene = AndroidToolsForNative.nativeRunningScene();
        if (!expected.equals(scene)) {
            fail(when + ": running scene is \"" + scene + "\", expected \"" + expected + "\"");
        }
        System.out.println("ok: " + when + ": running scene \"" + expected + "\"");
    }

    private static void steps(double seconds) {
        int n = (int) Math.ceil(seconds / FRAME - 1e-6);
        for (int i = 0; i < Math.max(1, n); i++) AndroidToolsForNative.nativeStep(FRAME);
    }

    private static byte[] utf8(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    private static String log() {
        return new String(Probe.takeLog(), StandardCharsets.UTF_8);
    }

    private static long environmentNumber(String name) {
        String value = System.getenv(name);
        if (value == null) fail(name + " is not set for this test");
        return Long.parseLong(value);
    }

    private static void onOtherThread(String name, Runnable work) throws InterruptedException {
        Thread t = new Thread(work, name);
        t.start();
        t.join();
    }

    public static void main(String[] args) throws Exception {
        if (args.length < 2) fail("usage: BridgeTest <asset pack dir> <data dir>");
        File assets = new File(args[0]);
        if (!new File(assets, "res").isDirectory()) {
            fail("no asset pack at " + assets + ": build the pebblox_assets_pack target first");
        }
        File data = new File(args[1]);
        data.mkdirs();
        String gameThread = Thread.currentThread().getName();
        Probe.startLog();

        // Launch: the movie is asked for and nothing runs until it ends.
        AndroidToolsForNative.nativeInit(WIDTH, HEIGHT, assets.getPath(), data.getPath());
        check(AppActivity.count("sendMSG_PlayVedio") == 1, "launch asks the host for the movie");
        checkScene("", "right after launch");
        steps(0.5);
        checkScene("", "while the movie plays");
        String launchLog = log();
        check(launchLog.indexOf("app==========") >= 0, "the movie request is logged");

        // Every start reads the fixed clock and the seed from the environment.
        check(Probe.deviceClock() == environmentNumber("PEBBLOX_CLOCK"),
                "PEBBLOX_CLOCK fixes the device clock");
        long firstDraw = Probe.randomDraw();

        // The background during the movie leaves the game waiting for the movie's end.
        onOtherThread("host-ui", AndroidToolsForNative::nativePause);
        steps(0.5);
        checkScene("", "in the background during the movie");
        onOtherThread("host-ui", AndroidToolsForNative::nativeResume);
        steps(0.5);
        checkScene("", "back from the background during the movie");
        check(AppActivity.count("sendMSG_PlayVedio") == 1, "the movie is asked for only once");

        // The movie ends: the title scene runs from the next frame on.
        AndroidToolsForNative.nativePlayMovieEnd();
        steps(FRAME);
        checkScene("MainScene", "after the movie's end");
        String endLog = log();
        check(endLog.contains("########ANDROIDPlayMovie  removeMoviePlayer\n")
                        && endLog.contains("playEnd=======\n")
                        && endLog.contains("playEnd=======1\n"),
                "the movie end writes its three lines");

        // A second movie end changes nothing.
        AndroidToolsForNative.nativePlayMovieEnd();
        steps(0.2);
        checkScene("MainScene", "after a second movie end");
        String secondLog = log();
        check(secondLog.contains("removeMoviePlayer") && !secondLog.contains("playEnd======="),
                "a second movie end only writes its first line");

        // A key released on another thread is carried out on the game-loop thread.
        AppActivity.clear();
        onOtherThread("host-ui", () -> {
            AndroidToolsForNative.nativeKey(4, true);
            AndroidToolsForNative.nativeKey(4, false);
        });
        check(AppActivity.count("sendMSG_ColoseAPPDialog") == 0,
                "a key from another thread waits for the next frame");
        steps(FRAME);
        AppActivity.Call dialog = AppActivity.last("sendMSG_ColoseAPPDialog");
        check(dialog != null && dialog.thread.equals(gameThread),
                "the exit dialog is asked for on the game-loop thread");

        // Missing host method: the two debug lines, the lookup's exception described in the
        // system log and cleared (-Xcheck:jni reports any later call made with it pending), and
        // the game goes on.
        log();
        Probe.callVoid(utf8("sendMSG_NoSuchMethod"));
        LogLines missing = LogLines.take();
        check(missing.debug.equals(List.of("app==========", "jni:此方法不存在")),
                "a missing host method logs \"app==========\" then \"jni:此方法不存在\", nothing else: "
                        + missing.debug);
        check(missing.systemHas("sendMSG_NoSuchMethod", "NoSuchMethodError"),
                "the failed lookup is described in the system log");
        steps(0.1);
        check(AndroidToolsForNative.nativeIsRunning(), "the game runs on after a missing method");

        // A host method that throws: the exception is logged and stays on the host's side.
        AppActivity.throwIn("umCountEvent");
        Probe.countEvent(utf8("boom"));
        AppActivity.throwIn(null);
        LogLines thrown = LogLines.take();
        check(thrown.debug.isEmpty()
                        && thrown.systemHas("umCountEvent", "IllegalStateException",
                                "fails on purpose"),
                "the host's exception is described in the system log");
        Probe.countEvent(utf8("after"));
        AppActivity.Call after = AppActivity.last("umCountEvent");
        check(after != null && after.args[0].equals("after") && AppActivity.count("umCountEvent") == 2,
                "a throwing host method neither stops the game nor the next call");

        // Chinese and non-BMP labels arrive unchanged.
        String[][] labels = {
            {"play_click", "天文馆"},
            {"friend_click", "皮帕家"},
            {"friend_click", "𠀀 𩸽 emoji 😀 é"},
        };
        for (String[] pair : labels) {
            Probe.countEventAndLabel(utf8(pair[0]), utf8(pair[1]));
            AppActivity.Call c = AppActivity.last("umCountEventAndLabel");
            check(c != null && c.args[0].equals(pair[0]) && c.args[1].equals(pair[1]),
                    "label \"" + pair[1] + "\" arrives unchanged");
        }

        // Ten thousand analytics calls inside one native call exhaust nothing.
        int before = AppActivity.count("umCountEventAndLabel");
        Probe.countEvents(10000, utf8("play_click"), utf8("爆米花"));
        check(AppActivity.count("umCountEventAndLabel") == before + 10000,
                "10,000 analytics calls in a row all reach the host");
        AppActivity.clear();

        // Tapping the balloon leads to the world chooser (the character comes from the pack).
        check(new File(assets, "res/mainScene/image/qiqiu.ExportJson").isFile(),
                "the asset pack holds the balloon character");
        float x = WIDTH / 2.0f;
        float y = HEIGHT - 400;  // design y 400, inside the character above its feet
        AndroidToolsForNative.nativeTouch(0, x, y);
        steps(FRAME);
        AndroidToolsForNative.nativeTouch(2, x, y);
        steps(1.0);
        checkScene("SecondScene", "one second after tapping the balloon");

        // A share completion while no town map 1 runs changes nothing, from either thread.
        AndroidToolsForNative.shareOnComplete();
        onOtherThread("host-ui", AndroidToolsForNative::shareOnComplete);
        steps(0.5);
        checkScene("SecondScene", "after share completions on the world chooser");

        // Background and foreground from another thread, also handed over.
        onOtherThread("host-ui", AndroidToolsForNative::nativePause);
        steps(0.5);
        onOtherThread("host-ui", AndroidToolsForNative::nativeResume);
        steps(FRAME);
        check(AndroidToolsForNative.nativeIsRunning(), "the game runs on after background");

        // A second launch replaces the game; the movie end from another thread waits for the
        // game-loop thread.
        log();
        AndroidToolsForNative.nativeInit(WIDTH, HEIGHT, assets.getPath(), data.getPath());
        check(AppActivity.count("sendMSG_PlayVedio") == 1, "the second launch asks for the movie");
        check(Probe.randomDraw() == firstDraw, "PEBBLOX_SEED seeds the random source at each start");
        checkScene("", "right after the second launch");
        onOtherThread("host-ui", AndroidToolsForNative::nativePlayMovieEnd);
        checkScene("", "a movie end from another thread before the next frame");
        check(!log().contains("playEnd======="), "nothing of the movie end ran off the game thread");
        steps(FRAME);
        checkScene("MainScene", "the next frame after a movie end from another thread");

        // With a GL context current at start-up the game draws into it.
        if (Probe.makeSurface(WIDTH, HEIGHT)) {
            AndroidToolsForNative.nativeInit(WIDTH, HEIGHT, assets.getPath(), data.getPath());
            steps(FRAME);
            int[] empty = Probe.pixel(WIDTH / 2, 20);
            check(empty[0] == 0 && empty[1] == 0 && empty[2] == 0,
                    "no scene yet: the frame is cleared to black");
            AndroidToolsForNative.nativePlayMovieEnd();
            steps(0.1);
            int[] title = Probe.pixel(WIDTH / 2, 20);
            check(title[0] + title[1] + title[2] > 0, "the title scene is drawn into the context");
        } else {
            System.out.println("SKIPPED: drawing into a GL context: no headless GL context here");
        }

        // The host's close request ends the engine at its next frame.
        onOtherThread("host-ui", AndroidToolsForNative::nativeCloseApp);
        check(AndroidToolsForNative.nativeIsRunning(), "close waits for the next frame");
        steps(FRAME);
        check(!AndroidToolsForNative.nativeIsRunning(), "close ends the engine");
        checkScene("", "after close");

        System.out.println("PASS");
    }
}
