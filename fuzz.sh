#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time.
#   ./fuzz.sh [SECONDS]     seconds per target, 60 unless given
# Crashes are left in build-fuzz/findings/<target>/; each one found becomes a
# regression test of the unit it crashed.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh
seconds=${1:-60}
jobs=${PELMAR_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPELMAR_FUZZ=ON -DPELMAR_WERROR=ON -DPELMAR_TESTS=OFF -DPELMAR_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$jobs" --target pelmar_fuzzers

status=0
for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=build-fuzz/corpus/$name
    findings=build-fuzz/findings/$name
    mkdir -p "$corpus" "$findings"
    seeds=fuzz/seeds/$name
    echo "fuzz: $name for ${seconds}s"
    if ! QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0 "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
            >"build-fuzz/$name.log" 2>&1; then
        echo "fuzz: $name found a problem; see build-fuzz/$name.log and $findings/" >&2
        tail -30 "build-fuzz/$name.log" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units' "build-fuzz/$name.log" | sed "s/^/fuzz: $name /" || true
    fi
done
exit $status
