#!/usr/bin/env bash
# A run started with standard input, output or error closed opens /dev/null in
# their place, so that no file it opens receives what they are for.
source "$(dirname "$0")/common.sh"

printf '#input NAME,,name\nDear NAME,\n[[ 1/0 ]]\n' > in.txt
report_free=$'Dear ,\n0        \n'

"$binary" in.txt out1.txt 2>&- > /dev/null < /dev/null
check "closed standard error: status 0" test $? -eq 0
check "closed standard error: no report in the document" same out1.txt "$report_free"

"$binary" in.txt out2.txt >&- 2> /dev/null < /dev/null
check "closed standard output: status 0" test $? -eq 0
check "closed standard output: no banner in the document" same out2.txt "$report_free"

# With standard input closed the template would be read as the answers.
"$binary" in.txt out3.txt <&- > /dev/null 2>&1
check "closed standard input: status 0" test $? -eq 0
check "closed standard input: the answer is empty" same out3.txt "$report_free"

"$binary" in.txt out4.txt <&- >&- 2>&-
check "all three closed: status 0" test $? -eq 0
check "all three closed: the document alone" same out4.txt "$report_free"
finish
