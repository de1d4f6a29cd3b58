#!/usr/bin/env bash
# --output-each on a real file system: a 10,000-record merge into 10,000
# files holds, file by file, the bytes that the same merge appends to one
# output; a series refused for a name (two records sharing one, a file that
# exists) leaves its folder exactly as it was, without a temporary file.
source "$(dirname "$0")/common.sh"

printf '#input NAME,,Name\n#input TOWN,,Town\nDear NAME of TOWN,\n  Item [[C 2.5 ]]\n  Item [[  3   ]]\n  Sum  [[T S   ]]\n[[P Letter for NAME ]]\n' > letter.txt
{
  echo NAME,TOWN
  seq 1 10000 | awk '{ printf "Name %d,\"Town\n%d\"\n", $1, $1 % 97 }'
} > people.csv

"$binary" --quiet --answers=people.csv letter.txt one.txt > one.console 2>&1
check "the merge into one file ends with status 0" test $? -eq 0
mkdir sent
"$binary" --quiet --answers=people.csv --output-each='sent/{n:5}.txt' letter.txt > each.console 2>&1
check "the merge into a file per letter ends with status 0" test $? -eq 0
check "10,000 files, nothing else in the folder" test "$(ls -A sent | wc -l)" -eq 10000
check "the last letter has its number" test -f sent/10000.txt
check "the files hold what the one output holds" cmp -s <(cat sent/*.txt) one.txt
check "the console is the same" cmp -s each.console one.console

mkdir named
"$binary" --quiet --answers=people.csv --records=9990- --output-each='named/{NAME}.txt' letter.txt > /dev/null 2>&1
check "names from answers: status 0" test $? -eq 0
check "names from answers: one file each" test "$(ls -A named | wc -l)" -eq 11
check "names from answers: the letter of the last record" cmp -s named/'Name 10000.txt' sent/10000.txt

# The last record gives the first one's name: nothing is written.
cp people.csv twice.csv
echo 'Name 1,Town' >> twice.csv
mkdir refused
printf 'last month\n' > refused/keep.txt
"$binary" --quiet --answers=twice.csv --output-each='refused/{NAME}.txt' letter.txt > /dev/null 2> err.txt
check "two records one name: status 1" test $? -eq 1
check "two records one name: the report names both" \
  grep -qx "vantorell: cannot open output 'refused/Name 1.txt': record 1 (row 2) and record 10001 (row 10002) would both be written to it" err.txt
check "two records one name: the folder is as it was" test "$(ls -A refused)" = keep.txt

# A file that exists stops the series before any file has its name.
printf 'last month\n' > refused/00002.txt
"$binary" --quiet --answers=people.csv --output-each='refused/{n:5}.txt' letter.txt > /dev/null 2>&1
check "a file that exists: status 1" test $? -eq 1
check "a file that exists: the folder is as it was" test "$(ls -A refused | paste -sd' ')" = "00002.txt keep.txt"
check "a file that exists: it is kept" same refused/00002.txt $'last month\n'
"$binary" --quiet --answers=people.csv --records=1-3 --force --output-each='refused/{n:5}.txt' letter.txt > /dev/null 2>&1
check "with --force: status 0" test $? -eq 0
check "with --force: the file is replaced" cmp -s refused/00002.txt sent/00002.txt

# A signal in the middle of the series (its console a pipe that nobody reads,
# so that the messages stop it) removes the letters written so far with the
# temporary folder: the folder is as it was, and the signal still ends the run.
set -m  # a background run keeps the default action of SIGINT
mkdir stopped
printf 'last month\n' > stopped/keep.txt
line=$(printf 'x%.0s' {1..400})
printf '#input NAME,,Name\nDear NAME\n[[P %s ]]\n' "$line" > talkative.txt
mkfifo console
exec 3<> console
"$binary" --quiet --answers=people.csv --output-each='stopped/{n}.txt' talkative.txt > console 2> /dev/null &
run=$!
for ((tries = 0; tries < 500; tries++)); do
  [ "$(find stopped -name '*[0-9]' | wc -l)" -gt 3 ] && break
  sleep 0.01
done
check "the series was stopped with letters written" test "$(find stopped -name '*[0-9]' | wc -l)" -gt 3
kill -s INT $run
wait $run 2> /dev/null
status=$?
exec 3<&-
check "INT ends the series by the signal" test $status -eq 130
check "INT leaves the folder as it was" test "$(ls -A stopped)" = keep.txt
finish
