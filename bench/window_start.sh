#!/usr/bin/env bash
# Window start-up: milliseconds from process start to the title's first frame on the screen,
# the intro movie skipped at once, SDL's default audio driver. Needs a display (run it under
# xvfb-run). Prints one figure per run.
#
#   bench/window_start.sh PROGRAM [RUNS]
set -u
program="$1"
runs="${2:-7}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for _ in $(seq "$runs"); do
    rm -rf "$work/data"
    t0=$(date +%s%N)
    # PEBBLOX_START_REPORT: the window skips the movie, names the time of the title's first
    # frame and quits.
    at="$(PEBBLOX_START_REPORT=1 timeout 30 "$program" --data-dir "$work/data" 2>&1 |
        sed -n 's/.*first title frame at \([0-9]*\) ns.*/\1/p')"
    if [ -n "$at" ]; then echo $(( (at - t0) / 1000000 )); else echo 99999; fi
done
