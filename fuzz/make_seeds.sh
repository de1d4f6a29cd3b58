#!/usr/bin/env bash
# Builds the fuzzers' seed corpora from the end-to-end cases: every case
# becomes one program input (its template, its standard input or its CSV
# file, its other files and its long options, in the layout of
# fuzz_input.h and program_fuzzer.cpp), every template file becomes
# expression inputs (the whole text, and the contents of its fields), and
# every CSV file of the cases and of the examples becomes CSV inputs, one
# for each of the separators comma, semicolon and tab that it holds.
#   make_seeds.sh CASES_DIR PROGRAM_CORPUS EVALUATE_CORPUS [CSV_CORPUS]
set -euo pipefail
cases=$1
program_corpus=$2
evaluate_corpus=$3
csv_corpus=${4:-}
examples=$(dirname "$0")/../examples
mkdir -p "$program_corpus" "$evaluate_corpus"
mark=$'\x1e\x1e'

byte() { printf "\\x$(printf %02x "$1")"; }

while IFS= read -r -d '' cmd; do
  dir=$(dirname "$cmd")
  seed=$(echo "${dir#"$cases"/}" | tr '/' '_')
  read -r -a arguments < "$cmd" || true
  flags=0 options=0 more_options=0 template="" output="" answers="" names_only=false value_of=""
  for argument in ${arguments[@]+"${arguments[@]}"}; do
    if [ -n "$value_of" ]; then
      # The value of a long option given as the next argument.
      [ "$value_of" = answers ] && answers=$argument
      value_of=""
    elif ! $names_only && [ "$argument" = -- ]; then
      names_only=true
    elif ! $names_only && [[ $argument == --* ]]; then
      case $argument in
        --answers=-) options=$((options | 2)) ;;
        --answers=*) options=$((options | 1)) answers=${argument#--answers=} ;;
        --answers) options=$((options | 3)) value_of=answers ;;
        --answers-separator=\;) options=$((options | 4)) ;;
        --answers-separator | --seed | --codepage) value_of=other ;;
        --quiet) options=$((options | 8)) ;;
        --strict) options=$((options | 16)) ;;
        --seed=*) options=$((options | 32)) ;;
        --safe) options=$((options | 64)) ;;
        --codepage=*) options=$((options | 128)) ;;
        # The second option byte: the fuzzer's own list and pattern stand for the case's.
        --records=*) more_options=$((more_options | 64)) ;;
        --output-each=*) more_options=$((more_options | 128)) ;;
      esac
    elif ! $names_only && [[ $argument == *-* ]]; then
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
    byte "$flags"
    cat "$dir/files/$template"
    printf '%s' "$mark"
    # The standard input section is the CSV text when the answers come from a file.
    if [ -n "$answers" ]; then
      if [ -f "$dir/files/$answers" ]; then cat "$dir/files/$answers"; fi
    elif [ -f "$dir/stdin" ]; then
      cat "$dir/stdin"
    fi
    for file in "$dir"/files/*; do
      name=$(basename "$file")
      [ -f "$file" ] && [ "$name" != "$template" ] || continue
      printf '%s%s\n' "$mark" "$name"
      cat "$file"
    done
    if [ "$options" -ne 0 ] || [ "$more_options" -ne 0 ]; then
      printf '%s--\n' "$mark"
      byte "$options"
      [ "$more_options" -ne 0 ] && byte "$more_options"
    fi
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

# A CSV input is its separator byte followed by the text (see csv_fuzzer.cpp).
if [ -n "$csv_corpus" ]; then
  mkdir -p "$csv_corpus"
  while IFS= read -r -d '' file; do
    case $file in
      "$cases"/*) seed=$(echo "${file#"$cases"/}" | tr '/' '_') ;;
      *) seed=examples_$(basename "$file") ;;
    esac
    for separator in , ';' $'\t'; do
      if grep -qF -- "$separator" "$file"; then
        { printf '%s' "$separator"; cat "$file"; } > "$csv_corpus/$seed-$(printf %02x "'$separator")"
      fi
    done
  done < <(find "$cases" "$examples" -name '*.csv' -type f -print0 | sort -z)
fi
