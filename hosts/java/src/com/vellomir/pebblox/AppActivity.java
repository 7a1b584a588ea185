package com.vellomir.pebblox;

import java.util.ArrayList;
import java.util.List;

/**
 * The test host's activity: the static methods the game calls, each recording its call instead
 * of showing a movie, a dialog or a share sheet. One method can be made to throw.
 */
public final class AppActivity {
    /** One recorded call: method name, its arguments and the thread it ran on. */
    public static final class Call {
        public final String method;
        public final String[] args;
        public final String thread;

        Call(String method, String[] args) {
            this.method = method;
            this.args = args;
            this.thread = Thread.currentThread().getName();
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static String throwingMethod = null;

    private AppActivity() {}

    /** Makes the named method throw after recording its call (null: none throws). */
    public static synchronized void throwIn(String method) {
        throwingMethod = method;
    }

    public static synchronized List<Call> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized int count(String method) {
        int n = 0;
        for (Call c : calls) {
            if (c.method.equals(method)) n++;
        }
        return n;
    }

    public static synchronized Call last(String method) {
        for (int i = calls.size() - 1; i >= 0; i--) {
            if (calls.get(i).method.equals(method)) return calls.get(i);
        }
        return null;
    }

    public static synchronized void clear() {
        calls.clear();
    }

    private static synchronized void record(String method, String... args) {
        calls.add(new Call(method, args));
        if (method.equals(throwingMethod)) {
            throw new IllegalStateException("test host: " + method + " fails on purpose");
        }
    }

    public static void sendMSG_PlayVedio() {
        record("sendMSG_PlayVedio");
    }

    public static void sendMSG_MoreAPPClick() {
        record("sendMSG_MoreAPPClick");
    }

    public static void showShare() {
        record("showShare");
    }

    public static void sendMSG_ColoseAPPDialog() {
        record("sendMSG_ColoseAPPDialog");
    }

    public static void stopPlaySound() {
        record("stopPlaySound");
    }

    public static void tessaPlaySound(String name) {
        record("tessaPlaySound", name);
    }

    public static void umCountEvent(String event) {
        record("umCountEvent", event);
    }

    public static void umCountEventAndLabel(String event, String label) {
        record("umCountEventAndLabel", event, label);
    }
}
