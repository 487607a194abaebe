#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs them for a bounded time, as many at
# once as there are build jobs.
#   ./fuzz.sh [SECONDS [BUILD_DIR]]   seconds per target, 60 unless given;
#                                     BUILD_DIR an existing build with the
#                                     fuzzers on (test.sh passes its own)
# Crashes are left in BUILD_DIR/findings/<target>/; each one found becomes a
# regression test of the unit it crashed.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh
seconds=${1:-60}
dir=${2:-build-fuzz}
jobs=${PELMAR_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}}

if [ $# -lt 2 ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DPELMAR_FUZZ=ON -DPELMAR_WERROR=ON -DPELMAR_TESTS=OFF -DPELMAR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" -j "$jobs" --target pelmar_fuzzers

# fuzz_one TARGET: runs one fuzzer; leaves NAME.failed beside its log if it
# found a problem.
fuzz_one() {
    name=$(basename "$1")
    corpus=$dir/corpus/$name
    findings=$dir/findings/$name
    seeds=fuzz/seeds/$name
    mkdir -p "$corpus" "$findings"
    rm -f "$dir/$name.failed"
    if ! QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0 "$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
            >"$dir/$name.log" 2>&1; then
        touch "$dir/$name.failed"
    fi
}

running=0
for target in "$dir"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    echo "fuzz: $(basename "$target") for ${seconds}s"
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

status=0
for target in "$dir"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    if [ -e "$dir/$name.failed" ]; then
        echo "fuzz: $name found a problem; see $dir/$name.log and $dir/findings/$name/" >&2
        tail -30 "$dir/$name.log" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units' "$dir/$name.log" | sed "s/^/fuzz: $name /" || true
    fi
done
exit $status
