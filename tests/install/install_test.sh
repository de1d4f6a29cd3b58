#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that every installed file
# is where the GNU layout puts it, and runs the installed program on the
# installed receipt example.
set -u
cmake=$1
build_dir=$2
source_dir=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build_dir" --prefix "$prefix" > "$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log"; fail "cmake --install failed"; }

[ -x "$prefix/bin/vantorell" ] || fail "bin/vantorell is not installed as a program"
for file in share/man/man1/vantorell.1 share/doc/vantorell/README.md share/doc/vantorell/LICENSE \
            share/doc/vantorell/CHANGELOG.md share/bash-completion/completions/vantorell; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
# Every file of the source's examples folder is installed unchanged.
for example in "$source_dir"/examples/*; do
  installed=$prefix/share/doc/vantorell/examples/$(basename "$example")
  cmp -s "$example" "$installed" || fail "examples/$(basename "$example") is not installed as it is"
done
cmp -s "$source_dir/doc/vantorell.1" "$prefix/share/man/man1/vantorell.1" ||
  fail "the installed manual page differs from doc/vantorell.1"

# The completion defines itself for the command when bash loads it.
bash -c "source '$prefix/share/bash-completion/completions/vantorell' && complete -p vantorell" \
  > /dev/null 2>&1 || fail "the installed completion does not register for vantorell"

# The installed program, run from elsewhere, makes the example's document.
work=$prefix/work
mkdir "$work"
cp "$prefix/share/doc/vantorell/examples/receipt.txt" "$work/"
(cd "$work" && "$prefix/bin/vantorell" receipt.txt receipt.out < /dev/null > console.txt 2> errors.txt)
status=$?
[ $status -eq 0 ] || { cat "$work/errors.txt"; fail "the installed program ended with status $status"; }
cmp "$source_dir/examples/receipt.expected" "$work/receipt.out" ||
  fail "the installed program's receipt differs from examples/receipt.expected"
echo "installed and ran from $prefix"
