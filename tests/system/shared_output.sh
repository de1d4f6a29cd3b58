#!/usr/bin/env bash
# An output shared with other writers and a series that waits for its answers:
# finished letters are in the file before the run waits, a cut-back removes
# only the run's own bytes, runs in other folders do not interleave their
# documents, and an output removed or replaced during the run is said.
source "$(dirname "$0")/common.sh"
set -m  # background runs keep the default action of SIGINT

# poll SECONDS COMMAND...: waits until the command succeeds, at most SECONDS.
poll() {
  local tries=$(($1 * 100))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.01
  done
}
letters() { [ "$(grep -cs '^Dear ' "$1")" = "$2" ]; }

# series FOLDER OUTPUT: a -M series in FOLDER into OUTPUT, its answers from the
# FIFO FOLDER/answers, which descriptor 4 holds open for writing.
series() {
  rm -f "$1/answers"
  mkfifo "$1/answers"
  # Answers that end with a line end make one more, empty letter; its warning is not what is checked.
  (cd "$1" && exec "$binary" --quiet --no-warnings -M letter.txt "$2" < answers > /dev/null 2> err.txt) &
  run=$!
  exec 4> "$1/answers"
}

mkdir a b
printf '#input NAME,,name\nDear NAME, from a\n' > a/letter.txt
printf '#input NAME,,name\nDear NAME, from b\n' > b/letter.txt

# Three letters finished, then a signal while the series waits for the fourth answer.
series a out.txt
printf 'Ann\nBob\nCid\n' >&4
poll 5 letters a/out.txt 3
sleep 0.2
kill -TERM $run
wait $run
check "a waiting series ended by TERM ends by the signal" test $? -eq 143
exec 4>&-
check "the finished letters of a waiting series stay" \
  same a/out.txt $'Dear Ann, from a\nDear Bob, from a\nDear Cid, from a\n'

# A signal while the next letter waits to open its message device (a FIFO
# that nobody reads): the finished letter is in the file all the same.
printf '#input NAME,,name\nDear NAME\n[[M NAME]]\n[[P to NAME ]]\n' > a/message.txt
rm -f a/out.txt a/device
mkfifo a/device
(cd a && exec "$binary" --quiet -M message.txt out.txt > /dev/null 2> err.txt <<< $'note.txt\ndevice') &
run=$!
poll 5 test -s a/note.txt
sleep 0.3
kill -TERM $run
wait $run
check "a letter ended by TERM while its message waits ends by the signal" test $? -eq 143
(cd a && "$binary" --quiet -M message.txt first.txt > /dev/null 2>&1 <<< 'note.txt')
check "the finished letter stays when the next one waits for its message device" \
  cmp -s a/out.txt <(head -n 3 a/first.txt)

# A signal while the next letter waits for the output's lock: the finished
# letter goes to the file once the lock is free.
printf '#input NAME,,name\n#include NAME\n' > a/choose.txt
printf 'a short letter\n' > a/short.txt
for ((i = 0; i < 4000; i++)); do echo "[[ 0 ]] line $i of a letter too long to hold back"; done > a/longer.txt
rm -f a/out.txt held
touch a/out.txt
flock a/out.txt -c 'touch held; sleep 1' &
holder=$!
poll 5 test -e held
(cd a && exec "$binary" --quiet -M choose.txt out.txt > /dev/null 2> err.txt <<< $'short.txt\nlonger.txt') &
run=$!
poll 5 test -s a/err.txt
kill -TERM $run
wait $run
check "a letter ended by TERM while it waits for the output ends by the signal" test $? -eq 143
wait $holder
check "the finished letter goes to the file when a signal comes while the next one waits" \
  same a/out.txt $'a short letter\n'

# A run in another folder appends to the output while the first waits: the
# first run's cut-back leaves what the other wrote.
printf 'earlier text\n' > out.txt
series a ../out.txt
printf 'Ann\n' >&4
poll 5 letters out.txt 1
(cd b && "$binary" --quiet -M letter.txt ../out.txt > /dev/null 2>&1 <<< $'Bob\nCid')
check "the other run ends with status 0" test $? -eq 0
kill -TERM $run
wait $run
exec 4>&-
check "the cut-back leaves what another run wrote" same out.txt "earlier text
Dear Ann, from a
Dear Bob, from b
Dear Cid, from b
Dear , from b
"

# A document half-written (the run stopped by a console nobody reads) after
# which another program appends: the cut-back removes nothing and says so.
stopping_template 400 > long.txt
mkfifo console
exec 3<> console
printf 'earlier text\n' > out.txt
"$binary" --quiet long.txt out.txt > console 2> err.txt < /dev/null &
run=$!
poll 5 test "$(stat -c %s out.txt)" -gt 100000
sleep 0.2
echo "appended by another program" >> out.txt
kill -TERM $run
wait $run
exec 3<&-
check "the appended line stays" test "$(tail -n 1 out.txt)" = "appended by another program"
check "the run says that it could not cut back" same err.txt \
  "vantorell: 'out.txt': the document being written stays in part, since another program wrote to the file after it"$'\n'

# Eight runs in eight folders write six letters of 100 KB each (the last
# one with an empty answer) into one output: every letter is whole, in one piece.
for ((r = 0; r < 8; r++)); do
  mkdir "r$r"
  {
    echo '#input NAME,,name'
    # A field on every line: the letter is written in pieces, not at once.
    for ((i = 0; i < 2000; i++)); do echo "run $r line [[ $i ]] of letter NAME"; done
  } > "r$r/letter.txt"
done
rm -f out.txt
runs=()
fds=()
for ((r = 0; r < 8; r++)); do
  mkfifo "r$r/answers"
  (cd "r$r" && exec "$binary" --quiet --no-warnings -M letter.txt ../out.txt < answers > /dev/null 2> err.txt) &
  runs+=($!)
done
# The answers reach all eight at once, so that their letters are written together.
for ((r = 0; r < 8; r++)); do exec {fd}> "r$r/answers"; fds+=($fd); done
for fd in "${fds[@]}"; do printf '1\n2\n3\n4\n5\n' >&$fd; done
for fd in "${fds[@]}"; do exec {fd}>&-; done
statuses=0
for run in "${runs[@]}"; do wait "$run" || statuses=$((statuses + 1)); done
check "eight runs into one output end with status 0" test $statuses -eq 0
check "every letter of eight runs is whole, in one piece" awk '
  { key = $2 " " $7
    if ($4 != expect || ($4 != 0 && key != last)) bad = 1
    expect = $4 == 1999 ? 0 : $4 + 1; last = key; if ($4 == 1999) done++ }
  END { exit !(bad == 0 && done == 48 && NR == 96000) }' out.txt
check "a waiting run says so once, or nothing" bash -c 'for e in r*/err.txt; do
  [ ! -s "$e" ] || [ "$(cat "$e")" = "vantorell: waiting for the output '"'"'../out.txt'"'"', which another run is writing a document to" ] || exit 1; done'

# A run that finds the output held says so once and writes its document when
# the holder lets go (or after ten seconds).
printf 'short\n' > c.txt
rm -f out.txt held released
touch out.txt
flock out.txt -c 'touch held; i=0; while [ ! -s c.err ] && [ $i -lt 1000 ]; do
  sleep 0.01; i=$((i + 1)); done; touch released' &
holder=$!
poll 5 test -e held
"$binary" --quiet c.txt out.txt > /dev/null 2> c.err
check "the run waiting for the output ends with status 0" test $? -eq 0
check "the waiting run has written after the holder" test -e released
check "the run waiting for the output says so once" same c.err \
  "vantorell: waiting for the output 'out.txt', which another run is writing a document to"$'\n'
check "the waiting run writes its document" same out.txt $'short\n'
wait $holder

# The output removed, or replaced by another file, during a series.
for how in removed replaced; do
  rm -f a/out.txt
  series a out.txt
  printf 'Ann\n' >&4
  poll 5 letters a/out.txt 1
  if [ $how = removed ]; then rm a/out.txt; else echo other > a/other.txt && mv a/other.txt a/out.txt; fi
  printf 'Bob\n' >&4
  exec 4>&-
  wait $run
  check "an output $how during the run ends with status 1" test $? -eq 1
  check "an output $how during the run is said" same a/err.txt "Fatal Error:-
Cannot write output file 
vantorell: cannot write output 'out.txt': its name no longer leads to the file written (removed or replaced during the run)
"
done
finish
