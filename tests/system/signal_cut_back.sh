#!/usr/bin/env bash
# A run ended by SIGINT, SIGTERM or SIGHUP cuts its output back to the size it
# had before the document being written, and still ends by the signal.
source "$(dirname "$0")/common.sh"
set -m  # background runs keep the default action of SIGINT

size() { stat -c %s "$1"; }

# run_stopped TEMPLATE SIGNAL BEYOND ANSWERS: the run with its console in a pipe
# that is never read, signalled once its output holds more than BEYOND bytes.
run_stopped() {
  rm -f console
  mkfifo console
  exec 3<> console
  printf 'earlier text\n' > out.txt
  "$binary" --quiet -M "$1" out.txt > console 2> /dev/null <<< "$4" &
  local run=$!
  local tries=0
  while [ "$(size out.txt)" -le "$3" ] && [ $tries -lt 2000 ]; do
    sleep 0.01
    tries=$((tries + 1))
  done
  sleep 0.2
  kill -s "$2" $run
  wait $run 2> /dev/null
  status=$?
  exec 3<&-
}

# The first document of the output.
stopping_template 400 > one.txt
for signal in INT TERM HUP; do
  run_stopped one.txt $signal 13 ""
  number=$(kill -l $signal)
  check "$signal ends the run by the signal" test $status -eq $((128 + number))
  check "$signal leaves the output as it was" same out.txt $'earlier text\n'
done

# The second document of a series: the first stays whole.
stopping_template 100 '#input NAME,,name' > series.txt
printf 'earlier text\n' > whole.txt
"$binary" --quiet series.txt whole.txt <<< "Ann" > /dev/null 2>&1
run_stopped series.txt TERM "$(size whole.txt)" $'Ann\nBob'
check "TERM ends the series by the signal" test $status -eq 143
check "the finished document stays, the half-written one goes" cmp -s whole.txt out.txt
finish
