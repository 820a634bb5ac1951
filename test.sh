#!/usr/bin/env bash
# Installs what Qinglan needs, builds it and runs every test: window tests on Xvfb (each on its own
# X server, through tests/on-xvfb.sh), the rest offscreen; offscreen throughout where Xvfb is missing.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
# Compiler cache entries are shared between clones in different folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGLAN_LEAN_TESTS=ON
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
