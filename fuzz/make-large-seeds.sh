#!/usr/bin/env bash
# Writes the reports_fuzz seeds too large to keep in the repository: data files that cross
# the reader's chunk of 4,096 records, and ones at the 32,767-record limit (the largest file
# a report reads, and the first it refuses). Each seed is the period (two day offsets, see
# reports_fuzz.cpp) and then the file's bytes, written by kronalyx-write.
#   fuzz/make-large-seeds.sh path/to/kronalyx-write OUT_DIR
set -euo pipefail
write=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
period=$'\xe3\xc4\x5d\xc5'  # 12-30-1996 to 12-31-1997

# count uses spread over 1996 to 1998, so some fall inside the period and some outside.
uses() {
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++) {
      year = 1996 + i % 3; month = 1 + i % 12; day = 1 + i % 28; hour = i % 23
      printf "%02d-%02d-%d %02d:%02d %02d-%02d-%d %02d:%02d\n",
             month, day, year, hour, i % 60, month, day, year, hour + 1, (i * 7) % 60
    }
  }'
}

seed() {
  uses "$2" | "$write" "$work/data"
  { printf '%s' "$period"; cat "$work/data"; } >"$out/$1"
}

seed chunk-boundary-4097-uses 4097
seed largest-file-32766-uses 32766
seed too-many-uses-32767 32767
