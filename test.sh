#!/bin/sh
# Installs what is missing, builds everything with warnings as errors and runs
# every test: the unit and end-to-end tests, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every
# fuzz target from that same build. Exits non-zero on any failure. PELMAR_JOBS
# (or CMAKE_BUILD_PARALLEL_LEVEL) sets the parallel build and test jobs.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=${PELMAR_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}}

run_tests() {
    dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

# Both builds compile each folder's files in batches (a unity build): a file of
# ours costs less than the Qt and GoogleTest headers it reads, so reading those
# once per batch halves the build. A name local to a file must therefore be
# unique in its folder; the header check still compiles each header alone.
echo "== build and test"
cmake -S . -B build -G Ninja -DPELMAR_WERROR=ON -DCMAKE_UNITY_BUILD=ON
cmake --build build -j "$jobs"

# One clang build with AddressSanitizer and UndefinedBehaviorSanitizer holds
# both the unit tests and the fuzz targets, so the libraries are built once
# for both; the end-to-end tests are the plain build's. -O1, as the
# sanitizers advise (the signal library -O2, see CMakeLists.txt): unoptimised,
# the signal tests take ten times as long and find nothing more.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPELMAR_WERROR=ON -DPELMAR_SANITIZE=ON -DPELMAR_FUZZ=ON -DPELMAR_BENCH=OFF -DPELMAR_E2E=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
# It is built while the plain tests run, at the lowest priority: the
# end-to-end tests, which run first, mostly wait (a fifth of a processor
# each), and the build takes only what the tests leave of the processors.
# Its output follows the tests'.
nice -n 19 cmake --build build-sanitize -j "$jobs" >build-sanitize/build.log 2>&1 &
sanitize_build=$!
tests_status=0
run_tests build || tests_status=$?

echo "== sanitizers"
build_status=0
wait "$sanitize_build" || build_status=$?
cat build-sanitize/build.log
[ "$tests_status" -eq 0 ] || exit "$tests_status"
[ "$build_status" -eq 0 ] || exit "$build_status"
# A whole transmission paced against the air clock: sanitizer code cannot keep
# the box's loop within a line's time on a busy machine, so the box rightly
# airs lines again. Its timing is the optimised build's test.
realtime="ServeLink.AWholeTransmissionIsRequestedLineByLineRecordedAndEchoed"
(
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-sanitize -E "$realtime"
)

echo "== fuzz (short)"
./fuzz.sh 20 build-sanitize
