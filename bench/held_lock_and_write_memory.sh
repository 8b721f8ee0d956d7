#!/usr/bin/env bash
# How fast the recorder answers while another process holds a data file's lock, and how much
# memory kronalyx-write takes however long its input.
#
# Usage: bench/held_lock_and_write_memory.sh [BUILD_DIR]   (default: build)
#
# Prints, each over a few runs:
#   - a wrapper sent SIGTERM while it waits for the lock: the time until it has ended
#     (goal: 100 ms; the signal reaches its command within 50 ms);
#   - a wrapper whose command ends at once while the lock is held: the time until its status
#     is passed on (goal: 100 ms), the use being left to a process of its own;
#   - a watcher sent SIGTERM while a watched program's file is locked: the time until it ends;
#   - kronalyx-write --beyond-limit: the peak memory for 100,000 and 5,000,000 lines, and from
#     /dev/zero (goal: the same few MB each).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # The wrappers left their uses to processes of their own: let them write before all goes.
  sleep 2
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/C/KRONALYX" "$dir/bin"
export KRONALYX_DRIVE_C=$dir/C
for name in HELD KXHELD; do
  : >"$dir/C/KRONALYX/$name.KXD"
  flock -o -s "$dir/C/KRONALYX/$name.KXD" sleep 600 &
  pids+=($!)
done
sleep 0.3
# flock's sleep holds this script's output open: it goes too.
for pid in "${pids[@]}"; do pids+=($(pgrep -P "$pid")); done
since() { echo $((($(date +%s%N) - $1) / 1000000)); }

for _ in 1 2 3 4 5; do
  "$build/kronalyx-record" --name HELD -- sleep 30 2>/dev/null &
  recorder=$!
  sleep 1.3
  start=$(date +%s%N)
  kill -TERM "$recorder"
  wait "$recorder" || true
  echo "wrapper, SIGTERM while the lock is held: ended after $(since "$start") ms"
done
for _ in 1 2 3; do
  start=$(date +%s%N)
  "$build/kronalyx-record" --name HELD -- true 2>/dev/null
  echo "wrapper of a command that ends at once, lock held: status after $(since "$start") ms"
done
cp /bin/sleep "$dir/bin/kxheld"
"$dir/bin/kxheld" 600 &
pids+=($!)
for _ in 1 2 3 4 5; do
  "$build/kronalyx-record" --interval 0.5 --watch kxheld 2>/dev/null &
  watcher=$!
  sleep 2.3
  start=$(date +%s%N)
  kill -TERM "$watcher"
  wait "$watcher" || true
  echo "watcher, SIGTERM while the lock is held: ended after $(since "$start") ms"
done

line='01-05-1997 10:00 01-05-1997 11:00'
for lines in 100000 5000000; do
  { yes "$line" || true; } | head -n "$lines" >"$dir/lines"
  /usr/bin/time -f "kronalyx-write --beyond-limit, $lines lines: %M KB peak, %e s" \
    "$build/kronalyx-write" --beyond-limit "$dir/OUT.KXD" <"$dir/lines"
done
/usr/bin/time -f "kronalyx-write from /dev/zero: %M KB peak, %e s, status %x" \
  "$build/kronalyx-write" "$dir/OUT.KXD" </dev/zero 2>&1 | grep peak || true
