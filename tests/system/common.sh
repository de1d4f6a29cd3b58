# Shared by the system tests: the binary under test, a scratch folder that is
# removed at the end (kept with KEEP=1), and a check that counts failures.
set -u
binary=$1
scratch=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0

# check DESCRIPTION COMMAND...: runs the command, notes a failure if it fails.
check() {
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# same FILE TEXT: the file holds exactly the text.
same() {
  cmp -s "$1" <(printf '%s' "$2")
}

# stopping_template MESSAGES [DIRECTIVE]: a template of a document of some
# 400 KB, more than the output buffer holds, with MESSAGES messages to the
# console in its middle (after DIRECTIVE, if given): with a console that
# nobody reads, the run stops there once the pipe is full, its document
# half-written.
stopping_template() {
  local i line
  line=$(printf 'x%.0s' {1..400})
  if [ $# -gt 1 ]; then echo "$2"; fi
  for ((i = 0; i < 5000; i++)); do echo "text line $i of the document, long enough to count"; done
  for ((i = 0; i < $1; i++)); do echo "[[P $line]]"; done
  echo "the last line"
}

finish() {
  exit $((failures > 0))
}
