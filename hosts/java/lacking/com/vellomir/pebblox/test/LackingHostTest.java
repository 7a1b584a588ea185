package com.vellomir.pebblox.test;

import com.vellomir.nativetools.AndroidToolsForNative;
import com.vellomir.pebblox.AppActivity;
import java.io.File;
import java.nio.charset.StandardCharsets;

/**
 * The game inside a host whose activity lacks the movie request, the host sound and the
 * unlabelled analytics event. Arguments: the asset pack directory and a scratch data directory.
 */
public final class LackingHostTest {
    private static final float FRAME = 1.0f / 60;

    private LackingHostTest() {}

    private static void check(boolean ok, String message) {
        if (!ok) {
            System.err.println("FAIL: " + message);
            System.exit(1);
        }
        System.out.println("ok: " + message);
    }

    private static void steps(int n) {
        for (int i = 0; i < n; i++) AndroidToolsForNative.nativeStep(FRAME);
    }

    private static byte[] utf8(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    public static void main(String[] args) {
        if (args.length < 2) {
            System.err.println("FAIL: usage: LackingHostTest <asset pack dir> <data dir>");
            System.exit(1);
        }
        new File(args[1]).mkdirs();
        Probe.startLog();

        // No movie request on the host: the bridge logs its two lines and the title waits.
        AndroidToolsForNative.nativeInit(1920, 1280, args[0], args[1]);
        LogLines launch = LogLines.take();
        check(launch.debugFollows("app==========", "jni:此方法不存在"),
                "the missing movie request logs \"app==========\" then \"jni:此方法不存在\"");
        check(launch.systemHas("sendMSG_PlayVedio", "NoSuchMethodError"),
                "the failed lookup is described in the system log");
        steps(60);
        check(AndroidToolsForNative.nativeRunningScene().isEmpty(),
                "no scene runs without the movie's end");

        // The one-string methods the host lacks are skipped without the missing-method line.
        Probe.playEffect(utf8("chinese"));
        Probe.countEvent(utf8("parent"));
        LogLines skipped = LogLines.take();
        check(skipped.debug.isEmpty(), "missing one-string methods write no debug line: "
                + skipped.debug);
        check(AppActivity.total() == 0, "nothing reached the host");

        // The game goes on: the methods the host has still work, and so does the movie's end.
        Probe.countEventAndLabel(utf8("play_click"), utf8("天文馆"));
        check(AppActivity.count("umCountEventAndLabel:play_click:天文馆") == 1,
                "a method the host has is still called");
        AndroidToolsForNative.nativePlayMovieEnd();
        steps(1);
        check(AndroidToolsForNative.nativeRunningScene().equals("MainScene"),
                "the movie's end still starts the title scene");
        AndroidToolsForNative.nativeKey(4, true);
        AndroidToolsForNative.nativeKey(4, false);
        steps(1);
        check(AppActivity.count("sendMSG_ColoseAPPDialog") == 1,
                "a released key still asks for the exit dialog");
        check(AndroidToolsForNative.nativeIsRunning(), "the game runs on");

        AndroidToolsForNative.nativeCloseApp();
        steps(1);
        System.out.println("PASS");
    }
}
