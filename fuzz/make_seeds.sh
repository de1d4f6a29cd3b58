#!/usr/bin/env bash
# Builds the fuzzers' seed corpora from the end-to-end cases: every case
# becomes one program input (its template, its standard input and its other
# files, in the layout of fuzz_input.h), and every template file becomes
# expression inputs (the whole text, and the contents of its fields).
#   make_seeds.sh CASES_DIR PROGRAM_CORPUS EVALUATE_CORPUS
set -euo pipefail
cases=$1
program_corpus=$2
evaluate_corpus=$3
mkdir -p "$program_corpus" "$evaluate_corpus"
mark=$'\x1e\x1e'

while IFS= read -r -d '' cmd; do
  dir=$(dirname "$cmd")
  seed=$(echo "${dir#"$cases"/}" | tr '/' '_')
  read -r -a arguments < "$cmd" || true
  flags=0 template="" output=""
  for argument in ${arguments[@]+"${arguments[@]}"}; do
    if [[ $argument == *-* ]]; then
      if [[ $argument == *M* ]]; then flags=$((flags | 4)); fi
    elif [ -z "$template" ]; then
      template=$argument
    else
      output=$argument
    fi
  done
  case $output in
    CON: | con:) flags=$((flags | 1)) ;;
    PRN: | prn: | LST: | lst:) flags=$((flags | 2)) ;;
    AUX: | aux:) flags=$((flags | 3)) ;;
  esac
  [ -n "$template" ] && [ -f "$dir/files/$template" ] || continue
  {
    printf "\\x$(printf %02x "$flags")"
    cat "$dir/files/$template"
    printf '%s' "$mark"
    if [ -f "$dir/stdin" ]; then cat "$dir/stdin"; fi
    for file in "$dir"/files/*; do
      name=$(basename "$file")
      [ -f "$file" ] && [ "$name" != "$template" ] || continue
      printf '%s%s\n' "$mark" "$name"
      cat "$file"
    done
  } > "$program_corpus/$seed"
  for file in "$dir"/files/*; do
    [ -f "$file" ] || continue
    name=$seed-$(basename "$file")
    { printf '\x01'; cat "$file"; } > "$evaluate_corpus/$name"
    if grep -q '\[\[' "$file"; then
      { printf '\x01'; grep -ao '\[\[[^]]*\]\]' "$file" | sed -e 's/^\[\[//' -e 's/\]\]$//'; } \
        > "$evaluate_corpus/$name-fields" || true
    fi
  done
done < <(find "$cases" -name cmd -type f -print0 | sort -z)
