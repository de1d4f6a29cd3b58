#!/usr/bin/env bash
# The Windows package: cpack makes vantorell-VERSION-win64.zip holding one
# folder with the program, the documents and the examples; the program from
# the zip makes an example's document under Wine.
#   package_test.sh CPACK BUILD-DIR WINE VERSION
source "$(dirname "$0")/../system/common.sh"
cpack=$1 build=$2 wine=$3 version=$4
"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/package" > cpack.log 2>&1
check "cpack makes the package" test $? -eq 0
zip=$scratch/package/vantorell-$version-win64.zip
check "the package is named vantorell-$version-win64.zip" test -f "$zip"
top=vantorell-$version-win64
cmake -E tar tf "$zip" | sort > listed.txt
for name in vantorell.exe README.md LICENSE CHANGELOG.md vantorell.txt examples/receipt.txt \
  examples/receipt.expected examples/README.md; do
  check "the package holds $name" grep -qx "$top/$name" listed.txt
done
check "the package holds nothing outside its folder" bash -c "! grep -v '^$top/' listed.txt"
mkdir unpacked
(cd unpacked && cmake -E tar xf "$zip")
check "the manual page is plain text" bash -c "grep -q '^NAME' unpacked/$top/vantorell.txt &&
  ! grep -q $'[\b\e]' unpacked/$top/vantorell.txt"
cd "unpacked/$top/examples" || exit 1
WINEDEBUG=-all LC_ALL=C.UTF-8 "$wine" ../vantorell.exe --quiet receipt.txt receipt.out < /dev/null
check "the packaged program runs an example (status $?)" test $? -eq 0
check "the packaged program writes the example's document" cmp -s receipt.out receipt.expected
finish
