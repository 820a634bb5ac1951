#!/usr/bin/env bash
# Installs every Debian 12 package Qinglan needs to build, test and run. Idempotent: packages that
# are already present are not fetched again, and the package lists are refreshed at most once.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-qpa-plugins libqt6sql6-sqlite qt6-translations-l10n
  libsqlite3-dev sqlite3
  libgumbo-dev
  qtkeychain-qt6-dev
  libcpp-httplib-dev libssl-dev
  libbenchmark-dev
  xvfb xauth imagemagick x11-utils
  fonts-noto-cjk
  curl
  xdotool dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  dpkg-dev desktop-file-utils appstream lintian help2man man-db bash-completion
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
