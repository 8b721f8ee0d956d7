#!/usr/bin/env bash
# Installs the Debian packages that the named jobs need: as root it installs what is missing,
# otherwise it prints the exact apt-get line and stops.
# Usage: ensure-packages.sh [build] [test] [package]   (no job named: build and test)
set -euo pipefail

# Building and running the programs (kronalyx-report writes its JSON with nlohmann-json; the
# recorder reads logind through sd-bus and takes the X screen saver's types from its headers;
# the program asks terminfo whether TERM can place the cursor).
build_packages=(cmake ninja-build g++ nlohmann-json3-dev pkg-config libsystemd-dev libxss-dev
                libncurses-dev)
# The tests, benchmarks and their tools, on top of the build.
# man-db and groff check the manual pages, systemd-analyze (systemd) the user unit; xterm
# runs on Xvfb, driven by xdotool, and openbox keeps the active window there; so does
# xfce4-terminal (a VTE terminal) in a session bus of its own (dbus-daemon); perl reports how
# a program ended; clang-format checks the layout of the sources; chromium opens
# kronalyx-report's HTML page headless; promtool (prometheus) checks its counters; the
# start-up benchmark compares with dialog; tzdata gives the recorder's tests a time zone to
# change to; strace kills the recorder at each step of a move to the archive.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libncurses-dev python3
               tmux screen man-db groff systemd xterm xvfb xdotool perl tzdata
               xfce4-terminal dbus-daemon dialog strace
               cups printer-driver-cups-pdf poppler-utils clang-format chromium prometheus openbox)
# Making the Debian package: debhelper builds it from debian/ (dpkg-dev, file and fakeroot
# along), lintian checks it, bash-completion loads its completion once it is installed.
package_packages=(dpkg-dev debhelper file fakeroot lintian bash-completion)

jobs=("$@")
[ ${#jobs[@]} -eq 0 ] && jobs=(build test)
packages=()
for job in "${jobs[@]}"; do
  case $job in
    build) packages+=("${build_packages[@]}") ;;
    test) packages+=("${build_packages[@]}" "${test_packages[@]}") ;;
    package) packages+=("${build_packages[@]}" "${package_packages[@]}") ;;
    *) echo "$0: unknown job '$job' (build, test or package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # Another install running at the same time holds the lock: wait for it rather than fail.
  apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >&2
else
  echo "Kronalyx needs these packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
