#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for FUZZ_SECONDS (30 by
# default), starting from the seeds in fuzz/corpus/. Any crash, sanitizer report, leak or slow
# input fails; the input that did it is kept in build-fuzz/artifacts/. Prints the inputs tried per
# target.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
if [ "${SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh; fi

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQINGLAN_BUILD_FUZZ=ON -DQINGLAN_BUILD_TESTS=OFF -DQINGLAN_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$BUILD_DIR/artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
summary=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  mkdir -p "$work/$target"
  cp "$seeds"* "$work/$target/"
  log="$BUILD_DIR/artifacts/$target.log"
  echo "fuzz: $target for ${FUZZ_SECONDS}s"
  # The fresh corpus folder comes first, so what is found lands there, not in the repository.
  if ! "$BUILD_DIR/fuzz/$target" "$work/$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
       -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
       -artifact_prefix="$BUILD_DIR/artifacts/$target-" > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target FAILED; the input is in $BUILD_DIR/artifacts/" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  summary+=("$target: $runs inputs in ${FUZZ_SECONDS}s")
done
printf 'fuzz: %s\n' "${summary[@]}"
