#!/usr/bin/env bash
# Two runs in one folder share the work file TEMP.FIL: the second waits for
# the first, so each document holds its own template's lines only.
source "$(dirname "$0")/common.sh"

# Larger than the work file copy kept in memory, so that the passes read the
# work file itself while the other run would write it.
for name in a b; do
  for ((i = 0; i < 40000; i++)); do echo "template $name, line $i of a long text"; done > $name.txt
done

"$binary" --quiet a.txt a.out > /dev/null 2> a.err &
first=$!
"$binary" --quiet b.txt b.out > /dev/null 2> b.err &
second=$!
wait $first
check "the first run ends with status 0" test $? -eq 0
wait $second
check "the second run ends with status 0" test $? -eq 0
check "each document holds its own template (a)" cmp -s a.txt a.out
check "each document holds its own template (b)" cmp -s b.txt b.out

# A run that finds the work file held says so once and goes on when it is free.
waiting="vantorell: waiting for the work file 'TEMP.FIL', which another run holds"
printf 'short\n' > c.txt
# The holder lets go once the run has said that it waits (or after ten seconds).
flock TEMP.FIL -c 'touch held; i=0; while [ ! -s c.err ] && [ $i -lt 1000 ]; do
  sleep 0.01; i=$((i + 1)); done; touch released' &
holder=$!
while [ ! -e held ]; do sleep 0.01; done
"$binary" --quiet c.txt c.out > /dev/null 2> c.err
check "the waiting run ends with status 0" test $? -eq 0
check "the waiting run has finished after the holder" test -e released
check "the waiting run says once that it waits" same c.err "$waiting"$'\n'
check "the waiting run writes its document" same c.out $'short\n'
wait $holder
finish
