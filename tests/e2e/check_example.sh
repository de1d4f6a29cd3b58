#!/usr/bin/env bash
# Runs one shipped example as run_example.sh does, under --check: every
# document is made and none is written, so the run ends with status 0 (the
# examples are free of reports and warnings) and leaves neither the output
# nor the work file behind.
set -u
binary=$1
template=$2
base=${template%.txt}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$(dirname "$template")"/* "$scratch/"
name=$(basename "$template")
check() {  # status
  if [ "$1" -ne 0 ]; then echo "exit status $1 under --check ${options[*]}"; cat "$scratch/.err"; exit 1; fi
  if [ -s "$scratch/.err" ]; then echo "standard error is not empty:"; cat "$scratch/.err"; exit 1; fi
  for made in out.txt TEMP.FIL; do
    if [ -e "$scratch/$made" ]; then echo "--check left $made behind"; exit 1; fi
  done
}
options=()
if [ -f "$base.options" ]; then
  while read -r -a options; do
    count=${#options[@]}
    # The document a line names after "=>" is run_example.sh's business.
    if ((count >= 2)) && [ "${options[count - 2]}" = "=>" ]; then options=("${options[@]:0:count-2}"); fi
    (cd "$scratch" && "$binary" --check "${options[@]}" "$name" out.txt < /dev/null > /dev/null 2> .err)
    check $?
  done < "$base.options"
elif [ -f "$base.answers" ]; then
  (cd "$scratch" && "$binary" --check -M "$name" out.txt < "$base.answers" > /dev/null 2> .err)
  check $?
else
  (cd "$scratch" && "$binary" --check "$name" out.txt < /dev/null > /dev/null 2> .err)
  check $?
fi
