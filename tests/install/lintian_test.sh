#!/usr/bin/env bash
# Makes the .deb in a scratch folder and runs lintian on it: any error or
# warning fails; the informational and pedantic tags are shown. Without
# lintian the test is skipped (status 77); .ci/run installs it.
set -u
cpack=$1
build_dir=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! command -v lintian > /dev/null; then
  echo "SKIP: lintian is not installed (apt-get install -y lintian)"
  exit 77
fi
"$cpack" --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out" > "$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
deb=$(find "$out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb"; exit 1; }

lintian --display-info --pedantic --fail-on error,warning "$deb" > "$out/lintian.log" 2>&1
status=$?
grep -E '^[EWIPX]: ' "$out/lintian.log"
if [ $status -ne 0 ]; then
  grep -qE '^[EW]: ' "$out/lintian.log" || cat "$out/lintian.log"
  echo "FAIL: lintian found errors or warnings in $(basename "$deb") (status $status)"
  exit 1
fi
echo "lintian: no error and no warning in $(basename "$deb")"
