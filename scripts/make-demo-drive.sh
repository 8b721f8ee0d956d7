#!/usr/bin/env bash
# Makes a fresh demo drive C: DRIVE/KRONALYX/ with a few usage data files whose uses lie
# within the last 30 days, so that the default report period shows them. Given TODAY
# (YYYY-MM-DD), the days are counted back from it instead, for pictures that stay the same.
# Usage: make-demo-drive.sh BUILD_DIR DRIVE_DIR [TODAY]
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ] || [ -z "$1" ] || [ -z "$2" ]; then
  echo "usage: $0 BUILD_DIR DRIVE_DIR [TODAY]" >&2
  exit 2
fi
build=$1
drive=$2
today=${3:-}
if [ -n "$today" ] && ! [[ $today =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]]; then
  echo "$0: TODAY is YYYY-MM-DD, not '$today'" >&2
  exit 2
fi
writer=$build/kronalyx-write
marker=.kronalyx-demo-drive

if [ ! -x "$writer" ]; then
  echo "$0: $writer is not built" >&2
  exit 1
fi
# Only a drive this script made is wiped; anything else is someone's data.
if [ -e "$drive" ] && [ ! -e "$drive/$marker" ] && [ -n "$(ls -A "$drive" 2>/dev/null)" ]; then
  echo "$0: $drive exists and is not a demo drive; not touching it" >&2
  exit 1
fi
rm -rf -- "$drive"
mkdir -p -- "$drive/KRONALYX"
touch -- "$drive/$marker"

# "MM-DD-YYYY HH:MM" of the given clock time, DAYS days before today.
at() { date -d "$today $2 $1 days ago" '+%m-%d-%Y %H:%M'; }

# One use per argument triple: days ago, start time, stop time (the stop may be next day).
uses() {
  while [ $# -ge 3 ]; do
    local start stop
    start=$(at "$1" "$2")
    if [[ "$3" < "$2" ]]; then stop=$(at "$(($1 - 1))" "$3"); else stop=$(at "$1" "$3"); fi
    echo "$start $stop"
    shift 3
  done
}

uses 29 09:00 11:30  21 08:45 12:10  14 13:00 17:25  7 09:15 10:05  2 14:30 18:00 \
  | "$writer" "$drive/KRONALYX/WORD.KXD"
uses 25 10:00 10:40  18 16:20 17:05  11 09:00 09:50  4 11:10 12:55  1 15:00 15:45 \
  | "$writer" "$drive/KRONALYX/CALC.KXD"
uses 20 20:00 22:30  13 21:15 23:50  6 22:40 01:10  1 23:30 00:15 \
  | "$writer" "$drive/KRONALYX/GAMES.KXD"
