#!/bin/sh
# Runs one libFuzzer target for a given time:  tools/fuzz/run.sh TARGET SECONDS [JOBS]
#   TARGET: plist atlas particles png armature script protocol store card_list (or "list")
# Builds the targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/
# (PEBBLOX_FUZZ_BUILD overrides), seeds the corpus from the generated pack, keeps the grown
# corpus in build-fuzz/corpus/TARGET and crashers in build-fuzz/crashers/TARGET. A crasher
# worth keeping goes to tests/reliability/fuzz_cases/TARGET/, which the ordinary test suite
# replays (fuzz_regression_test). The last line printed is libFuzzer's execution count.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=${PEBBLOX_FUZZ_BUILD:-$src/build-fuzz}
targets="plist atlas particles png armature script protocol store card_list"
if [ "$#" -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [JOBS]   (TARGET: $targets)" >&2
    exit 2
fi
target=$1 seconds=$2 jobs=${3:-1}
case " $targets " in *" $target "*) ;; *) echo "unknown target '$target' ($targets)" >&2; exit 2 ;; esac

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "installing clang and its runtime (libFuzzer)" >&2
    sudo apt-get install -y clang libclang-rt-14-dev >&2 || apt-get install -y clang >&2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPEBBLOX_FUZZ=ON -DPEBBLOX_SANITIZE=ON -DPEBBLOX_BENCH=OFF >&2
fi
nice cmake --build "$build" -j4 --target "fuzz_$target" pebblox-assets >&2

# The pack for the seeds and for the protocol's game. The generator's font libraries keep
# allocations the leak checker reports, so it runs with leak checking off.
pack=$build/assets
if [ ! -d "$pack/res" ]; then
    ASAN_OPTIONS=detect_leaks=0 nice "$build/bin/pebblox-assets" generate "$pack" >&2
fi
corpus=$build/corpus/$target
crashers=$build/crashers/$target
mkdir -p "$corpus" "$crashers"
seed() { for f in "$@"; do cp "$f" "$corpus/seed-$(basename "$f")"; done; }
if [ -z "$(ls -A "$corpus")" ]; then
    case $target in
        plist|card_list) seed $(find "$pack" -name '*.plist') ;;
        atlas) seed $(grep -rl '<key>frames</key>' --include='*.plist' "$pack") ;;
        particles) seed $(grep -rl 'maxParticles' --include='*.plist' "$pack") ;;
        png) seed $(find "$pack" -name '*.png' -size -16k | head -100) ;;
        armature) seed $(find "$pack" -name '*.ExportJson') ;;
        script) seed "$src/hosts/desktop/demo.script" ;;
        protocol)
            n=0
            for r in '{"cmd":"scene"}' '{"cmd":"tree"}' '{"cmd":"find","name":"MainScene"}' \
                     '{"cmd":"tap","x":960,"y":640}' '{"cmd":"press","x":10,"y":20}' \
                     '{"cmd":"key","key":"back"}' '{"cmd":"store"}' '{"cmd":"events","since":0}' \
                     '{"cmd":"tap-node","tag":[1,5]}' '{"cmd":"find-frame","frame":"a.png"}' \
                     '{"cmd":"host-missing","method":"share"}' '{"cmd":"background"}'; do
                n=$((n + 1)); printf '%s' "$r" > "$corpus/seed-$n"
            done ;;
        store)
            python3 - "$corpus/seed-store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
db.executemany("INSERT INTO kv VALUES (?, ?)", [("card_1", "true"), ("isShare", "true"), ("game_2", "1")])
db.commit(); db.close()
PY
            ;;
    esac
fi
cd "$crashers"
log=$build/fuzz-$target.log
set +e
PEBBLOX_FUZZ_ASSETS=$pack nice "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 $( [ "$jobs" -gt 1 ] && echo "-jobs=$jobs -workers=$jobs" ) \
    -artifact_prefix="$crashers/" "$corpus" > "$log" 2>&1
status=$?
set -e
tail -n 3 "$log" >&2
# With several jobs each worker's log holds its own count (the main log repeats them).
if [ "$jobs" -gt 1 ]; then counted=$(ls "$crashers"/fuzz-*.log); else counted=$log; fi
# One count per log (a run that crashes at its end prints its figures twice).
for f in $counted; do grep -m 1 'stat::number_of_executed_units' "$f"; done |
    awk -v t="$target" '{s += $2} END {print t ": " s " executions"}'
exit $status
