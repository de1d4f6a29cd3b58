#!/usr/bin/env bash
# Runs one shipped example as its README says and compares the document it
# writes with the example's .expected file. An example with a .answers file
# is a mail merge: run with -M and the answers on standard input. One with a
# .options file runs once for each of its lines, with those arguments before
# the names, and every run must write the .expected document, or the one
# that a line names after "=>" at its end.
# With "check" after the template, every run is made under --check instead:
# it must end with status 0 and nothing on standard error (the examples are
# free of reports and warnings) and leave neither the output nor the work file.
set -u
binary=$1
template=$2
mode=${3:-}
base=${template%.txt}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$(dirname "$template")"/* "$scratch/"
name=$(basename "$template")
check=()
[ "$mode" = check ] && check=(--check)

run() {  # expected standard-input option...
  local expected=$1 input=$2
  shift 2
  (cd "$scratch" && rm -f out.txt TEMP.FIL &&
    "$binary" "${check[@]}" "$@" "$name" out.txt < "$input" > /dev/null 2> .errors)
  local status=$?
  if [ $status -ne 0 ]; then echo "exit status $status with ${check[*]} $*"; cat "$scratch/.errors"; exit 1; fi
  if [ ${#check[@]} -eq 0 ]; then
    cmp "$expected" "$scratch/out.txt" || { echo "with $*"; exit 1; }
    return
  fi
  if [ -s "$scratch/.errors" ]; then echo "standard error under --check $*:"; cat "$scratch/.errors"; exit 1; fi
  for made in out.txt TEMP.FIL; do
    if [ -e "$scratch/$made" ]; then echo "--check $* left $made behind"; exit 1; fi
  done
}

if [ -f "$base.options" ]; then
  while read -r -a options; do
    expected=$base.expected
    count=${#options[@]}
    if ((count >= 2)) && [ "${options[count - 2]}" = "=>" ]; then
      expected=$(dirname "$template")/${options[count - 1]}
      options=("${options[@]:0:count-2}")
    fi
    run "$expected" /dev/null "${options[@]}"
  done < "$base.options"
elif [ -f "$base.answers" ]; then
  run "$base.expected" "$base.answers" -M
else
  run "$base.expected" /dev/null
fi
