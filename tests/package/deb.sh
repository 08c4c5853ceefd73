#!/usr/bin/env bash
# The Debian package as scripts/make-deb.sh builds it: lintian finds no error
# or warning (but those debian/zarn.lintian-overrides accepts), it holds what
# a desktop and a packager look for, and the program unpacked from it runs:
# its version, and a report of a journal in a folder of the test's own.
#   deb.sh SOURCEDIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$source/scripts/make-deb.sh" "$work/out" | tail -n 1)
[ -f "$deb" ] || fail "make-deb.sh made no package"

lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.txt")"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in usr/bin/zarn usr/share/applications/org.zarn.Zarn.desktop \
         usr/share/metainfo/org.zarn.Zarn.metainfo.xml usr/share/man/man1/zarn.1.gz \
         usr/share/icons/hicolor/scalable/apps/zarn.svg usr/share/icons/hicolor/48x48/apps/zarn.png \
         usr/share/dbus-1/interfaces/org.zarn.Tracker1.xml usr/share/zarn/veldmark.wav \
         usr/share/doc/zarn/copyright usr/share/doc/zarn/changelog.gz; do
  grep -qx "\./$f" <<<"$files" || fail "the package lacks /$f"
done
if grep -v '^\./usr/' <<<"$files" | grep -qv '^\./$'; then fail "the package installs outside /usr"; fi
# The libraries' packages come from the program's own links (dpkg-shlibdeps).
depends=$(dpkg-deb -f "$deb" Depends)
for p in libc6 libqt6widgets6 libqt6dbus6 libxcb1 libwayland-client0 libqt6svg6; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
home=$work/home
day=$(date +%F)
mkdir -p "$home/state/zarn/journal" "$home/win"
printf 'start,seconds,program,main title,child title,kind,id\r\n%sT00:00:00%s,30,"/usr/bin/xterm","make -C build","",tick,1\r\n' \
  "$day" "$(date +%:z)" >"$home/state/zarn/journal/$day.csv"
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZARN_WINDIR="$home/win" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" "$root/usr/bin/zarn" "$@"
}
version=$(dpkg-deb -f "$deb" Version)
run --version | grep -qx "Zarn $version" || fail "zarn --version does not name $version"
report=$(run --report --from "$day" --to "$day" --by task --format csv | tr -d "\r") || fail "zarn --report ended with $?"
grep -qx '"/usr/bin/xterm","make -C build","",30,"1 min"' <<<"$report" || fail "zarn --report: $report"
echo "ok: $(basename "$deb")"
