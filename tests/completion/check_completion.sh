#!/usr/bin/env bash
# The bash completion as bash runs it: each program is bound to it (complete -p), and a
# completion of a line gives what the programs' own --help and the data directory hold.
# Usage: check_completion.sh COMPLETION_FILE BUILD_DIR
set -euo pipefail
completion=$(realpath "$1")
export PATH="$(realpath "$2"):$PATH"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KRONALYX_DRIVE_C="$work/C"
mkdir -p "$KRONALYX_DRIVE_C/KRONALYX" "$work/other/KRONALYX" "$work/files"
touch "$KRONALYX_DRIVE_C/KRONALYX/"{EDITOR,EMAIL,GAMES}.KXD "$work/other/KRONALYX/ELSE.KXD"
touch "$work/files/"{notes.txt,NEW.KXD}
cd "$work/files"

# shellcheck source=/dev/null
source "$completion"
failed=0
for program in kronalyx kronalyx-record kronalyx-report kronalyx-write; do
  bound=$(complete -p "$program" 2>&1) || true
  if [ "$bound" != "complete -F _kronalyx $program" ]; then
    echo "complete -p $program: $bound" >&2
    failed=1
  fi
done

# Completes LINE (the cursor at its end) as bash does, and prints the words offered, sorted.
offered() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  # bash splits at blanks and at COMP_WORDBREAKS' "="; a blank at the end begins a new word.
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *" " || $line == *"=" ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kronalyx "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

while IFS='|' read -r line want; do
  [ -n "$line" ] || continue
  got=$(offered "$line")
  if [ "$got" != "$want" ]; then
    echo "'$line': offered '$got', not '$want'" >&2
    failed=1
  fi
done <<'CASES'
kronalyx --v|--version
kronalyx-report --fo|--format
kronalyx-report --fr|--from
kronalyx-report --format t|text
kronalyx-report --format s|svg
kronalyx-report --format=j|json
kronalyx-report --by |day month week
kronalyx-report --ch|--chart
kronalyx-report --by=w|week
kronalyx-report --period last-|last-month last-week
kronalyx-report E|EDITOR EMAIL
kronalyx-report --drive ../other |ELSE
kronalyx-report --uses G|GAMES
kronalyx-report --drive |
kronalyx-record --name E|EDITOR EMAIL
kronalyx-record --idle-a|--idle-after
kronalyx-record --watch-file n|notes.txt
kronalyx-write --d|--dump
kronalyx-write N|NEW.KXD
kronalyx-write --dump n|notes.txt
CASES
exit "$failed"
