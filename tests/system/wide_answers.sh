#!/usr/bin/env bash
# An answers file whose header names a million columns: each #input finds its
# column at once, so 10,000 letters of three answers each take no longer than
# a narrow file's would (searched from the start, they took over 20 seconds).
source "$(dirname "$0")/common.sh"

# The header: A, then c2 to c999998, then B and C; each row gives A a value.
{
  seq -f 'c%.0f' 2 999998 | paste -sd, | sed 's/^/A,/; s/$/,B,C/'
  seq 1 10000
} > wide.csv
printf '#input A,,first\n#input B,,second\n#input C,,third\nrow A.\n' > letter.txt
timeout 10 "$binary" --quiet --answers=wide.csv letter.txt out.txt > /dev/null 2> err.txt
check "the wide answers file is read within ten seconds" test $? -eq 0
check "every row makes its letter" cmp -s out.txt <(seq -f 'row %.0f.' 1 10000)
check "the columns are found" test "$(grep -c 'No column' err.txt)" -eq 0
finish
