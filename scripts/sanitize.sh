#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs the
# whole test suite there. Any sanitizer report fails, also one from a program a test starts
# (qinglan, qinglan-tool …): AddressSanitizer and LeakSanitizer write theirs to files in
# build-asan/sanitizer-reports/, which must stay empty; UndefinedBehaviorSanitizer (GCC's runtime
# beside ASan) ignores its log_path and prints to the program's error output, so the tests' output
# and the logs the walk-through keeps are searched for its reports too.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-asan}
if [ "${SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DQINGLAN_SANITIZE=ON -DQINGLAN_BUILD_BENCH=OFF -DQINGLAN_LEAN_TESTS=ON
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

reports="$PWD/$BUILD_DIR/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" || status=$?
# What the tests printed (children inherit their error output) and the walk-through's program log.
printed=$(grep -l -E "runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer" \
  "$BUILD_DIR"/Testing/Temporary/LastTest*.log "$BUILD_DIR"/e2e/*.log 2> /dev/null || true)
if [ -n "$printed" ]; then
  for log in $printed; do
    echo "==== $log"
    grep -n -A 20 -E "runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer" "$log" | head -n 80
  done
  echo "sanitize: sanitizer reports in the output above" >&2
  exit 1
fi
if compgen -G "$reports/*" > /dev/null; then
  for report in "$reports"/*; do
    echo "==== $report"
    head -n 80 "$report"
  done
  echo "sanitize: sanitizer reports above" >&2
  exit 1
fi
exit "$status"
