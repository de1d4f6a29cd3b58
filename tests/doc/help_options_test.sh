#!/usr/bin/env bash
# Every option that "vantorell --help" prints is described in the manual page
# and in the README, and offered by the bash completion.
set -u
binary=$1
page=$2
completion=$3
readme=$4

if ! command -v groff > /dev/null; then
  echo "FAIL: groff is not installed (apt-get install -y groff-base), so the manual page cannot be read"
  exit 1
fi

help=$("$binary" --help < /dev/null) || { echo "FAIL: --help ended with status $?"; exit 1; }
# Long options anywhere in the text; short options and a lone "--" where a
# line of the option list begins.
mapfile -t options < <(
  {
    grep -oE -- '(^|[^[:alnum:]-])--[a-z][a-z-]*' <<< "$help" | sed -E 's/^[^-]//'
    grep -oE -- '^ +(-[A-Za-z]|--)( |,|$)' <<< "$help" | tr -d ' ,'
  } | sort -u)
if [ ${#options[@]} -eq 0 ]; then
  echo "FAIL: no option found in the output of --help"
  exit 1
fi

manual=$(groff -man -Tascii -P-cbou "$page" 2> /dev/null)
failed=0
for option in "${options[@]}"; do
  if ! grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|\$)" <<< "$manual"; then
    echo "FAIL: $option is in --help but not in the manual page"
    failed=1
  fi
  if ! grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|\$)" "$readme"; then
    echo "FAIL: $option is in --help but not in the README"
    failed=1
  fi
  offered=$(bash -c 'source "$1"; COMP_WORDS=(vantorell "$2"); COMP_CWORD=1; _vantorell
                     printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$option" 2> /dev/null)
  if ! grep -qxE -- "$option=?" <<< "$offered"; then
    echo "FAIL: $option is in --help but the bash completion does not offer it"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "checked ${#options[@]} options: ${options[*]}"
exit $failed
