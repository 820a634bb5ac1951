#!/usr/bin/env bash
# Installs what Qinglan needs, builds it, starts the local plan service when nothing answers at
# the configured plan server, then starts Qinglan. Extra arguments go to qinglan (e.g. --data-dir).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
# Compiler cache entries are shared between clones in different folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

# The plan server Qinglan will ask: settings.ini of the data folder, else the default.
data_dir=${QINGLAN_DATA_DIR:-$BUILD_DIR/Data}
plan_server=http://127.0.0.1:8601
if [ -f "$data_dir/settings.ini" ]; then
  configured=$(sed -n 's/^PlanServer=//p' "$data_dir/settings.ini" | head -n 1)
  [ -n "$configured" ] && plan_server=$configured
fi

server_pid=""
if ! curl -fsS --max-time 2 -o /dev/null "$plan_server/QingLanPC/Welcome.asp"; then
  echo "run.sh: nothing answers at $plan_server; starting the local plan service"
  "$BUILD_DIR/qinglan-planserver" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do
    curl -fsS --max-time 1 -o /dev/null "$plan_server/QingLanPC/Welcome.asp" && break
    sleep 0.2
  done
fi

echo "run.sh: sign in with the demo account: demo / qinglan"
"$BUILD_DIR/qinglan" "$@"
