#!/usr/bin/env bash
# Runs one shipped example as its README says and compares the document it
# writes with the example's .expected file. An example with a .answers file
# is a mail merge: run with -M and the answers on standard input. An example
# with a .options file runs with the options it holds (one line, split at blanks).
set -u
binary=$1
template=$2
base=${template%.txt}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$template" "$scratch/"
name=$(basename "$template")
options=()
if [ -f "$base.options" ]; then read -r -a options < "$base.options"; fi
if [ -f "$base.answers" ]; then
  (cd "$scratch" && "$binary" "${options[@]}" -M "$name" out.txt < "$base.answers" > /dev/null)
else
  (cd "$scratch" && "$binary" "${options[@]}" "$name" out.txt < /dev/null > /dev/null)
fi
status=$?
if [ $status -ne 0 ]; then echo "exit status $status"; exit 1; fi
cmp "$base.expected" "$scratch/out.txt"
