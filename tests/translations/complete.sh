#!/bin/sh
# Each translation is complete and current: lupdate run on a copy of it over
# the sources changes nothing (no new text, none gone), and no entry is left
# unfinished. complete.sh LUPDATE LISTFILE "OPTIONS" TSFILE...
set -eu
lupdate=$1 list=$2 options=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for ts in "$@"; do
    copy="$tmp/$(basename "$ts")"
    cp "$ts" "$copy"
    # shellcheck disable=SC2086 # the options are words of their own
    "$lupdate" -silent $options "@$list" -ts "$copy"
    if ! cmp -s "$ts" "$copy"; then
        echo "$ts is not current with the sources; the texts lupdate changes:"
        diff "$ts" "$copy" | grep '^>.*<source>' || true
        status=1
    fi
    if grep -q 'type="\(unfinished\|vanished\|obsolete\)"' "$copy"; then
        echo "$ts has entries left to translate:"
        grep -B2 'type="\(unfinished\|vanished\|obsolete\)"' "$copy" | grep '<source>' || true
        status=1
    fi
done
exit $status
