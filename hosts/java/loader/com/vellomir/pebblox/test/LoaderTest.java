package com.vellomir.pebblox.test;

import java.io.File;
import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * Loads the host classes through a class loader of their own, as an Android app's classes are,
 * so a thread attached from native code cannot find them by itself; then has the game call the
 * host from such a thread. Arguments: the host jar, the asset pack, a data directory.
 */
public final class LoaderTest {
    private LoaderTest() {}

    public static void main(String[] args) throws Exception {
        if (args.length < 3) {
            System.err.println("FAIL: usage: LoaderTest <host jar> <asset pack dir> <data dir>");
            System.exit(1);
        }
        URL jar = new File(args[0]).toURI().toURL();
        // The platform loader as parent: the host classes are visible through this loader only.
        try (URLClassLoader loader =
                new URLClassLoader(new URL[] {jar}, ClassLoader.getPlatformClassLoader())) {
            Class<?> check = Class.forName("com.vellomir.pebblox.test.NativeThreadCheck", true,
                    loader);
            try {
                check.getMethod("run", String.class, String.class).invoke(null, args[1], args[2]);
            } catch (InvocationTargetException e) {
                System.err.println("FAIL: " + e.getCause());
                System.exit(1);
            }
        }
        System.out.println("PASS");
    }
}
