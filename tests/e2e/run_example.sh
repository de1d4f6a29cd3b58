#!/usr/bin/env bash
# Runs one shipped example as its README says and compares the document it
# writes with the example's .expected file. An example with a .answers file
# is a mail merge: run with -M and the answers on standard input. One with a
# .options file runs once for each of its lines, with those arguments before
# the names, and every run must write the .expected document, or the one
# that a line names after "=>" at its end.
set -u
binary=$1
template=$2
base=${template%.txt}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$(dirname "$template")"/* "$scratch/"
name=$(basename "$template")
if [ -f "$base.options" ]; then
  while read -r -a options; do
    expected=$base.expected
    count=${#options[@]}
    if ((count >= 2)) && [ "${options[count - 2]}" = "=>" ]; then
      expected=$(dirname "$template")/${options[count - 1]}
      options=("${options[@]:0:count-2}")
    fi
    (cd "$scratch" && rm -f out.txt && "$binary" "${options[@]}" "$name" out.txt < /dev/null > /dev/null)
    status=$?
    if [ $status -ne 0 ]; then echo "exit status $status with ${options[*]}"; exit 1; fi
    cmp "$expected" "$scratch/out.txt" || { echo "with ${options[*]}"; exit 1; }
  done < "$base.options"
  exit 0
fi
if [ -f "$base.answers" ]; then
  (cd "$scratch" && "$binary" -M "$name" out.txt < "$base.answers" > /dev/null)
else
  (cd "$scratch" && "$binary" "$name" out.txt < /dev/null > /dev/null)
fi
status=$?
if [ $status -ne 0 ]; then echo "exit status $status"; exit 1; fi
cmp "$base.expected" "$scratch/out.txt"
