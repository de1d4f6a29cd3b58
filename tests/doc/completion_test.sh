#!/usr/bin/env bash
# The bash completion completes the value of a long option given whole or
# shortened to a prefix that no other long option shares, and file names
# after a prefix that several share.
set -u
completion=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/tally.csv"

# Each case: the words after "vantorell" (the last one being completed), a
# tab, and what the completion offers, in order and blank-separated.
cases=(
  $'--codepage 8\t850 858 866'
  $'--cod 8\t850 858 866'
  $'--co = 12\t1252'
  $'--answers-s t\ttab'
  $'--answers-separator t\ttab'
  $'--an t\ttally.csv'
  $'--qu t\ttally.csv'
  $'--an\t--answers= --answers-separator='
  $'--se\t--seed='
)
failed=0
for case in "${cases[@]}"; do
  words=${case%%$'\t'*}
  expected=${case#*$'\t'}
  offered=$(cd "$scratch" && bash -c 'source "$1"; shift; COMP_WORDS=(vantorell "$@"); COMP_CWORD=$#
                                       _vantorell; echo "${COMPREPLY[*]}"' completion "$completion" $words 2> /dev/null)
  if [ "$offered" != "$expected" ]; then
    echo "FAIL: vantorell $words<TAB> offers '$offered', not '$expected'"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "checked ${#cases[@]} completions"
exit $failed
