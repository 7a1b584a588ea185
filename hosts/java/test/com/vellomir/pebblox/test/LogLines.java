package com.vellomir.pebblox.test;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * The game's log lines since the last take, split into the game's debug log and the system-log
 * lines of the start-up and of the JNI seam (written as "tag: text").
 */
final class LogLines {
    private static final String[] SYSTEM_TAGS = {"Pebblox: ", "pebblox-jni: "};

    final List<String> debug = new ArrayList<>();
    final List<String> system = new ArrayList<>();

    private LogLines() {}

    static LogLines take() {
        LogLines out = new LogLines();
        String joined = new String(Probe.takeLog(), StandardCharsets.UTF_8);
        for (String line : joined.split("\n", -1)) {
            if (line.isEmpty()) continue;
            boolean isSystem = false;
            for (String tag : SYSTEM_TAGS) isSystem |= line.startsWith(tag);
            (isSystem ? out.system : out.debug).add(line);
        }
        return out;
    }

    /** Whether one system-log line holds every one of the texts. */
    boolean systemHas(String... texts) {
        for (String line : system) {
            boolean all = true;
            for (String t : texts) all &= line.contains(t);
            if (all) return true;
        }
        return false;
    }

    /** Whether `second` is the debug line right after the first `first`. */
    boolean debugFollows(String first, String second) {
        int at = debug.indexOf(first);
        return at >= 0 && at + 1 < debug.size() && debug.get(at + 1).equals(second);
    }
}
