package com.vellomir.pebblox.test;

import com.vellomir.nativetools.AndroidToolsForNative;
import com.vellomir.pebblox.AppActivity;
import java.nio.charset.StandardCharsets;

/** Run by LoaderTest inside the host classes' own class loader. */
public final class NativeThreadCheck {
    private NativeThreadCheck() {}

    public static void run(String assets, String data) {
        AndroidToolsForNative.nativeInit(1920, 1280, assets, data);
        if (AppActivity.count("sendMSG_PlayVedio") != 1) {
            throw new AssertionError("launch did not reach the host");
        }
        Probe.countEventOnNativeThread("from_native_thread".getBytes(StandardCharsets.UTF_8));
        AppActivity.Call c = AppActivity.last("umCountEvent");
        if (c == null || !c.args[0].equals("from_native_thread")) {
            throw new AssertionError("a call from a native-attached thread did not reach the host");
        }
        System.out.println("ok: a native-attached thread finds the host class (thread " + c.thread
                + ")");
        AndroidToolsForNative.nativeCloseApp();
        AndroidToolsForNative.nativeStep(1.0f / 60);
    }
}
