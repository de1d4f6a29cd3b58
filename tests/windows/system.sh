#!/usr/bin/env bash
# The Windows build against the system under Wine: Ctrl-C cuts a document
# back, two runs share the work file in turn, the code pages read as the
# Linux build reads them, and the printer is the spooler's default one.
#   system.sh PROGRAM-UNDER-WINE LINUX-PROGRAM
source "$(dirname "$0")/../system/common.sh"
linux=$2
set -m  # background runs keep the default action of SIGINT

size() { stat -c %s "$1"; }

# Ctrl-C: Wine hands SIGINT to the program as the console's Ctrl-C event. A
# document of some 400 KB with console messages in its middle, the console
# a pipe that nobody reads: the run stops there, its document half-written.
stopping_template 400 > long.txt
mkfifo console
exec 3<> console
printf 'earlier text\n' > out.txt
"$binary" --quiet long.txt out.txt > console 2> /dev/null < /dev/null &
run=$!
for ((tries = 0; tries < 2000 && $(size out.txt) <= 13; tries++)); do sleep 0.01; done
sleep 0.3
kill -s INT $run
wait $run
status=$?
exec 3<&-
check "Ctrl-C cut the document in the middle" test "$(size long.txt)" -gt 13
# STATUS_CONTROL_C_EXIT (0xC000013A), as the console's own handler ends a
# program; Wine hands on its low byte.
check "Ctrl-C ends the run as Windows ends it (status $status)" test $status -eq $((0x3A))
check "Ctrl-C leaves the output as it was" same out.txt $'earlier text\n'

# Names with a drive letter and either separator: Wine's drive Z: is the
# Linux root, so this folder is Z: and its path written with '\'.
mkdir -p drive
printf 'by drive letter\n' > drive/t.txt
windows_path="Z:${PWD//\//\\}\\drive"
"$binary" --quiet "$windows_path\\t.txt" "Z:$PWD/drive/out.txt" > /dev/null 2> drive.err
check "a name with a drive letter and '\\' is read, one with '/' written" \
  same drive/out.txt $'by drive letter\n'
check "names with a drive letter report nothing" same drive.err ""

# The work file: a run that holds it (waiting for its answer at its prompt) keeps a second
# run waiting, which says so once and then writes its own document.
waiting="vantorell: waiting for the work file 'TEMP.FIL', which another run holds"
printf 'first\n#input NAME,,name\nNAME\n' > held.txt
printf 'second\n' > second.txt
mkfifo answer
"$binary" held.txt held.out < answer > held.console 2> held.err &
holder=$!
exec 4> answer
# The prompt shows once the run holds the work file.
tries=0
while ! grep -q name held.console && [ $tries -lt 2000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
"$binary" --quiet second.txt second.out > /dev/null 2> second.err &
second=$!
tries=0
while [ ! -s second.err ] && [ $tries -lt 1000 ]; do
  sleep 0.01
  tries=$((tries + 1))
done
check "the second run waits while the first holds the work file" test ! -e second.out
echo Ann >&4
exec 4>&-
wait $holder
check "the holding run ends with status 0" test $? -eq 0
wait $second
check "the waiting run ends with status 0" test $? -eq 0
check "the waiting run says once that it waits" same second.err "$waiting"$'\n'
check "each run writes its own document" same held.out $'first\nAnn\n'
check "the waiting run writes its document" same second.out $'second\n'

# One output, two runs: a run that appends a document while another run is
# in the middle of its own (stopped at its console, a pipe not yet read)
# waits, says so once, and appends its own after the other's whole.
"$linux" --quiet long.txt long.expected > /dev/null 2>&1
mkdir other  # a folder of its own, so that the work file is not what it waits for
printf 'the second document\n' > other/second_doc.txt
rm -f console
mkfifo console
"$binary" --quiet long.txt shared.txt > console 2> /dev/null < /dev/null &
stopped=$!  # its work file is this folder's
exec 3< console  # opened, never read until the second run waits
for ((tries = 0; tries < 2000 && $(size shared.txt 2> /dev/null || echo 0) == 0; tries++)); do
  sleep 0.01
done
(cd other && "$binary" --quiet second_doc.txt ../shared.txt > /dev/null 2> ../second_doc.err) &
appending=$!
for ((tries = 0; tries < 1000 && $(size second_doc.err) == 0; tries++)); do sleep 0.01; done
check "the second run waits for the output" same second_doc.err \
  "vantorell: waiting for the output '../shared.txt', which another run is writing a document to"$'\n'
cat <&3 > /dev/null &
reader=$!
wait $stopped
check "the stopped run ends with status 0" test $? -eq 0
wait $appending
check "the waiting run ends with status 0" test $? -eq 0
exec 3<&-
wait $reader
check "each document is whole, the waiting run's after the other" \
  cmp -s shared.txt <(cat long.expected other/second_doc.txt)

# The code pages: every character of the Basic Multilingual Plane, 64 a
# line, read into the code page and written back, gives the same work file,
# document and reports as the Linux build (which reads its pages with iconv).
perl -CO -e 'no warnings; my $n = 0;
  for (0x80 .. 0xD7FF, 0xE000 .. 0xFFFD) { print chr($_); print "\n" if ++$n % 64 == 0 }' > plane.txt
for page in 437 850 858 866 1252; do
  mkdir -p "linux-$page" "windows-$page"
  (cd "linux-$page" && "$linux" --quiet --codepage=$page ../plane.txt out.txt > /dev/null 2> err.txt)
  (cd "windows-$page" && "$binary" --quiet --codepage=$page ../plane.txt out.txt > /dev/null 2> err.txt)
  if [ "$page" = 858 ] && grep -q "unknown code page '858'" "windows-$page/err.txt"; then
    echo "code page 858: skipped, Wine has no table for it (Windows has)"
    continue
  fi
  for file in TEMP.FIL out.txt err.txt; do
    check "code page $page: $file as on Linux" cmp -s "linux-$page/$file" "windows-$page/$file"
  done
done

# PRN: goes to the spooler's default printer, Wine's being CUPS's: a job for
# the document and one for the messages, each with its bytes. Without a
# default printer the run says so.
printf 'to the printer\n[[M PRN:]]\n[[P first message]]\n[[P second message]]\n' > printed.txt
destination=$(lpstat -d 2> /dev/null | sed -n 's/^system default destination: //p')
if [ -n "$destination" ]; then
  jobs_of() { lpstat -W "$1" -o "$destination" 2> /dev/null | awk '{print $1}' | sort; }
  before=$(jobs_of all)
  "$binary" --quiet printed.txt PRN: > /dev/null 2> printed.err
  check "a printed document ends with status 0" test $? -eq 0
  check "a printed document reports nothing" same printed.err ""
  # The new jobs in the order of their numbers, which end the names.
  mapfile -t jobs < <(comm -13 <(echo "$before") <(jobs_of all) |
                      awk '{n = $1; sub(/.*-/, "", n); print n, $1}' | sort -n | cut -d' ' -f2)
  check "the document and the messages are a job each (${jobs[*]})" test ${#jobs[@]} -eq 2
  spool=$(awk '$1 == "RequestRoot" {print $2}' /etc/cups/cups-files.conf 2> /dev/null)
  spool=${spool:-/var/spool/cups}
  for ((tries = 0; tries < 600; tries++)); do
    [ "$(comm -12 <(printf '%s\n' "${jobs[@]}" | sort) <(jobs_of completed) | wc -l)" -eq ${#jobs[@]} ] &&
      break
    sleep 0.1
  done
  # The document goes to the spooler when it ends, the messages when the program does.
  check "the first job holds the document" \
    cmp -s "$spool/$(printf 'd%05d-001' "${jobs[0]##*-}")" \
    <(printf 'to the printer\n%10s\n%19s\n%20s\n' "" "" "")
  check "the second job holds the messages" \
    same "$spool/$(printf 'd%05d-001' "${jobs[1]##*-}")" " first message second message"
else
  "$binary" --quiet printed.txt PRN: > /dev/null 2> printed.err
  check "no default printer ends the run with status 1" test $? -eq 1
  check "no default printer: the report says why" same printed.err "Fatal Error:-
Cannot open output file 
vantorell: cannot open output 'PRN:': there is no default printer
"
fi
finish
