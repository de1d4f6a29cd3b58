#!/usr/bin/env bash
# The printer PRN: is the spooler "lp", found in the absolute folders of PATH
# only, and messages sent to it are one print job for the whole program.
source "$(dirname "$0")/common.sh"

# A spooler that notes each job it is given, and one beside the template
# that must never run.
mkdir bin
cat > bin/lp <<LP
#!/bin/sh
n=\$(cat "$scratch/jobs" 2> /dev/null | wc -l)
echo job >> "$scratch/jobs"
cat > "$scratch/job\$n"
LP
printf '#!/bin/sh\ntouch "%s/wrong-lp-ran"\n' "$scratch" > lp
chmod +x bin/lp lp
spooled="PATH=.::$scratch/bin:/usr/bin:/bin"

printf '#input NAME,,name\n[[M PRN:]]\n[[P to NAME ]]\nline for NAME\n[[P again NAME ]]\n' > in.txt
env "$spooled" "$binary" --quiet -M in.txt out.txt > /dev/null 2>&1 <<< $'Ann\nBob'
check "the series ends with status 0" test $? -eq 0
check "one job for all the messages" same jobs $'job\n'
check "the job holds every message" same job0 " to Ann  again Ann  to Bob  again Bob  to   again  "
check "the lp beside the template never runs" test ! -e wrong-lp-ran
check "the document is written" test "$(grep -c '^line for' out.txt)" -eq 3

rm -f jobs job0
printf 'a printed line\n' > doc.txt
env "$spooled" "$binary" --quiet doc.txt PRN: > /dev/null 2>&1
check "a printed document ends with status 0" test $? -eq 0
check "the document is one job" same jobs $'job\n'
check "the job holds the document" same job0 $'a printed line\n'

# A spooler that says on standard output which request it made, as lp does:
# under --quiet its line stays out of standard output (a document sent to
# CON: is exactly the document), without it the line shows as before.
mkdir talking
printf '#!/bin/sh\ncat > /dev/null\necho "request id is pdf-7 (1 file(s))"\n' > talking/lp
chmod +x talking/lp
printf 'to the console\n[[M PRN:]]\n[[P printed ]]\n' > both.txt
env "PATH=$scratch/talking:/usr/bin:/bin" "$binary" --quiet both.txt CON: > quiet.out 2> /dev/null
check "--quiet: the console holds the document alone" \
  same quiet.out "$(printf 'to the console\n%10s\n%14s' '' '')"$'\n'
env "PATH=$scratch/talking:/usr/bin:/bin" "$binary" --quiet doc.txt PRN: > quiet.out 2> /dev/null
check "--quiet: nothing on standard output for a printed document" same quiet.out ""
env "PATH=$scratch/talking:/usr/bin:/bin" "$binary" doc.txt PRN: < /dev/null > loud.out 2> /dev/null
check "without --quiet the spooler's line shows" grep -q "^request id is pdf-7" loud.out

# With no absolute folder of PATH holding lp, the printer cannot be opened.
env PATH=.: "$binary" --quiet doc.txt PRN: > /dev/null 2> err.txt
check "no spooler: status 1" test $? -eq 1
check "no spooler: the report says why" same err.txt "Fatal Error:-
Cannot open output file 
vantorell: cannot open output 'PRN:': the print spooler 'lp' could not be started: no 'lp' in the absolute folders of PATH
"
check "no spooler: the lp beside the template never runs" test ! -e wrong-lp-ran
finish
