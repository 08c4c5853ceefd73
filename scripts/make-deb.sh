#!/usr/bin/env bash
# Builds the Debian package from debian/ with dpkg-buildpackage, as a Debian
# packager would, and puts zarn_VERSION_ARCH.deb into build/ (or the folder
# given). The build runs on a copy of the tree, so the checkout gets none of
# debhelper's files and the parent folder no results.
#   scripts/make-deb.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build}" && cd "${1:-$root/build}" && pwd)
"$root/scripts/install-deps.sh" --package

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
tree=$work/zarn-$version
mkdir "$tree"
# What git knows of (new files too), else all but the build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$tree"
else
  tar -C "$root" --exclude='./build*' -cf - . | tar -xf - -C "$tree"
fi

jobs=$(( $(nproc) > 6 ? 6 : $(nproc) ))
(cd "$tree" && dpkg-buildpackage -b -us -uc -j"$jobs") >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log" >&2
  echo "make-deb.sh: dpkg-buildpackage failed" >&2
  exit 1
}
deb=zarn_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
cp "$work/$deb" "$out/"
echo "$out/$deb"
