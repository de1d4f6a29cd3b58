#!/usr/bin/env bash
# The program needs no DLL beyond those every Windows has: the system's own
# (KERNEL32 and the C runtime msvcrt that Windows ships; the print spooler's
# winspool.drv is loaded when a document is printed). The C++ runtime and the
# threads library are linked in.
#   dll_test.sh OBJDUMP PROGRAM.exe
set -u
needed=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
[ -n "$needed" ] || { echo "no DLL read from $2"; exit 1; }
failed=0
for dll in $needed; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll) ;;
    *) echo "needs $dll, which not every Windows has"; failed=1 ;;
  esac
done
exit $failed
