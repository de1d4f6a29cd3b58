#!/usr/bin/env bash
# A run shows at most 1,000 reports, then says once that it shows no more;
# the summary still counts every report.
source "$(dirname "$0")/common.sh"

# 83 bytes that ask for 10,000 reports: a #repeat of a macro of failing fields.
printf '#define F,,[[1/0]]\n#define T,,F F F F F F F F F F\n#repeat T T T T T T T T T T,,100\n' > t.txt
timeout 20 "$binary" --quiet t.txt out.txt > /dev/null 2> err.txt < /dev/null
check "the run ends with status 0" test $? -eq 0
check "1,000 reports are shown" test "$(grep -c '^Maths Error:-$' err.txt)" -eq 1000
check "the bound is said once" test "$(grep -cx 'vantorell: further reports are not shown' err.txt)" -eq 1
check "the summary counts every report" test "$(tail -n 1 err.txt)" = "vantorell: 10000 reports (10000 Maths)"
check "what is shown stays small" test "$(stat -c %s err.txt)" -lt 1000000
finish
