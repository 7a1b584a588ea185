#!/usr/bin/env bash
# Runs every benchmark and probe of the performance aims and prints one table: figure, aim,
# measured, pass. Exit status 0 when every measured aim holds.
#
#   bench/run.sh [BUILD_DIR]         (default: build; the benchmarks must be built there)
#   PEBBLOX_BENCH_PACK=1 bench/run.sh   also times the asset pack (about a minute)
#
# Frame times are taken headless (EGL surfaceless, Mesa's llvmpipe), so the figures judge the
# engine's own CPU time; see each row's note.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)" || { echo "run.sh: no build directory" >&2; exit 2; }
bin="$build/bin"
for p in pebblox visit_probe render_bench av_bench; do
    [ -x "$bin/$p" ] || { echo "run.sh: $bin/$p is missing: build the project first" >&2; exit 2; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export PEBBLOX_BUILD_DIR="$build"
rows="$out/rows"
: >"$rows"

# row FIGURE AIM MEASURED PASS(yes/no/n.a.)
row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >>"$rows"; }
# field NAME LINE: the value of NAME=... in a probe's line of figures
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
le() { python3 -c "import sys; print('yes' if float(sys.argv[1]) <= float(sys.argv[2]) else 'no')" "$1" "$2"; }
ge() { python3 -c "import sys; print('yes' if float(sys.argv[1]) >= float(sys.argv[2]) else 'no')" "$1" "$2"; }
median() { sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

echo "run.sh: $(nproc) cores; build $build" >&2

# --- the visit, headless and drawn ----------------------------------------------------------
echo "run.sh: the visit headless (3 runs)" >&2
speeds=""
for _ in 1 2 3; do
    line="$("$bin/visit_probe" 2>/dev/null | tail -1)"
    speeds+="$(field speed "$line")"$'\n'
done
speed="$(grep . <<<"$speeds" | median)"
row "headless visit, times real time (null renderer, after launch)" ">= 1000" "${speed:-?}" "$([ -n "$speed" ] && ge "$speed" 1000 || echo no)"

echo "run.sh: the visit drawn by the GLES renderer" >&2
line="$(/usr/bin/time -f 'peak_kb=%M' -o "$out/time" "$bin/visit_probe" --gl 2>/dev/null | tail -1)"
worst="$(field worst_cpu_ms "$line")"
row "visit drawn: worst game-loop frame, ms of its CPU" "<= 33" "${worst:-?}" "$([ -n "$worst" ] && le "$worst" 33 || echo no)"
# Memory as far as town map 1: the demo up to the map standing.
sed -n '1,/^wait 4.5/p' "$here/../hosts/desktop/demo.script" >"$out/map1.script"
/usr/bin/time -f 'peak_kb=%M' -o "$out/time" "$bin/visit_probe" --gl --script "$out/map1.script" >/dev/null 2>&1
peak="$(sed -n 's/peak_kb=//p' "$out/time")"
peakMb=$(( ${peak:-0} / 1024 ))
row "drawn as far as town map 1: peak resident memory, MB" "<= 200" "$peakMb" "$(le "$peakMb" 200)"

# --- start-up, headless ---------------------------------------------------------------------
printf 'movie-end\nwait 0.02\nexpect-scene MainScene\n' >"$out/start.script"
echo "run.sh: headless start-up (5 runs)" >&2
starts=""
for _ in 1 2 3 4 5; do
    rm -rf "$out/data"
    t0=$(date +%s%N)
    "$bin/pebblox" --headless --script "$out/start.script" --data-dir "$out/data" >/dev/null 2>&1 || { starts+="99999"$'\n'; continue; }
    t1=$(date +%s%N)
    starts+="$(( (t1 - t0) / 1000000 ))"$'\n'
done
start="$(grep . <<<"$starts" | median)"
row "headless start to the title's first frame, ms" "<= 150" "$start" "$(le "$start" 150)"
if command -v xvfb-run >/dev/null; then
    echo "run.sh: window start-up under a virtual X server (7 runs)" >&2
    start="$(xvfb-run -a -s "-screen 0 1600x1200x24" "$here/window_start.sh" "$bin/pebblox" 7 | median)"
    row "window start to the title's first frame, ms (Xvfb, default audio driver)" "<= 300" "$start" "$(le "$start" 300)"
else
    row "window start to the title's first frame, ms (needs xvfb-run)" "<= 300" "not run" "n.a."
fi

# --- round trips through the automation protocol ---------------------------------------------
echo "run.sh: 100 round trips through the protocol" >&2
line="$(python3 "$here/round_trips.py" "$bin/pebblox" --trips 100 2>/dev/null | tail -1)"
growth="$(field growth_kb "$line")"
counts="$(field counts "$line")"
row "100 round trips: resident memory growth, trip 10 to 100, KB" "<= 1024" "${growth:-?}" "$([ -n "$growth" ] && le "$growth" 1024 || echo no)"
row "100 round trips: texture/frame/armature counts at baseline after each" "same" "${counts:-?} ($(field baseline "$line"))" "$([ "$counts" = same ] && echo yes || echo no)"

# --- drawing ---------------------------------------------------------------------------------
echo "run.sh: render_bench" >&2
"$bin/render_bench" --benchmark_format=json --benchmark_filter='DrawPass|Paired|SamePicture' \
    >"$out/render.json" 2>/dev/null
python3 - "$out/render.json" >>"$rows" <<'EOF'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def row(figure, aim, value, ok):
    print(f"{figure}\t{aim}\t{value}\t{'yes' if ok else 'no'}")
same = runs.get("SamePicture/iterations:1")
row("engine and bare loop draw the same picture", "same", "same" if same and not same.get("error_occurred") else "differ", bool(same and not same.get("error_occurred")))
d = runs.get("DrawPass/10000/manual_time")
if d:
    row("drawing pass, 10000 moving sprites, ms of CPU", "<= 0.3", f"{d['engine_ms']:.3f}", d["engine_ms"] <= 0.3)
    print(f"drawing pass: median frame; moving the nodes; the driver's frame set-up, not counted, ms (reference)\t-\t{d['engine_median_ms']:.3f}; {d['move_ms']:.3f}; {d['setup_ms']:.3f}\tref")
    row("drawing pass against the bare vertex loop, ratio", "<= 3", f"{d['ratio']:.2f}", d["ratio"] <= 3)
    # For reference: the same floor with each sprite's sine and cosine worked out once.
    once = d.get("bare_turns_once_ms")
    if once:
        print(f"drawing pass against a bare loop that turns each sprite once, ratio (reference)\t-\t{d['engine_ms'] / once:.1f}\tref")
for n in (500, 2000, 10000):
    p = runs.get(f"Paired/atlas/{n}/manual_time")
    if p:
        row(f"frame time against bare GLES2, {n} quads, ratio", "<= 1.05", f"{p['ratio']:.3f}", p["ratio"] <= 1.05)
        row(f"draw calls, {n} quads (texture changes {int(p['texture_changes'])})", "<= changes + 2", str(int(p["draw_calls"])), p["draw_calls"] <= p["texture_changes"] + 2)
p = runs.get("Paired/twentyTextures/500/manual_time")
if p:
    row(f"draw calls, 500 quads of 20 textures (texture changes {int(p['texture_changes'])})", "<= changes + 2", str(int(p["draw_calls"])), p["draw_calls"] <= p["texture_changes"] + 2)
EOF

echo "run.sh: tiles and culling" >&2
if "$build/tests/render_tests" --gtest_filter='LargeAndOffscreen*' >"$out/tiles.log" 2>&1; then ok=yes; else ok=no; fi
row "pictures over 2048 drawn in tiles, same as whole (test)" "pass" "$(grep -q 'LargePicturesDrawInTiles' "$out/tiles.log" && echo $ok || echo missing)" "$ok"
row "quads wholly outside the view not sent (test)" "pass" "$ok" "$ok"

# --- video ---------------------------------------------------------------------------------
echo "run.sh: av_bench (one core)" >&2
taskset -c 0 "$bin/av_bench" --benchmark_format=json --benchmark_filter=BM_VideoTick \
    >"$out/av.json" 2>/dev/null
python3 - "$out/av.json" >>"$rows" <<'EOF'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b["name"].startswith("BM_VideoTick")]
if runs:
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[runs[0]["time_unit"]]
    tick = runs[0]["cpu_time"] * unit
    speed = (1 / 60) / tick
    print(f"video decoded on one core, times real time (640x480, 30/s)\t>= 4\t{speed:.1f}\t{'yes' if speed >= 4 else 'no'}")
EOF

# --- the asset pack (slow, on request) --------------------------------------------------------
if [ "${PEBBLOX_BENCH_PACK:-0}" = 1 ] && [ -x "$bin/pebblox-assets" ]; then
    echo "run.sh: the asset pack from nothing on 2 cores, then checked again" >&2
    t0=$(date +%s%N)
    taskset -c 0,1 "$bin/pebblox-assets" generate "$out/pack/assets" --host "$out/pack/host" --no-sheet --quiet >/dev/null 2>&1
    t1=$(date +%s%N)
    taskset -c 0,1 "$bin/pebblox-assets" generate "$out/pack/assets" --host "$out/pack/host" --no-sheet --quiet >/dev/null 2>&1
    t2=$(date +%s%N)
    full=$(( (t1 - t0) / 1000000 )); again=$(( (t2 - t1) / 1000000 ))
    row "asset pack from nothing on 2 cores, s" "<= 30" "$(awk "BEGIN{print $full/1000}")" "$(le "$full" 30000)"
    row "asset pack up to date, checked, s" "<= 1" "$(awk "BEGIN{print $again/1000}")" "$(le "$again" 1000)"
else
    row "asset pack from nothing / up to date (PEBBLOX_BENCH_PACK=1)" "<= 30 / <= 1 s" "not run" "n.a."
fi

# --- the table --------------------------------------------------------------------------------
python3 - "$rows" <<'EOF'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
head = ["figure", "aim", "measured", "pass"]
w = [max(len(r[i]) for r in rows + [head]) for i in range(4)]
line = lambda r: "  ".join(c.ljust(w[i]) for i, c in enumerate(r))
print(line(head))
print("  ".join("-" * x for x in w))
for r in rows:
    print(line(r))
failed = sum(1 for r in rows if r[3] == "no")
print(f"\n{sum(1 for r in rows if r[3] == 'yes')} aims held, {failed} missed, "
      f"{sum(1 for r in rows if r[3] == 'n.a.')} not measured")
sys.exit(1 if failed else 0)
EOF
