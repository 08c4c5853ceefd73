#!/usr/bin/env bash
# The installed desktop entry, AppStream metadata and manual page, read by
# the desktop's, the software centres' and man's own tools: each valid, the
# versions they name the program's, every option of zarn --help in the
# manual page.
#   metadata.sh BUILDDIR ZARN VERSION
set -euo pipefail
build=$1 zarn=$2 version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
share=$root/usr/share
entry=$share/applications/org.zarn.Zarn.desktop
metainfo=$share/metainfo/org.zarn.Zarn.metainfo.xml
man=$share/man/man1/zarn.1

desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
grep -qx 'Exec="/usr/bin/zarn"' "$entry" || fail "the entry does not start the installed program"
# Pedantic hints only: the id's capitals are the app id's.
appstreamcli validate --no-net --strict "$metainfo" >"$root/appstream.txt" ||
  fail "appstreamcli validate: $(cat "$root/appstream.txt")"

/usr/bin/python3 - "$metainfo" "$version" <<'EOF' || fail "the newest release of the metainfo is not $version"
import sys, xml.etree.ElementTree as et
releases = et.parse(sys.argv[1]).getroot().findall("releases/release")
sys.exit(0 if releases and releases[0].get("version") == sys.argv[2] else 1)
EOF
grep -q "^\.TH ZARN 1 [0-9-]* \"Zarn $version\"" "$man" || fail "the manual page is not of version $version"

# groff's every warning, and man's own.
warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$man" 2>&1;
           LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man" 2>/dev/null | col -b)
grep -q "^NAME" <<<"$page" || fail "man shows no page"

# Every option, and every value listed as a|b|c, of the help in the page.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$zarn" --help)
missing=""
for word in $(grep -oE -- '(^|[ [|])--?[a-z]+' <<<"$help" | grep -oE -- '--?[a-z]+' | sort -u) \
            $(grep -oE '[a-z]+(\|[a-z]+)+' <<<"$help" | tr '|' '\n' | sort -u); do
  grep -qE -- "(^|[^a-z-])$word([^a-z-]|$)" <<<"$page" || missing+=" $word"
done
[ -z "$missing" ] || fail "not in the manual page:$missing"
echo "ok: desktop entry, metainfo and manual page of $version"
