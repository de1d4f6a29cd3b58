#!/usr/bin/env bash
# The option list of "vantorell --help" and the manual page's OPTIONS agree:
# the same options in the same order, each with the same value, and the
# paragraph of each in the manual page begins with its line of --help.
set -u
binary=$1
page=$2

if ! command -v groff > /dev/null; then
  echo "FAIL: groff is not installed (apt-get install -y groff-base), so the manual page cannot be read"
  exit 1
fi

help=$("$binary" --help < /dev/null) || { echo "FAIL: --help ended with status $?"; exit 1; }
# "  --name=VALUE   text" begins an entry; lines indented further continue it.
help_entries=$(awk '
  /^  -/ { if (tag != "") print tag "\t" text; tag = $1; sub(/^ *[^ ]+ */, ""); text = $0; next }
  tag != "" && /^      +[^ ]/ { sub(/^ +/, ""); text = text " " $0; next }
  tag != "" { print tag "\t" text; tag = "" }
  END { if (tag != "") print tag "\t" text }' <<< "$help")

# Rendered with lines long enough to hold a paragraph each: an entry of OPTIONS
# is a line indented 7 that begins with "-", its text on the same line after
# the tag or on the next.
manual=$(groff -man -Tascii -P-cbou -rLL=5000n "$page" 2> /dev/null)
man_entries=$(awk '
  /^[^ ]/ { in_options = ($0 == "OPTIONS"); next }
  !in_options { next }
  pending != "" { sub(/^ +/, ""); print pending "\t" $0; pending = ""; next }
  /^       -/ { tag = $1; sub(/^ *[^ ]+ */, ""); if ($0 == "") pending = tag; else print tag "\t" $0 }' \
  <<< "$manual")

if [ -z "$help_entries" ] || [ -z "$man_entries" ]; then
  echo "FAIL: no option found in --help or in the manual page's OPTIONS"
  exit 1
fi
help_tags=$(cut -f1 <<< "$help_entries")
man_tags=$(cut -f1 <<< "$man_entries")
if [ "$help_tags" != "$man_tags" ]; then
  echo "FAIL: the options of --help and of the manual page differ (--help left, manual right):"
  diff <(echo "$help_tags") <(echo "$man_tags")
  exit 1
fi

squeeze() { tr -s ' ' <<< "$1"; }
failed=0
while IFS=$'\t' read -r tag text; do
  expected=$(squeeze "${text^}.")
  described=$(squeeze "$(awk -F'\t' -v tag="$tag" '$1 == tag { print $2; exit }' <<< "$man_entries")")
  if [[ $described != "$expected"* ]]; then
    echo "FAIL: the manual page describes $tag otherwise than --help"
    echo "  --help: $expected"
    echo "  manual: $described"
    failed=1
  fi
done <<< "$help_entries"
[ $failed -eq 0 ] && echo "checked $(wc -l <<< "$help_tags") options:" $help_tags
exit $failed
