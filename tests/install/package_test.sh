#!/usr/bin/env bash
# Makes the .tar.gz and .deb packages of the build in a scratch folder and
# checks what they hold: the .deb's control fields, the libraries it depends
# on, and the installed layout inside both; in the .deb, the manual page and
# changelog compressed where Debian looks for them and the copyright file.
set -u
cpack=$1
build_dir=$2
source_dir=$3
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
for file in bin/vantorell share/doc/vantorell/README.md share/doc/vantorell/examples/receipt.txt \
            share/bash-completion/completions/vantorell; do
  grep -qx "./usr/$file" <<< "$deb_files" || fail "the .deb lacks /usr/$file"
  grep -qx "vantorell-1.1-[^/]*/$file" <<< "$tgz_files" || fail "the .tar.gz lacks $file"
done
grep -qx "vantorell-1.1-[^/]*/share/man/man1/vantorell.1" <<< "$tgz_files" ||
  fail "the .tar.gz lacks share/man/man1/vantorell.1"
for file in share/man/man1/vantorell.1.gz share/doc/vantorell/changelog.gz \
            share/doc/vantorell/copyright; do
  grep -qx "./usr/$file" <<< "$deb_files" || fail "the .deb lacks /usr/$file"
done
for file in share/man/man1/vantorell.1 share/doc/vantorell/LICENSE; do
  grep -qx "./usr/$file" <<< "$deb_files" && fail "the .deb holds /usr/$file"
done

# The .deb's files as they are installed: the manual page names /usr, as the
# source does; the changelog's first entry is this version in Debian's format;
# the copyright file is machine-readable and holds the whole licence.
deb_file() { dpkg-deb --fsys-tarfile "$deb" | tar xO "./usr/$1"; }
deb_file share/man/man1/vantorell.1.gz | gunzip | cmp -s - "$source_dir/doc/vantorell.1" ||
  fail "the .deb's manual page is not doc/vantorell.1 compressed"
entry=$(deb_file share/doc/vantorell/changelog.gz | gunzip | head -n 1)
[ "$entry" = "vantorell (1.1) unstable; urgency=medium" ] ||
  fail "the .deb's changelog begins '$entry'"
copyright=$(deb_file share/doc/vantorell/copyright)
[ "$(head -n 1 <<< "$copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format"
diff <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") \
     <(sed -n '/^ Permission/,$p' <<< "$copyright" | sed -E 's/^ \.?//') > /dev/null ||
  fail "the copyright file does not hold LICENSE's text"
# The .tar.gz's manual page names the prefix it was configured for.
prefix=$(awk -F= '/^CMAKE_INSTALL_PREFIX:/ {print $2}' "$build_dir/CMakeCache.txt")
tar xzf "$tgz" -O --wildcards '*/share/man/man1/vantorell.1' | grep -qF "$prefix/share/doc/vantorell/examples/" ||
  fail "the .tar.gz's manual page does not name $prefix/share/doc/vantorell/examples/"
echo "$(basename "$deb") (Depends: $depends) and $(basename "$tgz")"
