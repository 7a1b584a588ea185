#!/bin/sh
# Runs the Java bridge's threads test (ThreadsTest): JAVA JAR LIBRARY ASSETS DATA [FRAMES].
# With PEBBLOX_TSAN_RUNTIME set (the tsan preset's ctest sets it), java runs with that
# ThreadSanitizer runtime preloaded: the JVM is not instrumented, libpebblox.so is.
# Exits 77 (skipped) with the reason when java, the host jar, libpebblox.so, the pack or the
# runtime is not there, as in a tsan build made for the C++ threads test only.
java=$1 jar=$2 lib=$3 assets=$4 data=$5 frames=${6:-400}
skip() {
    echo "SKIPPED: $1" >&2
    exit 77
}
[ -n "$java" ] && [ -x "$java" ] || skip "no java found; install a JDK (openjdk-17-jdk-headless)"
[ -f "$jar" ] || skip "no $jar: build the pebblox_java_host target"
[ -f "$lib" ] || skip "no $lib: build the pebblox target"
[ -d "$assets/res" ] || skip "no asset pack at $assets: build the pebblox_assets_pack target"
rm -rf "$data"
if [ -n "$PEBBLOX_TSAN_RUNTIME" ]; then
    [ -f "$PEBBLOX_TSAN_RUNTIME" ] || skip "no ThreadSanitizer runtime at $PEBBLOX_TSAN_RUNTIME"
    echo "under ThreadSanitizer: $PEBBLOX_TSAN_RUNTIME, TSAN_OPTIONS=$TSAN_OPTIONS"
    LD_PRELOAD="$PEBBLOX_TSAN_RUNTIME" exec "$java" -Xcheck:jni -Dpebblox.library="$lib" \
        -cp "$jar" com.vellomir.pebblox.test.ThreadsTest "$assets" "$data" "$frames"
fi
echo "not under ThreadSanitizer (the tsan preset's ctest preloads its runtime)"
exec "$java" -Xcheck:jni -Dpebblox.library="$lib" -cp "$jar" \
    com.vellomir.pebblox.test.ThreadsTest "$assets" "$data" "$frames"
