#!/usr/bin/env bash
# Files that cannot grow (a bound on file size stands in for a full disk):
# a Fatal report naming the file and the reason, and an output holding its
# earlier text and whole documents only.
source "$(dirname "$0")/common.sh"

# bounded BLOCKS COMMAND...: the command with files bounded to BLOCKS KiB; the
# signal of a write beyond the bound is ignored, so the write fails instead.
bounded() {
  local blocks=$1
  shift
  (trap '' XFSZ; ulimit -f "$blocks"; exec "$@")
}

# Letters of some 20 KB each; three of them and the work file fit in 96 KiB,
# the fourth does not.
{
  echo '#input NAME,,name'
  echo 'Dear NAME,'
  for ((i = 0; i < 400; i++)); do echo "line $i of the letter, which goes on for a while"; done
} > letter.txt
printf 'Ann\nBob\nCid\nDan\nEve\n' > answers.txt
"$binary" --quiet -M letter.txt whole.txt < answers.txt > /dev/null 2>&1
# Under the bound, with the signal of a write beyond it ignored and at its
# default action (which would end the program: the run takes it as the
# failed write it is).
for signal in ignored default; do
  printf 'earlier text\n' > out.txt
  if [ $signal = ignored ]; then
    bounded 96 "$binary" --quiet -M letter.txt out.txt < answers.txt > /dev/null 2> err.txt
  else
    (ulimit -f 96; exec "$binary" --quiet -M letter.txt out.txt) < answers.txt > /dev/null 2> err.txt
  fi
  check "SIGXFSZ $signal: a full output ends the run with status 1" test $? -eq 1
  check "SIGXFSZ $signal: the report names the output" same err.txt "Fatal Error:-
Cannot write output file 
vantorell: cannot write output 'out.txt': File too large
"
  check "SIGXFSZ $signal: the output holds its earlier text and whole letters" \
    bash -c 'head -c "$(($(stat -c %s out.txt) - 13))" whole.txt | cat <(printf "earlier text\n") - | cmp -s - out.txt'
  check "SIGXFSZ $signal: the output ends after a whole letter" \
    bash -c 'tail -n 1 out.txt | grep -q "line 399"'
  check "SIGXFSZ $signal: some letters were kept" test "$(grep -c '^Dear ' out.txt)" -ge 2
done

# A work file that cannot be written.
for ((i = 0; i < 3000; i++)); do echo "line $i of a template larger than the bound"; done > big.txt
bounded 16 "$binary" --quiet big.txt big.out > /dev/null 2> err.txt
check "a full work file ends the run with status 1" test $? -eq 1
check "the report names the work file" same err.txt "Fatal Error:-
Cannot write work file 
vantorell: cannot write work file 'TEMP.FIL': File too large
"
check "no document is begun" test ! -e big.out
# A work file that outgrows the bound after the last document, which the
# bound leaves whole: the run says that the documents are whole.
printf '#input F,,file\n#include F\nletter from F\n' > grows.txt
printf 'F\nsmall.txt\nlarge.txt\n' > files.csv
: > small.txt
for ((i = 0; i < 2000; i++)); do echo "[[D 1 ]] a line of the work file that the document leaves out"; done > large.txt
rm -f grows.out
bounded 16 "$binary" --quiet --answers=files.csv grows.txt grows.out > /dev/null 2> err.txt
check "a work file full after the last document: status 1" test $? -eq 1
check "a work file full after the last document: the documents are said to be whole" same err.txt "Fatal Error:-
Cannot write work file 
vantorell: cannot write work file 'TEMP.FIL': File too large
vantorell: the documents in 'grows.out' are whole: the work file failed after the last of them
"
check "a work file full after the last document: the documents are whole" \
  same grows.out $'letter from small.txt\nletter from large.txt\n'
finish
