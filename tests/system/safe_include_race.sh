#!/usr/bin/env bash
# Under --safe an #include opens files inside the template's folder only,
# even while a folder on the way is swapped for a symbolic link that leads
# out: a thousand runs against such a swap read no file outside.
source "$(dirname "$0")/common.sh"

mkdir -p outside t/sub
printf 'secret from outside\n' > outside/data.txt
printf 'inside text\n' > t/sub/data.txt
printf 'before\n#include sub/data.txt\nafter\n' > t/letter.txt
cd t || exit 1
ln -s ../outside sub.link
# sub is, in turn, the folder inside and a link to the folder outside.
python3 -c '
import os
while not os.path.exists("../stop"):
    for a, b in (("sub", "sub.real"), ("sub.link", "sub"), ("sub", "sub.link"), ("sub.real", "sub")):
        os.rename(a, b)
' &
swapper=$!
leaks=0
inside=0
for ((i = 0; i < 1000; i++)); do
  timeout 10 "$binary" --quiet --safe letter.txt out.txt > /dev/null 2>&1 < /dev/null
  grep -q 'secret' out.txt && leaks=$((leaks + 1))
  grep -q 'inside text' out.txt && inside=$((inside + 1))
  rm -f out.txt
done
touch ../stop
wait $swapper
check "no run of a thousand reads the file outside ($leaks did)" test $leaks -eq 0
check "runs read the file inside while the link leads there" test $inside -gt 0
finish
