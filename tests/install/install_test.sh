#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that every installed file
# is where the GNU layout puts it and that the manual page names the
# prefix's folders, and runs the installed program on the installed examples
# as the installed examples/README.md says.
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
# The manual page as written, but for the folder of the documentation, which
# is the prefix's.
sed "s|/usr/share/doc/vantorell|$prefix/share/doc/vantorell|g" "$source_dir/doc/vantorell.1" |
  cmp -s - "$prefix/share/man/man1/vantorell.1" ||
  fail "the installed manual page is not doc/vantorell.1 with the prefix's folders"
grep -qF "$prefix/share/doc/vantorell/examples/" "$prefix/share/man/man1/vantorell.1" ||
  fail "the installed manual page does not name $prefix/share/doc/vantorell/examples/"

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

# Every command of the installed examples/README.md, run by the installed
# program in a copy of the installed examples, writes its .expected document
# (NAME_decimal_comma.expected for a command with --decimal-comma).
mapfile -t commands < <(grep -oE '\| `vantorell [^`]*` \|$' "$prefix/share/doc/vantorell/examples/README.md" |
                        sed -E 's/^\| `//; s/` \|$//')
[ ${#commands[@]} -gt 0 ] || fail "the installed examples/README.md gives no command"
for command in "${commands[@]}"; do
  run=$prefix/run
  rm -rf "$run" && mkdir "$run" && cp -R "$prefix/share/doc/vantorell/examples" "$run/"
  (cd "$run" && PATH=$prefix/bin:$PATH bash -c "$command" < /dev/null > console.txt 2> errors.txt)
  status=$?
  [ $status -eq 0 ] || { cat "$run/errors.txt"; fail "'$command' ended with status $status"; }
  template=$(grep -oE 'examples/[a-z_]+\.txt' <<< "$command")
  output=$(grep -oE '[a-z_]+\.out' <<< "$command")
  expected=${template%.txt}.expected
  [[ $command == *--decimal-comma* ]] && expected=${template%.txt}_decimal_comma.expected
  cmp "$source_dir/$expected" "$run/$output" || fail "'$command' did not write $expected"
done
echo "installed and ran from $prefix, with the ${#commands[@]} commands of examples/README.md"
