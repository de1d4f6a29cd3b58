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

finish() {
  exit $((failures > 0))
}
