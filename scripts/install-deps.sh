#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run; with
# "--package", also those scripts/make-deb.sh builds the Debian package with;
# with "--tests", those and what the tests and benchmarks need (the package's
# checks among them). Only what is missing.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins fonts-dejavu-core
       libxcb1-dev libxcb-ewmh-dev libxcb-res0-dev libx11-dev libcanberra-dev libxcb-sync-dev
       libxcb-screensaver0-dev libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
       libglib2.0-dev qt6-wayland libpcre2-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
tests=(libgtest-dev libbenchmark-dev xvfb openbox xdotool xterm x11-utils x11-xserver-utils tk cups
       cups-filters poppler-utils clang libclang-rt-14-dev libglib2.0-bin
       sway foot xwayland wtype python3-dbus dbus kwin-wayland gnome-shell timewarrior python3-icalendar
       bindfs strace lintian desktop-file-utils appstream man-db groff-base)
package=(build-essential dpkg-dev debhelper fakeroot)

want=("${build[@]}")
case "${1:-}" in
  --package) want+=("${package[@]}") ;;
  --tests) want+=("${package[@]}" "${tests[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
