#!/usr/bin/env python3
"""Round-trip probe: title -> chooser -> map 1 -> game -> map 1 -> chooser -> title, again and
again, through the automation protocol (pebblox --headless --serve).

    bench/round_trips.py PROGRAM [--trips N]

After each trip, back at the title, it compares the picture, frame and armature caches' counts
with those at the title before the first trip (the baseline), and reads the game's resident
memory. Prints one line: trips, growth_kb (resident memory after the last trip minus after trip
10), counts (same when every trip ended at the baseline), the baseline, and the first mismatch.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "client"))
from pebblox_client import Pebblox  # noqa: E402
from visit import find_one  # noqa: E402


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def trip(g):
    """One trip from the title back to it; the scenes it stopped at."""
    stops = []

    def arrive(name, settle):
        g.wait_for(lambda: g.scene() == name, 5, step=0.1, what="scene " + name)
        g.step(settle)
        stops.append(name)

    g.tap_box(find_one(g.tree(), cls="Armature"))  # the balloon
    arrive("SecondScene", 1.5)
    # The icons answer once the chooser's character (z 20) has left.
    g.wait_for(lambda: not [n for n in g.tree()["children"][0]["children"] if n["z"] == 20],
               15, what="the chooser's character leaving")
    g.tap_box(g.find([-1, 2]))  # the middle world
    arrive("MapScene1", 5.0)
    content = find_one(g.tree(), cls="ScrollView", tag=100)["children"][0]
    g.tap(content["box"][0] + 810, content["box"][1] + 632)  # the singer's place
    arrive("ShadowScene", 1.0)
    menu = find_one(g.tree(), cls="Menu", tag=21, shown=False)
    g.tap_box(find_one(menu, cls="MenuItemImage", tag=1, shown=False))  # back to the map
    arrive("MapScene1", 1.0)
    g.tap_box(find_one(find_one(g.tree(), cls="Menu", tag=-1), cls="MenuItemImage", tag=1))
    arrive("SecondScene", 1.0)
    g.tap_box(find_one(find_one(g.tree(), cls="Menu", tag=-1), cls="MenuItemImage", tag=-1))
    arrive("MainScene", 1.0)
    return stops


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--trips", type=int, default=100)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as data, open(os.devnull, "w") as quiet:
        with Pebblox(args.program, "--data-dir", data, "--seed", "7", stderr=quiet) as g:
            g.movie_end()
            g.wait_for(lambda: g.scene() == "MainScene", 3, step=0.1, what="the title")
            g.step(1.0)
            baseline = g.counts()
            mismatch = ""
            at10 = last = 0
            for n in range(1, args.trips + 1):
                stops = trip(g)
                counts = g.counts()
                if counts != baseline and not mismatch:
                    mismatch = "trip %d (%s): %s" % (n, "-".join(stops), counts)
                last = resident_kb(g.proc.pid)
                if n == min(10, args.trips):
                    at10 = last
    print("trips=%d growth_kb=%d rss_kb=%d counts=%s baseline=%d/%d/%d%s" % (
        args.trips, last - at10, last, "differ" if mismatch else "same", baseline["textures"],
        baseline["frames"], baseline["armatures"],
        (" mismatch=" + mismatch.replace(" ", "_")) if mismatch else ""))
    return 1 if mismatch else 0


if __name__ == "__main__":
    sys.exit(main())
