#!/usr/bin/env bash
# Configures the project as `make run` and `make install` first do, with GoogleTest and Google
# Benchmark made unfindable, and checks that the build then holds the programs and no test,
# benchmark or fuzz target, and never looked for libvterm.
# Usage: check_programs_only.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

cmake --no-warn-unused-cli -S "$source_dir" -B "$build" -G Ninja -DKRONALYX_TESTS=OFF -DKRONALYX_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
targets=$(ninja -C "$build" -t targets all | sed 's/:.*//')
programs=(kronalyx kronalyx_installables)
for tool in "$source_dir"/tools/*.cpp; do programs+=("$(basename "$tool" .cpp)"); done
for program in "${programs[@]}"; do
  grep -qx "$program" <<<"$targets" || { echo "no target $program" >&2; exit 1; }
done
if unwanted=$(grep -E '(^|/)(unit_tests|e2e_tests|svg_screen_test|screen-pictures|[a-z_]+_(bench|fuzz))$' \
                <<<"$targets"); then
  echo "a programs-only build still has these targets:" >&2
  echo "$unwanted" >&2
  exit 1
fi
if grep -q '^VTERM_' "$build/CMakeCache.txt"; then
  echo "a programs-only configure looked for libvterm" >&2
  exit 1
fi
echo "ok: the programs alone, without the test packages"
