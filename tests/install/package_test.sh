#!/usr/bin/env bash
# Makes the .tar.gz and .deb packages of the build in a scratch folder and
# checks what they hold: the .deb's control fields, the libraries it depends
# on, and the installed layout inside both.
set -u
cpack=$1
build_dir=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

for tool in dpkg-deb dpkg-shlibdeps ldd objdump; do
  command -v "$tool" > /dev/null || fail "$tool is not installed (apt-get install -y dpkg-dev)"
done
"$cpack" --config "$build_dir/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; fail "cpack failed"; }

deb=$out/vantorell_1.1_$(dpkg --print-architecture).deb
tgz=$(find "$out" -maxdepth 1 -name 'vantorell-1.1-*.tar.gz' | head -n 1)
[ -f "$deb" ] || { ls "$out"; fail "no .deb named vantorell_1.1_ARCH.deb"; }
[ -n "$tgz" ] || { ls "$out"; fail "no vantorell-1.1-*.tar.gz"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vantorell ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.1 ] || fail "Version is '$(field Version)'"
[ -n "$(field Maintainer)" ] || fail "the .deb has no Maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the .deb has no long description"
depends=$(field Depends)
depended=$(tr ',|' '\n\n' <<< "$depends" | awk '{print $1}')
# Every shared library the program loads comes from a package the .deb depends on.
[ -x "$build_dir/vantorell" ] || fail "no program at $build_dir/vantorell"
resolved=$(ldd "$build_dir/vantorell")
for needed in $(objdump -p "$build_dir/vantorell" | awk '$1 == "NEEDED" {print $2}'); do
  # "name => path (address)", or "path (address)" for the dynamic loader.
  library=$(awk -v name="$needed" '$1 == name && $2 == "=>" {print $3}
      index($1, "/") == 1 && substr($1, length($1) - length(name)) == "/" name {print $1}' <<< "$resolved")
  package=$(dpkg -S "$library" 2> /dev/null || dpkg -S "$(readlink -f "$library")" 2> /dev/null)
  package=$(head -n 1 <<< "$package" | cut -d: -f1)
  [ -n "$package" ] || fail "no package holds $library"
  grep -qxF "$package" <<< "$depended" || fail "Depends lacks $package (for $library): $depends"
done

deb_files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
tgz_files=$(tar tzf "$tgz")
for file in bin/vantorell share/man/man1/vantorell.1 share/doc/vantorell/README.md \
            share/doc/vantorell/examples/receipt.txt share/bash-completion/completions/vantorell; do
  grep -qx "./usr/$file" <<< "$deb_files" || fail "the .deb lacks /usr/$file"
  grep -qx "vantorell-1.1-[^/]*/$file" <<< "$tgz_files" || fail "the .tar.gz lacks $file"
done
echo "$(basename "$deb") (Depends: $depends) and $(basename "$tgz")"
