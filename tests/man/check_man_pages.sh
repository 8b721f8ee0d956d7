#!/usr/bin/env bash
# Formats every manual page in the folder as man(1) does on an 80-column terminal, and at the
# 120 columns lintian formats it with, and fails on any warning from man or groff, or on a
# page whose footer gives another version.
# Usage: check_man_pages.sh MAN_DIR VERSION
set -euo pipefail
shopt -s nullglob
pages=("$1"/*.[1-9])
[ ${#pages[@]} -gt 0 ] || { echo "no manual pages in $1" >&2; exit 1; }
failed=0
for page in "${pages[@]}"; do
  warnings=$(for width in 80 120; do
    MANWIDTH=$width LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null
  done)
  if ! head -n 5 "$page" | grep -q "^\.TH .* \"Kronalyx $2\" "; then
    echo "$(basename "$page"): its .TH line does not give Kronalyx $2" >&2
    failed=1
  elif [ -n "$warnings" ]; then
    echo "$(basename "$page"):" >&2
    echo "$warnings" >&2
    failed=1
  else
    echo "ok: $(basename "$page")"
  fi
done
exit "$failed"
