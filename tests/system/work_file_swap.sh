#!/usr/bin/env bash
# A work file that is not the run's own: a hard link to another file or a FIFO
# is refused at once, and removing TEMP.FIL while runs go on leaves each its
# own work file.
source "$(dirname "$0")/common.sh"

printf 'a line\n' > in.txt
# refused KIND REASON: a TEMP.FIL made by the caller is refused, within ten seconds.
refused() {
  timeout 10 "$binary" --quiet in.txt out.txt > /dev/null 2> err.txt < /dev/null
  check "a work file that is $1 ends the run with status 1" test $? -eq 1
  check "a work file that is $1 is said" same err.txt "Fatal Error:-
Cannot open output file 
vantorell: cannot create work file 'TEMP.FIL': $2
"
  check "a work file that is $1: no document" test ! -e out.txt
  rm -f TEMP.FIL
}

printf 'precious\n' > precious.txt
ln precious.txt TEMP.FIL
refused "a hard link" "it has more than one link"
check "the file linked to is left as it was" same precious.txt $'precious\n'
mkfifo TEMP.FIL
refused "a FIFO" "it is not a regular file"

# Eight runs at once while TEMP.FIL is removed again and again: every run
# writes its own document. Large templates, so that the passes read the work
# file itself.
for ((r = 0; r < 8; r++)); do
  for ((i = 0; i < 30000; i++)); do echo "template $r, line $i of a long text"; done > "t$r.txt"
done
(while [ ! -e stop ]; do rm -f TEMP.FIL; done) &
remover=$!
runs=()
for ((r = 0; r < 8; r++)); do
  "$binary" --quiet "t$r.txt" "o$r.txt" > /dev/null 2> "e$r.txt" &
  runs+=($!)
done
statuses=0
for run in "${runs[@]}"; do wait "$run" || statuses=$((statuses + 1)); done
touch stop
wait $remover
check "eight runs with TEMP.FIL removed meanwhile end with status 0" test $statuses -eq 0
mixed=0
for ((r = 0; r < 8; r++)); do cmp -s "t$r.txt" "o$r.txt" || mixed=$((mixed + 1)); done
check "each of eight runs writes its own template" test $mixed -eq 0
# Another user holding TEMP.FIL through a read-only descriptor: the run says
# whose lock it waits for (only root can be another user here).
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
  rm -f TEMP.FIL out.txt held
  chmod 755 .
  touch TEMP.FIL
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    flock -s TEMP.FIL -c 'exec sleep 10' < TEMP.FIL &
  holder=$!
  i=0
  until sleeper=$(pgrep -P $holder) || [ $i -ge 500 ]; do
    sleep 0.01
    i=$((i + 1))
  done
  "$binary" --quiet in.txt out.txt > /dev/null 2> err.txt &
  run=$!
  i=0
  until [ "$(wc -l < err.txt)" -ge 2 ] || [ $i -ge 500 ]; do
    sleep 0.01
    i=$((i + 1))
  done
  kill "$sleeper"
  wait $holder
  wait $run
  check "the run waiting for another user's lock ends with status 0" test $? -eq 0
  check "the run says whose lock it waits for" grep -qx \
    "vantorell: the lock is held by process [0-9]* of user 'nobody'; the run waits until it lets go" \
    err.txt
  check "the run waiting for another user's lock writes its document" same out.txt $'a line\n'
fi
finish
