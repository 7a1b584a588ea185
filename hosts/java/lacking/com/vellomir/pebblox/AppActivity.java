package com.vellomir.pebblox;

import java.util.ArrayList;
import java.util.List;

/**
 * A host activity that lacks some of the methods the game calls: no movie request, no host
 * sound and no analytics event without a label. It records the calls it does receive.
 */
public final class AppActivity {
    private static final List<String> calls = new ArrayList<>();

    private AppActivity() {}

    public static synchronized int count(String method) {
        int n = 0;
        for (String c : calls) {
            if (c.equals(method)) n++;
        }
        return n;
    }

    public static synchronized int total() {
        return calls.size();
    }

    private static synchronized void record(String method) {
        calls.add(method);
    }

    public static void sendMSG_ColoseAPPDialog() {
        record("sendMSG_ColoseAPPDialog");
    }

    public static void umCountEventAndLabel(String event, String label) {
        record("umCountEventAndLabel:" + event + ":" + label);
    }
}
