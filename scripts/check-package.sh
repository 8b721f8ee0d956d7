#!/usr/bin/env bash
# Installs the Debian package, runs every program it installs with --version, loads its bash
# completion, purges it and checks that it left nothing behind. Run as root on a machine without Kronalyx installed.
# Usage: check-package.sh PACKAGE.deb
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$1
name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
fail() { echo "check-package: $*" >&2; exit 1; }

if dpkg-deb -c "$deb" | awk '{print $NF}' | grep -q '^\./usr/local\(/\|$\)'; then
  fail "$deb has files under /usr/local"
fi
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then
  fail "$name is installed already; remove it first"
fi

listed=$(mktemp)
installed=0
# A failed check still takes the package off again, so the machine is left as it was.
cleanup() {
  [ "$installed" -eq 1 ] && dpkg --purge "$name" >/dev/null
  rm -f "$listed"
}
trap cleanup EXIT
dpkg -i "$deb"
installed=1
dpkg -L "$name" >"$listed"

programs=0
while read -r path; do
  case $path in
    /usr/bin/*)
      [ -f "$path" ] || continue
      out=$("$path" --version) || fail "$path --version failed"
      [ "$out" = "$(basename "$path") $version" ] ||
        fail "$path --version printed '$out', not '$(basename "$path") $version'"
      echo "ok: $out"
      programs=$((programs + 1))
      ;;
  esac
done <"$listed"
[ "$programs" -gt 0 ] || fail "$name installs no programs"

# bash-completion loads each program's completion by the program's name, on first use.
while read -r path; do
  case $path in
    /usr/bin/*)
      program=$(basename "$path")
      bound=$(bash -c 'source /usr/share/bash-completion/bash_completion &&
        __load_completion "$1" && complete -p "$1"' _ "$program") ||
        fail "no bash completion is loaded for $program"
      echo "ok: $bound"
      ;;
  esac
done <"$listed"

dpkg --purge "$name"
installed=0
left=0
while read -r path; do
  # Directories that other packages share (/usr/bin) stay; the package's own must go.
  if [ -e "$path" ] && ! { [ -d "$path" ] && [ -n "$(ls -A "$path")" ]; }; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$listed"
[ "$left" -eq 0 ] || fail "purging $name left files behind"
echo "check-package: $name $version installed, ran $programs programs, purged cleanly"
