#!/usr/bin/env bash
# Checks the Debian package as a user would meet it: builds it from BUILD_DIR (default build/),
# unpacks it into a temporary root, runs the programs from there with nothing of the build tree in
# reach, and validates the desktop entry and the AppStream data.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
# The maker run from the package: it must find data.db through share/qinglan.
MAKE_ARGS=(make 5x --settings "$repo/tests/data/package/make-5x.json")

fail() { echo "check-package: $*" >&2; exit 1; }

deb=$(BUILD_DIR=${BUILD_DIR:-build} BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} SKIP_DEPS=1 scripts/package-deb.sh | tail -n 1)
[ -f "$deb" ] || fail "no package was built"
deb=$(realpath "$deb")
echo "check-package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb -f "$deb" Package Version Architecture Depends

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

for f in usr/bin/qinglan usr/bin/qinglan-tool usr/bin/qinglan-planserver usr/bin/qinglan-update \
         usr/share/qinglan/data.db usr/share/applications/qinglan.desktop \
         usr/share/icons/hicolor/scalable/apps/qinglan.svg \
         usr/share/metainfo/io.github.qinglan.Qinglan.metainfo.xml \
         usr/share/doc/qinglan/copyright usr/share/doc/qinglan/changelog.gz \
         usr/share/bash-completion/completions/qinglan-tool \
         usr/share/man/man1/qinglan.1.gz usr/share/man/man1/qinglan-tool.1.gz \
         usr/share/man/man1/qinglan-planserver.1.gz usr/share/man/man1/qinglan-update.1.gz; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done

# A fresh user: an empty home, no data folder given, started from an unrelated folder.
export HOME="$root/home"
mkdir -p "$HOME"
unset QINGLAN_DATA_DIR XDG_DATA_HOME
cd "$root"
bin="$root/usr/bin"

version=$("$bin/qinglan" --version) || fail "qinglan --version failed"
echo "$version"
package_version=$(dpkg-deb -f "$deb" Version)
[ "$version" = "qinglan $package_version" ] || fail "qinglan --version does not give the package version"
"$bin/qinglan-planserver" --help > /dev/null || fail "qinglan-planserver --help failed"
"$bin/qinglan-update" --version > /dev/null || fail "qinglan-update --version failed"

classified=$("$bin/qinglan-tool" classify 12345) || fail "qinglan-tool classify failed"
echo "$classified" | head -n 3
[ -n "$classified" ] || fail "qinglan-tool classify printed nothing"

made=$("$bin/qinglan-tool" "${MAKE_ARGS[@]}") || fail "qinglan-tool ${MAKE_ARGS[*]} failed"
[ -n "$made" ] || fail "qinglan-tool ${MAKE_ARGS[*]} printed nothing"
echo "qinglan-tool ${MAKE_ARGS[*]##*/}: $(echo "$made" | wc -w) words"

# Debian's package checker: no error and no warning (overrides, each with its reason, live in
# packaging/; there are none today).
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) \
  || { echo "$lintian_out"; fail "lintian found errors or warnings"; }
echo "$lintian_out" | grep -v '^running with root' || true

# The manual page of qinglan-tool names every command, with an example, and keeps its Chinese.
tool_page=$(LC_ALL=C.UTF-8 MANWIDTH=120 man -l "$root/usr/share/man/man1/qinglan-tool.1.gz" 2> /dev/null) || fail "man qinglan-tool failed"
for command in $("$bin/qinglan-tool" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p'); do
  echo "$tool_page" | grep -q "qinglan-tool $command" || fail "man qinglan-tool has no example of $command"
done
echo "$tool_page" | grep -q "保存设置…" || fail "man qinglan-tool lost its Chinese text"
# The completion offers the commands.
complete_line() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; COMP_LINE=$2
    COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<< "$COMP_LINE"; [ "${COMP_LINE: -1}" = " " ] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _qinglan_tool; echo "${COMPREPLY[*]}"' \
    _ "$root/usr/share/bash-completion/completions/qinglan-tool" "$1"
}
[ "$(complete_line "qinglan-tool ma")" = make ] || fail "the completion does not complete 'ma' to make"
[ "$(complete_line "qinglan-tool make ")" = "2x 3x 4x 5x zx" ] || fail "the completion does not offer the makers"

desktop-file-validate "$root/usr/share/applications/qinglan.desktop" || fail "desktop entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.qinglan.Qinglan.metainfo.xml" \
  || fail "AppStream data is not valid"
# The hardening of optimised builds reached the installed programs.
if command -v readelf > /dev/null; then
  readelf -d "$bin/qinglan-tool" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "qinglan-tool is not linked with -z now"
  readelf -h "$bin/qinglan-tool" | grep -q 'DYN' || fail "qinglan-tool is not position independent"
fi
echo "check-package: ok"
