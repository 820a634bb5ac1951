#!/usr/bin/env bash
# Builds qinglan_<version>_amd64.deb in one command. By default a Release build in build-release/;
# BUILD_DIR and BUILD_TYPE choose another (CI packages its RelWithDebInfo build; CPack strips it).
# Prints the path of the package on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-release}
BUILD_TYPE=${BUILD_TYPE:-Release}
if [ "${SKIP_DEPS:-0}" != 1 ]; then bash scripts/install-deps.sh >&2; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >&2
# Only what the package holds: the four programs, data.db, the manual pages and the changelog.
cmake --build "$BUILD_DIR" --parallel "$(nproc)" \
  --target qinglan qinglan-tool qinglan-planserver qinglan-update fivestar_db package-docs >&2
(cd "$BUILD_DIR" && cpack -G DEB -C "$BUILD_TYPE" >&2)
ls -t "$BUILD_DIR"/qinglan_*_amd64.deb | head -n 1
