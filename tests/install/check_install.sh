#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under the prefix /usr and checks that exactly the
# expected files arrive: every program, every manual page compressed, every systemd user
# unit, and the README with its pictures.
# Usage: check_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
shopt -s nullglob
source_dir=$1
build_dir=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build_dir" --prefix /usr >/dev/null

completions=usr/share/bash-completion/completions
expected=(usr/bin/kronalyx usr/share/doc/kronalyx/README.md "$completions/kronalyx")
for tool in "$source_dir"/tools/*.cpp; do
  expected+=("usr/bin/$(basename "$tool" .cpp)" "$completions/$(basename "$tool" .cpp)")
done
for page in "$source_dir"/man/*.[1-9]; do
  name=$(basename "$page")
  expected+=("usr/share/man/man${name##*.}/$name.gz")
done
for picture in "$source_dir"/docs/pictures/*.svg; do
  expected+=("usr/share/doc/kronalyx/docs/pictures/$(basename "$picture")")
done
for unit in "$source_dir"/data/systemd/*.service "$source_dir"/data/systemd/*.timer; do
  expected+=("usr/lib/systemd/user/$(basename "$unit")")
done

actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
  echo "installed files differ from the expected ones (< expected, > installed):" >&2
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  exit 1
fi

for program in "$root"/usr/bin/*; do
  [ -x "$program" ] || { echo "$program is not executable" >&2; exit 1; }
done
for page in "$source_dir"/man/*.[1-9]; do
  name=$(basename "$page")
  gzip -dc "$root/usr/share/man/man${name##*.}/$name.gz" | cmp -s - "$build_dir/man/$name" ||
    { echo "the installed $name is not the page the build made of man/$name" >&2; exit 1; }
done
echo "ok: ${#expected[@]} files installed"
