#!/usr/bin/env bash
# Fails, naming each file, when a C++ source differs from what .clang-format makes of it.
# Usage: check-format.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
command -v clang-format >/dev/null || { echo "$0: clang-format is not installed" >&2; exit 2; }

status=0
while IFS= read -r -d '' file; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "$file: differs from .clang-format (clang-format -i $file)" >&2
    status=1
  fi
done < <(find src tools tests bench fuzz docs \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
exit "$status"
