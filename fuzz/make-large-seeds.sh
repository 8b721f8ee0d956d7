#!/usr/bin/env bash
# Writes the seeds of the data file fuzzers that are too large to keep in the repository: data
# files that cross the reader's chunk of 4,096 records, and ones at the 32,767-record limit
# (the largest file a report reads, and the first it refuses), written by kronalyx-write. Each
# target's seed is its own head (see its harness) and then the file's bytes.
#   fuzz/make-large-seeds.sh path/to/kronalyx-write OUT_DIR   (OUT_DIR/<target>/<seed>)
set -euo pipefail
write=$1
out=$2
mkdir -p "$out/reports_fuzz" "$out/usage_report_fuzz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 12-30-1996 to 12-31-1997: reports_fuzz takes two days; usage_report_fuzz a byte that picks
# the list of uses, then a day and a length (365 days).
reports_head=$'\xe3\xc4\x5d\xc5'
usage_report_head=$'\x03\xe3\xc4\x6d\x01'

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
  # --beyond-limit: the last seed is the first file past the limit, on purpose.
  uses "$2" | "$write" --beyond-limit "$work/data"
  { printf '%s' "$reports_head"; cat "$work/data"; } >"$out/reports_fuzz/$1"
  { printf '%s' "$usage_report_head"; cat "$work/data"; } >"$out/usage_report_fuzz/$1"
}

seed chunk-boundary-4097-uses 4097
seed largest-file-32766-uses 32766
seed too-many-uses-32767 32767
