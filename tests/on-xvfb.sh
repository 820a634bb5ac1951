#!/usr/bin/env bash
# Runs a command on an X server of its own and passes on its exit code. Xvfb picks a free display
# number itself (-displayfd), so tests started side by side never race for the same one (as
# `xvfb-run -a` does: two servers on one display number, the loser's clients refused).
# QINGLAN_XVFB_SCREEN sets the screen (default 1280x1024x24).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARG]..." >&2; exit 2; }
dir=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2> /dev/null || true
    wait "$xvfb" 2> /dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# Only local clients: no TCP; the server reports its display number on fd 3 once it is ready.
# -noreset: an X server resets when its last client leaves and refuses connections meanwhile, so a
# short-lived client (xdotool, a screenshot) would make a program starting beside it fail to connect.
Xvfb -displayfd 3 -screen 0 "${QINGLAN_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
  3> "$dir/display" 2> "$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$xvfb" 2> /dev/null; then
    echo "on-xvfb: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(head -n 1 "$dir/display")
[ -n "$display" ] || { echo "on-xvfb: Xvfb gave no display number within 10 s" >&2; exit 1; }

status=0
DISPLAY=":$display" env -u XAUTHORITY "$@" || status=$?
exit "$status"
