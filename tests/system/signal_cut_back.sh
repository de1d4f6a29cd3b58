#!/usr/bin/env bash
# A run ended by SIGINT, SIGTERM or SIGHUP cuts its output back to the size it
# had before the document being written, and still ends by the signal.
source "$(dirname "$0")/common.sh"
set -m  # background runs keep the default action of SIGINT

# A document of some 400 KB, more than the output buffer holds, with messages
# to the console in its middle: with a console that nobody reads, the run
# stops there once the pipe is full, its document half-written.
make_template() {  # MESSAGES [DIRECTIVE]
  local i line
  line=$(printf 'x%.0s' {1..400})
  {
    if [ $# -gt 1 ]; then echo "$2"; fi
    for ((i = 0; i < 5000; i++)); do echo "text line $i of the document, long enough to count"; done
    for ((i = 0; i < $1; i++)); do echo "[[P $line]]"; done
    echo "the last line"
  }
}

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
make_template 400 > one.txt
for signal in INT TERM HUP; do
  run_stopped one.txt $signal 13 ""
  number=$(kill -l $signal)
  check "$signal ends the run by the signal" test $status -eq $((128 + number))
  check "$signal leaves the output as it was" same out.txt $'earlier text\n'
done

# The second document of a series: the first stays whole.
make_template 100 '#input NAME,,name' > series.txt
printf 'earlier text\n' > whole.txt
"$binary" --quiet series.txt whole.txt <<< "Ann" > /dev/null 2>&1
run_stopped series.txt TERM "$(size whole.txt)" $'Ann\nBob'
check "TERM ends the series by the signal" test $status -eq 143
check "the finished document stays, the half-written one goes" cmp -s whole.txt out.txt
finish
