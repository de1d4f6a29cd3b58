#!/usr/bin/env bash
# The program is built hardened, as its ELF headers show: a position-
# independent executable, full RELRO (a GNU_RELRO segment and every symbol
# bound at start), the checked variants of the C library's functions that
# _FORTIFY_SOURCE calls, and the stack protector's failure handler. When
# devscripts' hardening-check is installed, it must agree on all five.
set -u
binary=$1

fail() { echo "FAIL: $*"; exit 1; }
command -v readelf > /dev/null || fail "readelf is not installed (apt-get install -y binutils)"

header=$(readelf -h "$binary") || fail "readelf cannot read $binary"
dynamic=$(readelf -d "$binary")
segments=$(readelf -l -W "$binary")
symbols=$(readelf --dyn-syms -W "$binary" | awk '$7 == "UND" {print $8}')

failed=0
check() {  # what grep-pattern text
  if ! grep -qE -- "$2" <<< "$3"; then
    echo "FAIL: $binary lacks $1"
    failed=1
  fi
}
check "the type DYN of a position-independent executable" '^ *Type: +DYN ' "$header"
check "the flag PIE in FLAGS_1" '\(FLAGS_1\).* PIE' "$dynamic"
check "a GNU_RELRO segment" '^ *GNU_RELRO ' "$segments"
check "BIND_NOW (every symbol bound at start)" '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' "$dynamic"
check "calls of fortified functions (__*_chk)" '^__[a-z_]+_chk(@|$)' "$symbols"
check "the stack protector (__stack_chk_fail)" '^__stack_chk_fail(@|$)' "$symbols"

if command -v hardening-check > /dev/null; then
  report=$(hardening-check "$binary")
  for property in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
                  "Read-only relocations" "Immediate binding"; do
    grep -qE "^ *$property: yes" <<< "$report" || { echo "FAIL: hardening-check:"; echo "$report"; failed=1; break; }
  done
fi
[ $failed -eq 0 ] && echo "$binary: PIE, full RELRO, BIND_NOW, fortified functions, stack protector"
exit $failed
