#!/usr/bin/env bash
# The manual page renders without a single groff warning and holds the
# sections a reader looks for.
set -u
page=$1

if ! command -v groff > /dev/null; then
  echo "FAIL: groff is not installed (apt-get install -y groff-base), so the manual page cannot be checked"
  exit 1
fi

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns about $page:"
  echo "$warnings"
  exit 1
fi

missing=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS TEMPLATES FILES ENVIRONMENT "EXIT STATUS" \
               DIAGNOSTICS EXAMPLES CAVEATS "SEE ALSO"; do
  if ! grep -qE "^\.SH \"?$section\"?\$" "$page"; then
    echo "FAIL: the manual page has no section $section"
    missing=1
  fi
done
exit $missing
