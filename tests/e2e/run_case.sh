#!/usr/bin/env bash
# Runs one end-to-end case: the real binary in a scratch directory.
#
# A case is a folder holding:
#   cmd       the arguments, one line, split at blanks (required)
#   stdin     what standard input gives (optional; empty otherwise)
#   files/    files put into the scratch directory before the run (optional)
#   expect/   files that must exist afterwards with exactly these bytes
#   absent    names, one a line, that must not exist afterwards (optional)
#   stdout    the expected standard output (optional: empty otherwise)
#   stderr    the expected standard error (optional: empty otherwise)
#   status    the expected exit status (optional: 0 otherwise)
set -u
binary=$1
case_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ -d "$case_dir/files" ]; then cp -R "$case_dir/files/." "$scratch/"; fi
read -r -a arguments < "$case_dir/cmd" || true
stdin_file=/dev/null
if [ -f "$case_dir/stdin" ]; then stdin_file="$case_dir/stdin"; fi

(cd "$scratch" && timeout 20 "$binary" "${arguments[@]}" < "$stdin_file" > "$scratch/.stdout" 2> "$scratch/.stderr")
status=$?

failed=0
expect_same() {  # expected-file actual-file label
  if ! cmp -s "$1" "$2"; then
    echo "MISMATCH: $3"
    echo "--- expected"; od -c "$1" | head -40
    echo "--- actual"; od -c "$2" | head -40
    failed=1
  fi
}

expected_status=0
if [ -f "$case_dir/status" ]; then expected_status=$(cat "$case_dir/status"); fi
if [ "$status" != "$expected_status" ]; then
  echo "MISMATCH: exit status $status, expected $expected_status"
  failed=1
fi
for stream in stdout stderr; do
  expected=/dev/null
  if [ -f "$case_dir/$stream" ]; then expected="$case_dir/$stream"; fi
  expect_same "$expected" "$scratch/.$stream" "$stream"
done
if [ -d "$case_dir/expect" ]; then
  while IFS= read -r -d '' file; do
    name=${file#"$case_dir/expect/"}
    if [ ! -f "$scratch/$name" ]; then
      echo "MISSING: $name"
      failed=1
    else
      expect_same "$file" "$scratch/$name" "$name"
    fi
  done < <(find "$case_dir/expect" -type f -print0)
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r name; do
    if [ -n "$name" ] && [ -e "$scratch/$name" ]; then
      echo "UNEXPECTED: $name exists"
      failed=1
    fi
  done < "$case_dir/absent"
fi
exit $failed
