#!/usr/bin/env bash
# Runs the Windows build's tests under Wine (after `cmake --preset windows &&
# cmake --build --preset windows`): the unit tests, the end-to-end cases, the
# examples and the Windows cases, all in one Wine prefix kept in the build
# folder, with one Wine server kept running for all of them.
#   run_wine_tests.sh [CTEST-ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
export WINEDEBUG=-all WINEPREFIX=$PWD/build/windows/wineprefix LC_ALL=C.UTF-8
# The first run makes the prefix (about five seconds); later ones reuse it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  /usr/lib/wine/wine64 wineboot --init > /dev/null 2>&1 || true
fi
# The prefix's server, kept running between the tests (it may run already).
/usr/lib/wine/wineserver --persistent 2> /dev/null || true
trap '/usr/lib/wine/wineserver --kill || true' EXIT
# Wine's own services start here, with nothing of a test's output, which
# CTest would otherwise wait for as long as they run.
/usr/lib/wine/wine64 wineboot < /dev/null > /dev/null 2>&1
# A test that failed runs once more on its own: under a loaded machine Wine
# now and then fails to start a program at all (status 1, no output), while a
# fault of the program fails both times.
if ! ctest --preset windows -j "$(nproc)" "$@"; then
  echo "run_wine_tests: running the failed tests once more, one at a time"
  ctest --preset windows --rerun-failed "$@"
fi
