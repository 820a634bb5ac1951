#!/usr/bin/env bash
# Tries the Qinglan Debian package the way a new user meets it: a minimal Debian 12 root
# (debootstrap --variant=minbase), `apt-get install ./qinglan_*.deb` there with everything else
# coming from Debian's archive, then a fresh non-root user runs the programs from PATH and starts
# the program from its menu entry on Xvfb; a screenshot of the first window is kept.
#
# usage: try-clean-install.sh PACKAGE.deb [ROOT] [SCREENSHOT.png]
#   ROOT        the chroot folder (default build-cleanroot/ in the source tree); reused when it holds a finished root,
#               debootstrapped otherwise
#   SCREENSHOT  where the screenshot goes (default: clean-root-start.png next to the package)
# environment:
#   MIRROR           Debian mirror (default: the host's apt sources, else http://deb.debian.org/debian)
#   SECURITY_MIRROR  security mirror (default: the host's, else http://deb.debian.org/debian-security)
#   SUITE            default bookworm
#   NO_RECOMMENDS=1  install the package with --no-install-recommends (a system without Recommends)
#   WAIT_SECONDS     how long the program gets before the screenshot (default 8)
#   KEEP_LOGS=1      keep the log folder even when every check passed
# Needs root (debootstrap, chroot, mount). Exits non-zero when a check failed.
set -euo pipefail

usage() { echo "usage: $0 PACKAGE.deb [ROOT] [SCREENSHOT.png]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 3 ] || usage
[ "$(id -u)" -eq 0 ] || { echo "$0: must run as root (debootstrap, chroot, mount)" >&2; exit 2; }

DEB=$(realpath -e "$1")
ROOT=$(realpath -m "${2:-$(dirname "$(realpath "$0")")/../build-cleanroot}")
SHOT=$(realpath -m "${3:-$(dirname "$DEB")/clean-root-start.png}")
SUITE=${SUITE:-bookworm}
WAIT_SECONDS=${WAIT_SECONDS:-8}
DEB_NAME=$(basename "$DEB")
PKG=$(dpkg-deb -f "$DEB" Package)
PKG_VERSION=$(dpkg-deb -f "$DEB" Version)
TESTER=tester
STATE=/var/lib/try-clean-install          # inside the root
TOOLS=(desktop-file-utils libglib2.0-bin xvfb xauth x11-utils imagemagick fontconfig librsvg2-bin man-db)

case "$ROOT" in
  /|/bin|/boot|/dev|/etc|/home|/lib|/lib64|/opt|/proc|/root|/run|/sbin|/sys|/tmp|/usr|/var|/work)
    echo "$0: refusing to use $ROOT as the root folder" >&2; exit 2 ;;
esac

# The host's Debian mirror, so that the root gets its packages from the same place.
host_uri() { # $1: path suffix to match (debian or debian-security)
  { grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{for (i = 2; i <= NF; i++) print $i}'
    grep -hsE '^deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
      sed -E 's/\[[^]]*\]//' | awk '{print $2}'
  } | grep -E "/$1/?\$" | head -n 1 | sed 's:/$::' || true
}
MIRROR=${MIRROR:-$(host_uri debian)}
MIRROR=${MIRROR:-http://deb.debian.org/debian}
SECURITY_MIRROR=${SECURITY_MIRROR:-$(host_uri debian-security)}
SECURITY_MIRROR=${SECURITY_MIRROR:-http://deb.debian.org/debian-security}

LOGS=$(mktemp -d /tmp/try-clean-install.XXXXXX)
FAILURES=0
FAILED_CHECKS=()
T0=$SECONDS

say()  { printf '== %s\n' "$*"; }
ok()   { printf '[ ok ] %s\n' "$*"; }
bad()  { printf '[FAIL] %s\n' "$*"; FAILURES=$((FAILURES + 1)); FAILED_CHECKS+=("$*"); }
note() { printf '[note] %s\n' "$*"; }
# check NAME COMMAND...: runs the command, prints ok or FAIL with the command's output kept in a log.
check() {
  local name=$1; shift
  local log; log="$LOGS/check-$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '_' | cut -c1-60).log"
  if "$@" > "$log" 2>&1; then ok "$name"; else bad "$name (see $log)"; sed 's/^/       /' "$log" | tail -n 15; fi
}

# Commands in the root: as root with a clean environment, or as the test user through a login shell.
in_root() {
  chroot "$ROOT" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive "$@"
}
# A desktop session's user: a login shell (PATH from /etc/login.defs), a UTF-8 locale, the display.
as_user() {
  chroot "$ROOT" /usr/sbin/runuser -l "$TESTER" -c "export LANG=C.UTF-8 ${DISPLAY_NUM:+DISPLAY=:$DISPLAY_NUM}; $1"
}

# Every process whose root is the chroot was started here; stop those, then every mount below it.
stop_root_processes() {
  local signal pid pids
  for signal in TERM KILL; do
    pids=()
    for pid in /proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$ROOT" ] && pids+=("${pid#/proc/}")
    done
    [ ${#pids[@]} -eq 0 ] && return 0
    kill "-$signal" "${pids[@]}" 2>/dev/null || true
    sleep 1
  done
}
unmount_below() { # $1: folder
  local target
  { awk '{print $2}' /proc/mounts | grep -E "^$1(/|\$)" || true; } | sort -r | while read -r target; do
    umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || echo "could not unmount $target" >&2
  done
}
cleanup() {
  local rc=$?
  set +e
  [ -d "$ROOT" ] && stop_root_processes
  unmount_below "$ROOT"
  unmount_below "$ROOT.partial"
  if [ "$rc" -ne 0 ] || [ "$FAILURES" -ne 0 ] || [ "${KEEP_LOGS:-0}" = 1 ]; then
    echo "logs: $LOGS"
  else
    rm -rf "$LOGS"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_root() {
  mount -t proc proc "$ROOT/proc"
  mount -t sysfs -o ro sysfs "$ROOT/sys" 2>/dev/null || mount --bind -o ro /sys "$ROOT/sys"
  # A /dev of its own: a tmpfs with the usual nodes bound from the host, its own pseudo-terminals.
  mount -t tmpfs -o mode=755,size=1m tmpfs "$ROOT/dev"
  local node
  for node in null zero full random urandom tty; do
    touch "$ROOT/dev/$node"
    mount --bind "/dev/$node" "$ROOT/dev/$node"
  done
  mkdir -p "$ROOT/dev/pts" "$ROOT/dev/shm"
  if mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$ROOT/dev/pts" 2>/dev/null; then
    ln -s pts/ptmx "$ROOT/dev/ptmx"
  else
    mount --bind /dev/pts "$ROOT/dev/pts"
    touch "$ROOT/dev/ptmx"; mount --bind /dev/ptmx "$ROOT/dev/ptmx"
  fi
  mount -t tmpfs -o mode=1777,size=64m tmpfs "$ROOT/dev/shm"
  ln -s /proc/self/fd "$ROOT/dev/fd"
  ln -s /proc/self/fd/0 "$ROOT/dev/stdin"
  ln -s /proc/self/fd/1 "$ROOT/dev/stdout"
  ln -s /proc/self/fd/2 "$ROOT/dev/stderr"
}

say "package $DEB_NAME ($PKG $PKG_VERSION), root $ROOT, mirror $MIRROR, logs $LOGS"

# ---------------------------------------------------------------- 1. the clean root
t=$SECONDS
if [ -f "$ROOT$STATE/status.base" ]; then
  say "reusing the root in $ROOT"
  unmount_below "$ROOT"   # left over from an interrupted run
  REUSED=1
elif [ -e "$ROOT" ] && [ -n "$(ls -A "$ROOT" 2>/dev/null)" ]; then
  echo "$0: $ROOT exists but is not a root made by this script; remove it or choose another folder" >&2
  exit 2
else
  REUSED=0
  command -v debootstrap > /dev/null || { say "installing debootstrap on the host"; apt-get install -y debootstrap > "$LOGS/host-apt.log" 2>&1; }
  say "debootstrap --variant=minbase $SUITE $ROOT $MIRROR"
  unmount_below "$ROOT.partial"; rm -rf "$ROOT.partial"
  if debootstrap --variant=minbase "$SUITE" "$ROOT.partial" "$MIRROR" > "$LOGS/debootstrap.log" 2>&1; then
    rmdir "$ROOT" 2>/dev/null || true
    mv "$ROOT.partial" "$ROOT"
    cat > "$ROOT/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb $SECURITY_MIRROR $SUITE-security main
EOF
    # No services start in a chroot.
    printf '#!/bin/sh\nexit 101\n' > "$ROOT/usr/sbin/policy-rc.d"; chmod 755 "$ROOT/usr/sbin/policy-rc.d"
    mkdir -p "$ROOT$STATE"
    # What a freshly installed system holds, to tell later what the package pulled in.
    cp "$ROOT/var/lib/dpkg/status" "$ROOT$STATE/status.base"
    ok "debootstrap ($(in_root dpkg-query -W -f '.\n' | wc -l) packages, $(du -sh "$ROOT" | cut -f1))"
  else
    bad "debootstrap (see $LOGS/debootstrap.log)"; tail -n 20 "$LOGS/debootstrap.log"; exit 1
  fi
fi
T_ROOT=$((SECONDS - t))
cp /etc/resolv.conf "$ROOT/etc/resolv.conf" 2>/dev/null || true
mount_root

# ---------------------------------------------------------------- 2. apt install ./the.deb
t=$SECONDS
# A fresh user every run: the package lands in their home as if downloaded there.
if in_root id "$TESTER" > /dev/null 2>&1; then in_root userdel -r "$TESTER" > /dev/null 2>&1 || true; fi
in_root useradd -m -s /bin/bash "$TESTER"
install -o "$(stat -c %u "$ROOT/home/$TESTER")" -g "$(stat -c %g "$ROOT/home/$TESTER")" -m 644 "$DEB" "$ROOT/home/$TESTER/$DEB_NAME"
if in_root dpkg-query -W -f '${Status}' "$PKG" 2>/dev/null | grep -q 'ok installed'; then
  say "removing the $PKG installed by an earlier run"
  in_root apt-get purge -y "$PKG" > "$LOGS/purge.log" 2>&1
  in_root apt-get autoremove --purge -y >> "$LOGS/purge.log" 2>&1
fi
check "apt-get update" in_root apt-get update
in_root dpkg-query -W -f '${Package}\n' | sort > "$LOGS/before.txt"
APT_OPTS=(-y)
[ "${NO_RECOMMENDS:-0}" = 1 ] && APT_OPTS+=(--no-install-recommends)
say "apt-get install ${APT_OPTS[*]} ./$DEB_NAME"
if in_root sh -c "cd /home/$TESTER && apt-get install ${APT_OPTS[*]} ./$DEB_NAME" > "$LOGS/install.log" 2>&1; then
  ok "apt-get install ./$DEB_NAME"
else
  bad "apt-get install ./$DEB_NAME (see $LOGS/install.log)"; tail -n 30 "$LOGS/install.log"; exit 1
fi
T_INSTALL=$((SECONDS - t))
in_root dpkg-query -W -f '${Package}\n' | sort > "$LOGS/after.txt"
comm -13 "$LOGS/before.txt" "$LOGS/after.txt" > "$LOGS/pulled-in.txt"
grep -E '^([0-9]+ upgraded|After this operation|Need to get)' "$LOGS/install.log" | sed 's/^/       /' || true
note "this run installed $(wc -l < "$LOGS/pulled-in.txt") packages ($LOGS/pulled-in.txt)"
# The same install simulated on the freshly debootstrapped system, whatever this root holds now.
in_root sh -c "cd /home/$TESTER && apt-get -s ${APT_OPTS[*]} -o Dir::State::status=$STATE/status.base install ./$DEB_NAME" \
  > "$LOGS/fresh-simulation.log" 2>&1 || true
awk '/^Inst /{print $2}' "$LOGS/fresh-simulation.log" | sort > "$LOGS/fresh-packages.txt"
in_root dpkg-query -W -f '${Package} ${Installed-Size}\n' $(cat "$LOGS/fresh-packages.txt") 2>/dev/null |
  awk '{s += $2} END {printf "%.1f MiB\n", s / 1024}' > "$LOGS/fresh-size.txt" || true
note "on a fresh $SUITE minbase root: $(wc -l < "$LOGS/fresh-packages.txt") packages including $PKG ($(grep -c '^Inst [^ ]* \[' "$LOGS/fresh-simulation.log" || true) of them upgrades of base packages), $(cat "$LOGS/fresh-size.txt") installed ($LOGS/fresh-packages.txt)"
note "$PKG itself: Installed-Size $(in_root dpkg-query -W -f '${Installed-Size}' "$PKG") KiB"
if grep -E '^(W:|E:|N:)|[Ww]arning|dpkg: ' "$LOGS/install.log" > "$LOGS/install-warnings.txt"; then
  note "apt/dpkg messages during the install:"; sed 's/^/       /' "$LOGS/install-warnings.txt"
else
  ok "no warning during the install"
fi
status=$(in_root dpkg-query -W -f '${Status} ${Version}' "$PKG" 2>&1 || true)
check "dpkg: $PKG is installed ($status)" test "$status" = "install ok installed $PKG_VERSION"
check "apt-get check: no broken dependencies" in_root apt-get check
# Every package but the local .deb must come from the archive.
in_root apt list --installed 2>/dev/null | grep -E '\[.*local.*\]' | cut -d/ -f1 > "$LOGS/local-packages.txt" || true
check "every dependency comes from Debian's archive (local only: $(paste -sd' ' "$LOGS/local-packages.txt"))" \
  test "$(cat "$LOGS/local-packages.txt")" = "$PKG"
if [ -n "$(dpkg-deb -f "$DEB" Recommends)" ]; then
  for rec in $(dpkg-deb -f "$DEB" Recommends | tr ',|' '  ' | sed -E 's/\([^)]*\)//g'); do
    if in_root dpkg-query -W -f '${Status}' "$rec" 2>/dev/null | grep -q 'ok installed'; then
      note "recommended $rec is installed"
    else
      note "recommended $rec is not installed"
    fi
  done
fi

# ---------------------------------------------------------------- 3. a fresh user
t=$SECONDS
say "installing the test tools (${TOOLS[*]})"
check "apt-get install the test tools" in_root apt-get install -y --no-install-recommends "${TOOLS[@]}"

out=$(as_user 'command -v qinglan-tool' 2>&1 || true)
check "qinglan-tool is on the user's PATH ($out)" test "$out" = /usr/bin/qinglan-tool
check "qinglan-tool classify 12345" as_user 'out=$(qinglan-tool classify 12345) && [ -n "$out" ] && printf "%s\n" "$out"'
sed 's/^/       /' "$LOGS/check-qinglan_tool_classify_12345.log" 2>/dev/null | head -n 5 || true
version=$(as_user 'qinglan --version' 2>&1 || true)
check "qinglan --version without a display ($version)" test "$version" = "qinglan $PKG_VERSION"

# The manual pages, read the way a user reads them: man finds each program's page by its name.
for prog in qinglan qinglan-tool qinglan-planserver qinglan-update; do
  check "man -w $prog ($(as_user "man -w $prog" 2>&1 || true))" as_user "man -w $prog"
done
commands=$(as_user 'qinglan-tool --help' 2>/dev/null | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' | paste -sd' ' || true)
check "man qinglan-tool shows an example of every command (${commands:-none})" as_user \
  "page=\$(MANWIDTH=120 man -P cat qinglan-tool 2>/dev/null) && [ -n '$commands' ] && for c in $commands; do printf '%s' \"\$page\" | grep -q \"qinglan-tool \$c\" || { echo \"no example of \$c\"; exit 1; }; done"

DESKTOP=/usr/share/applications/$PKG.desktop
check "desktop-file-validate $DESKTOP" in_root desktop-file-validate "$DESKTOP"
exec_line=$(sed -n 's/^Exec=//p' "$ROOT$DESKTOP" | head -n 1)
exec_cmd=${exec_line%% *}
resolved=$(as_user "command -v '$exec_cmd'" 2>&1 || true)
check "Exec=$exec_line resolves on PATH ($resolved)" test -n "$resolved" -a -x "$ROOT$resolved"
icon=$(sed -n 's/^Icon=//p' "$ROOT$DESKTOP" | head -n 1)
icon_files=$(cd "$ROOT" && ls -d usr/share/icons/hicolor/*/apps/"$icon".{svg,png} usr/share/pixmaps/"$icon".{svg,png,xpm} 2>/dev/null | sed 's:^:/:' | paste -sd' ' || true)
check "Icon=$icon resolves to an installed icon ($icon_files)" test -n "$icon_files"
check "the icon is the hicolor scalable one" test -f "$ROOT/usr/share/icons/hicolor/scalable/apps/$icon.svg"
check "the icon renders (rsvg-convert)" in_root sh -c "rsvg-convert '/usr/share/icons/hicolor/scalable/apps/$icon.svg' > /dev/null"
# The hicolor theme: its index.theme tells toolkits the folders; a cache, where there is one, must be current.
if [ -f "$ROOT/usr/share/icons/hicolor/index.theme" ]; then
  ok "hicolor index.theme is there (package $(in_root dpkg -S /usr/share/icons/hicolor/index.theme 2>/dev/null | cut -d: -f1))"
  grep -q '^\[scalable/apps\]' "$ROOT/usr/share/icons/hicolor/index.theme" &&
    ok "hicolor index.theme lists scalable/apps" || bad "hicolor index.theme does not list scalable/apps"
else
  note "no /usr/share/icons/hicolor/index.theme (hicolor-icon-theme is not installed): a theme-strict lookup of Icon=$icon fails until a desktop brings it"
fi
cache=/usr/share/icons/hicolor/icon-theme.cache
guic=$(in_root sh -c 'command -v gtk-update-icon-cache > /dev/null && echo installed || echo "not installed"')
if [ -f "$ROOT$cache" ]; then
  if grep -aq "$icon" "$ROOT$cache"; then
    ok "hicolor icon cache lists $icon (gtk-update-icon-cache $guic)"
  elif [ "$ROOT$cache" -ot "$ROOT/usr/share/icons/hicolor/scalable/apps" ]; then
    # GTK ignores a cache older than the folders; this one outlived the gtk-update-icon-cache that wrote it.
    note "hicolor icon cache lacks $icon but is older than hicolor/scalable/apps, so toolkits ignore it (gtk-update-icon-cache $guic)"
  else
    bad "hicolor icon cache is stale: $icon is missing from $cache"
  fi
  if [ "$guic" = installed ]; then
    check "gtk-update-icon-cache --validate" in_root gtk-update-icon-cache --validate /usr/share/icons/hicolor
  fi
else
  ok "no hicolor icon cache, nothing stale (gtk-update-icon-cache $guic; hicolor-icon-theme's dpkg trigger builds the cache when it is)"
fi
cjk=$(as_user 'fc-list :lang=zh-cn family' 2>/dev/null | head -n 3 | paste -sd';' || true)
check "a font for Chinese text is installed (${cjk:-none})" test -n "$cjk"
note "fc-match sans-serif:lang=zh-cn: $(as_user 'fc-match sans-serif:lang=zh-cn' 2>&1 || true); with LANG=C.UTF-8: $(as_user 'fc-match sans-serif' 2>&1 || true)"

# Start it from the menu entry under Xvfb.
say "starting Xvfb and launching $DESKTOP with gio launch"
rm -f "$ROOT/tmp/xvfb.display"
in_root sh -c 'exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> /tmp/xvfb.display' > "$LOGS/xvfb.log" 2>&1 &
for _ in $(seq 1 50); do [ -s "$ROOT/tmp/xvfb.display" ] && break; sleep 0.2; done
DISPLAY_NUM=$(tr -dc 0-9 < "$ROOT/tmp/xvfb.display" 2>/dev/null || true)
if [ -z "$DISPLAY_NUM" ]; then
  bad "Xvfb started (see $LOGS/xvfb.log)"
else
  ok "Xvfb runs on :$DISPLAY_NUM"
  as_user 'touch ~/.before-start'
  check "gio launch $DESKTOP" as_user "gio launch $DESKTOP > ~/launch.log 2>&1"
  sleep "$WAIT_SECONDS"
  pid=""
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$ROOT" ] && [ "$(cat "$p/comm" 2>/dev/null)" = "$exec_cmd" ] && pid=${p#/proc/}
  done
  tester_uid=$(awk -F: -v u="$TESTER" '$1 == u {print $3}' "$ROOT/etc/passwd")
  pid_uid=$([ -n "$pid" ] && stat -c %u "/proc/$pid" || true)
  check "$exec_cmd is running ${WAIT_SECONDS}s after the launch (pid ${pid:-none}, uid ${pid_uid:-none})" \
    test -n "$pid" -a "$pid_uid" = "$tester_uid"
  if [ -s "$ROOT/home/$TESTER/launch.log" ]; then note "the program's output:"; head -n 20 "$ROOT/home/$TESTER/launch.log" | sed 's/^/       /'; fi
  as_user 'xwininfo -root -tree' > "$LOGS/windows.txt" 2>&1 || true
  win=$(grep -E '^ +0x[0-9a-f]+ "[^"]*": \("[^"]+" "[^"]+"\) +[0-9]+x[0-9]+' "$LOGS/windows.txt" | head -n 1 | sed -E 's/^ +//' || true)
  winid=$(awk '{print $1}' <<< "$win")
  check "a top-level window is mapped: ${win:-none}" test -n "$winid"
  if [ -n "$winid" ]; then
    as_user "xprop -id $winid WM_CLASS WM_NAME _NET_WM_NAME _NET_WM_ICON _NET_WM_PID" > "$LOGS/xprop.txt" 2>&1 || true
    grep -E '^(WM_CLASS|_NET_WM_NAME|_NET_WM_PID)' "$LOGS/xprop.txt" | sed 's/^/       /' || true
    check "the window has an icon (_NET_WM_ICON)" grep -q '^_NET_WM_ICON(CARDINAL) = ' "$LOGS/xprop.txt"
    wmclass=$(sed -n 's/^WM_CLASS(STRING) = //p' "$LOGS/xprop.txt")
    startup=$(sed -n 's/^StartupWMClass=//p' "$ROOT$DESKTOP")
    if [ -n "$startup" ]; then
      check "StartupWMClass=$startup matches the window's WM_CLASS ($wmclass)" grep -q "\"$startup\"" <<< "$wmclass"
    fi
  fi
  if as_user 'import -window root png:/tmp/clean-root-start.png' > "$LOGS/import.log" 2>&1; then
    cp "$ROOT/tmp/clean-root-start.png" "$SHOT"
    ok "screenshot $SHOT"
  else
    bad "screenshot (see $LOGS/import.log)"
  fi
  datadir=$(as_user 'find ~ -mindepth 1 -newer ~/.before-start -type d' 2>/dev/null | grep -v '/\.cache' | paste -sd' ' || true)
  check "a data folder was made in the user's home (${datadir:-none})" test -d "$ROOT/home/$TESTER/.local/share/qinglan/qinglan"
  as_user 'ls -la ~/.local/share/qinglan/qinglan' 2>/dev/null | sed 's/^/       /' || true
fi
stop_root_processes
T_CHECKS=$((SECONDS - t))

say "timings: root ${T_ROOT}s ($([ "$REUSED" = 1 ] && echo reused || echo debootstrap)), install ${T_INSTALL}s, checks ${T_CHECKS}s, total $((SECONDS - T0))s"
if [ "$FAILURES" -eq 0 ]; then
  say "ok: every check passed"
else
  say "failed: $FAILURES check(s): $(printf '%s; ' "${FAILED_CHECKS[@]}")"
  exit 1
fi
