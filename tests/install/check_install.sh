#!/usr/bin/env bash
# Checks what users get from a build folder: `cmake --install` into a fresh
# prefix (the programs, their pages and the library's files), the installed
# programs restoring the shipped example, the manual pages (lint, rendering,
# every report of the README's table, every option of sqextract), and the
# Debian packages of `cpack -G DEB`, sqrestore and libsqdecode-dev (contents,
# copyright and changelog, lintian, metadata, dependencies, the packaged
# program). tests/install/check_library.sh checks the library's files at
# work.
#   tests/install/check_install.sh [BUILD_FOLDER]    (default: build)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
page="$root/man/sqrestore.1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "check_install: $*" >&2; exit 1; }
step() { echo "-- $*"; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# Runs PROGRAM on a copy of examples/GUIDE.SQ and compares every byte it makes.
check_example_run() {
  local program="$1" place="$scratch/run-$2"
  mkdir "$place"
  cp "$root/examples/GUIDE.SQ" "$place/"
  local status=0
  (cd "$place" && "$program" GUIDE.SQ GUIDE.OUT </dev/null >console 2>errors) || status=$?
  [ "$status" -eq 0 ] || fail "$program ended with status $status"
  [ ! -s "$place/errors" ] || fail "$program wrote to standard error"
  printf 'File: GUIDE.TXT      -> \r\nTree loaded sucessfully. Un-squeezing begins...\r\n' >"$place/console.expected"
  cmp "$place/console" "$place/console.expected" || fail "$program showed other console lines"
  { cat "$root/examples/GUIDE.TXT"; printf '\032'; } >"$place/GUIDE.expected"
  cmp "$place/GUIDE.OUT" "$place/GUIDE.expected" || fail "$program restored other bytes"
  cmp "$place/GUIDE.SQ" "$root/examples/GUIDE.SQ" || fail "$program changed its input"
}

# sqextract: PROGRAM restores a copy of examples/GUIDE.SQ under its stored
# name into a directory and to standard output; PAGE is man/sqextract.1, which
# man finds under MANPATH (when given), lints clean and shows every section.
check_extract_install() {
  local program="$1" installed_page="$2" manpath="$3" place="$scratch/extract-$4"
  mkdir -p "$place/out"
  cp "$root/examples/GUIDE.SQ" "$place/"
  (cd "$place" && "$program" -d out GUIDE.SQ </dev/null >console 2>errors) || fail "$program ended with status $?"
  [ ! -s "$place/console" ] && [ ! -s "$place/errors" ] || fail "$program printed on a good run"
  [ "$(ls -A "$place/out")" = GUIDE.TXT ] || fail "$program made other files: $(ls -A "$place/out")"
  cmp "$place/out/GUIDE.TXT" "$root/examples/GUIDE.TXT" || fail "$program restored other bytes"
  "$program" -c "$place/GUIDE.SQ" </dev/null | cmp - "$root/examples/GUIDE.TXT" || fail "$program -c restored other bytes"
  [ "$("$program" --version)" = "sqextract $version" ] || fail "$program --version: $("$program" --version)"
  cmp "$installed_page" "$root/man/sqextract.1" || fail "the page of $program differs from man/sqextract.1"
  if [ -n "$manpath" ]; then
    [ "$(man --manpath="$manpath" -w sqextract)" = "$installed_page" ] || fail "man does not find the sqextract page"
  fi
  local lint
  lint="$(mandoc -T lint -W all "$installed_page" 2>&1; groff -ww -man -z "$installed_page" 2>&1)"
  [ -z "$lint" ] || fail "sqextract.1: $lint"
  LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$installed_page" >"$place/page.txt" 2>&1
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "FILE NAMES" "EXIT STATUS" DIAGNOSTICS EXAMPLES NOTES; do
    grep -qx "$section" "$place/page.txt" || fail "the sqextract page has no section $section"
  done
  for option in -d -f -L -v -t -l -c --text --keep-broken --help --version; do
    grep -q -- "^       $option" "$place/page.txt" || fail "the sqextract page does not describe $option"
  done
  grep -q "^\.TH SQEXTRACT 1 [0-9-]* \"sqrestore $version\" " "$installed_page" ||
    fail "the sqextract page is not of version $version"
}

step "cmake --install into a fresh prefix"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
installed="$(cd "$prefix" && find . ! -type d | sort)"
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
expected="$(printf './%s\n' bin/sqextract bin/sqrestore share/man/man1/sqextract.1 share/man/man1/sqrestore.1 \
  include/sqdecode.h "$libdir/libsqdecode.a" "$libdir/pkgconfig/sqdecode.pc" \
  "$libdir"/cmake/sqdecode/sqdecode-{config,config-version,targets,targets-release}.cmake | sort)"
[ "$installed" = "$expected" ] ||
  fail "installed files are not exactly the programs, their pages and the library's files: $installed"
[ -x "$prefix/bin/sqrestore" ] || fail "the installed program is not executable"
cmp "$prefix/share/man/man1/sqrestore.1" "$page" || fail "the installed page differs from man/sqrestore.1"
[ "$(man --manpath="$prefix/share/man" -w sqrestore)" = "$prefix/share/man/man1/sqrestore.1" ] ||
  fail "man does not find the installed page under the prefix"
check_example_run "$prefix/bin/sqrestore" installed
check_extract_install "$prefix/bin/sqextract" "$prefix/share/man/man1/sqextract.1" "$prefix/share/man" installed

step "manual page: lint and rendering"
lint="$(mandoc -T lint -W all "$page" 2>&1)" || fail "mandoc -T lint failed: $lint"
[ -z "$lint" ] || fail "mandoc -T lint: $lint"
lint="$(groff -ww -man -z "$page" 2>&1)" || fail "groff -ww failed: $lint"
[ -z "$lint" ] || fail "groff -ww: $lint"
LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$page" >"$scratch/page.txt" 2>"$scratch/page.errors"
[ ! -s "$scratch/page.errors" ] || fail "man -l: $(cat "$scratch/page.errors")"
for section in NAME SYNOPSIS DESCRIPTION "FILE NAMES" OUTPUT "EXIT STATUS" DIAGNOSTICS EXAMPLES NOTES; do
  grep -qx "$section" "$scratch/page.txt" || fail "the page has no section $section"
done
grep -q "^ *sqrestore - restore a file compressed in the squeezed format$" "$scratch/page.txt" ||
  fail "the page's NAME line is not the package's summary"
grep -q "^\.TH SQRESTORE 1 [0-9-]* \"sqrestore $version\" " "$page" || fail "the page is not of version $version"
while IFS= read -r line; do
  grep -qF -- "${line% }" "$scratch/page.txt" || fail "the page does not show the console line: $line"
done < <(tr -d '\r' <"$scratch/run-installed/console")
# Every report of the README's table, as "REPORT (CODES)", is described.
reports="$(sed -n '/^| Report/,/^$/p' "$root/README.md" | sed -nE 's/^\| `([^`]*)` \| ([^|]*[^ |]) *\|.*/\1 (\2)/p')"
[ "$(wc -l <<<"$reports")" -ge 12 ] || fail "the README's table of reports was not found"
while IFS= read -r report; do
  grep -qF -- "$report" "$scratch/page.txt" || fail "the page does not describe the report: $report"
done <<<"$reports"

step "cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || fail "cpack: $(cat "$scratch/cpack.log")"
arch="$(dpkg --print-architecture)"
[ "$(cd "$scratch/package" && ls -- *.deb)" = "libsqdecode-dev_${version}_${arch}.deb"$'\n'"sqrestore_${version}_${arch}.deb" ] ||
  fail "cpack did not make exactly the packages sqrestore and libsqdecode-dev: $(ls "$scratch/package")"
deb="$scratch/package/sqrestore_${version}_${arch}.deb"
dev_deb="$scratch/package/libsqdecode-dev_${version}_${arch}.deb"

step "package contents (dpkg-deb -c)"
contents="$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}')"
expected="$(cat <<EOF
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/sqextract
-rwxr-xr-x root/root ./usr/bin/sqrestore
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/sqrestore/
-rw-r--r-- root/root ./usr/share/doc/sqrestore/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/sqrestore/copyright
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/sqrestore
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/sqextract.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/sqrestore.1.gz
EOF
)"
[ "$(sort <<<"$contents")" = "$(sort <<<"$expected")" ] || fail "package contents:"$'\n'"$contents"
dpkg-deb -x "$deb" "$scratch/unpacked"
packed_page="$scratch/unpacked/usr/share/man/man1/sqrestore.1.gz"
gzip -dc "$packed_page" | cmp - "$page" || fail "the packaged page is not man/sqrestore.1"
# gzip -n: no file name (flag 0x08) and a time stamp of 0 in the header.
[ "$(od -An -tu1 -j3 -N5 "$packed_page" | tr -s ' ')" = " 0 0 0 0 0" ] ||
  fail "the packaged page keeps a name or a time stamp"
packed_program="$scratch/unpacked/usr/bin/sqrestore"
! readelf -S "$packed_program" | grep -q '\.symtab' || fail "the packaged program is not stripped"
! readelf -S "$scratch/unpacked/usr/bin/sqextract" | grep -q '\.symtab' || fail "the packaged sqextract is not stripped"
check_example_run "$packed_program" packaged
gzip -dc "$scratch/unpacked/usr/share/man/man1/sqextract.1.gz" >"$scratch/sqextract.1"
check_extract_install "$scratch/unpacked/usr/bin/sqextract" "$scratch/sqextract.1" "" packaged

# The copyright and changelog of PACKAGE unpacked into FOLDER, in
# usr/share/doc/PACKAGE, and lintian on DEB: no error, no warning.
check_documents() {
  local folder="$1" package="$2" deb="$3"
  local packed_doc="$folder/usr/share/doc/$package"
  head -n1 "$packed_doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$package: the copyright file is not in the machine-readable format"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$root/LICENSE")" "$packed_doc/copyright" ||
    fail "$package: the copyright file does not name the holder of LICENSE"
  # The terms of the licence, as the copyright file indents them, are LICENSE's.
  sed -n '/^License: Expat$/,$p' "$packed_doc/copyright" | sed '1d; s/^ //; s/^\.$//' >"$scratch/terms"
  sed '1,/^Copyright (c)/d' "$root/LICENSE" | sed '1{/^$/d}' | cmp - "$scratch/terms" ||
    fail "$package: the copyright file does not hold the terms of LICENSE"
  gzip -dc "$packed_doc/changelog.gz" | cmp - "$root/packaging/changelog" ||
    fail "$package: the packaged changelog is not packaging/changelog"
  [ "$(gzip -dc "$packed_doc/changelog.gz" | head -n1)" = "sqrestore ($version) unstable; urgency=medium" ] ||
    fail "$package: the changelog's latest entry is not of version $version"
  lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
}

field() { dpkg-deb -f "$1" "$2"; } # DEB FIELD

# The fields of DEB: its name, version, architecture, SECTION, priority,
# maintainer, and a description of SYNOPSIS and a long text.
check_metadata() {
  local deb="$1" package="$2" section="$3" synopsis="$4"
  [ "$(field "$deb" Package)" = "$package" ] || fail "Package: $(field "$deb" Package)"
  [ "$(field "$deb" Version)" = "$version" ] || fail "$package: Version: $(field "$deb" Version)"
  [ "$(field "$deb" Architecture)" = "$arch" ] || fail "$package: Architecture: $(field "$deb" Architecture)"
  [ "$(field "$deb" Section)" = "$section" ] || fail "$package: Section: $(field "$deb" Section)"
  [ "$(field "$deb" Priority)" = optional ] || fail "$package: Priority: $(field "$deb" Priority)"
  [[ "$(field "$deb" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "$package: Maintainer: $(field "$deb" Maintainer)"
  local description
  description="$(field "$deb" Description)"
  [ "$(head -n1 <<<"$description")" = "$synopsis" ] || fail "$package: Description synopsis: $(head -n1 <<<"$description")"
  [ "$(wc -l <<<"$description")" -ge 3 ] || fail "$package: Description has no long text"
}

step "package copyright, changelog and lintian"
check_documents "$scratch/unpacked" sqrestore "$deb"

step "package metadata (dpkg-deb -I)"
check_metadata "$deb" sqrestore utils "restore files compressed in the squeezed format"
# Depends names exactly the packages of the libraries the program needs,
# each with a lowest version; a static program needs none and has no Depends.
expected_depends=""
for program in "$packed_program" "$scratch/unpacked/usr/bin/sqextract"; do
for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  path="$(ldd "$program" | awk -v lib="$library" '$1 == lib && $2 == "=>" {print $3}')"
  [ -n "$path" ] || fail "ldd does not find $library"
  owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "${path#/usr}")" ||
    fail "no package holds $path"
  expected_depends+="${owner%%:*}"$'\n'
done
done
expected_depends="$(sort -u <<<"$expected_depends" | sed '/^$/d')"
depends="$(field "$deb" Depends)"
actual_depends="$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/ .*//' | sed '/^$/d' | sort -u)"
[ "$actual_depends" = "$expected_depends" ] ||
  fail "Depends: '$depends'; the program needs: $(tr '\n' ' ' <<<"$expected_depends")"
if [ -n "$depends" ]; then
  ! tr ',' '\n' <<<"$depends" | grep -vqE '^ *[a-z0-9.+-]+ \(>= [^)]+\)$' || fail "Depends without versions: $depends"
fi

step "package libsqdecode-dev: contents, copyright, changelog, lintian, metadata"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
contents="$(dpkg-deb -c "$dev_deb" | awk '{print $1, $2, $6}')"
expected="$(cat <<EOF
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/include/
-rw-r--r-- root/root ./usr/include/sqdecode.h
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/$multiarch/
drwxr-xr-x root/root ./usr/lib/$multiarch/cmake/
drwxr-xr-x root/root ./usr/lib/$multiarch/cmake/sqdecode/
-rw-r--r-- root/root ./usr/lib/$multiarch/cmake/sqdecode/sqdecode-config-version.cmake
-rw-r--r-- root/root ./usr/lib/$multiarch/cmake/sqdecode/sqdecode-config.cmake
-rw-r--r-- root/root ./usr/lib/$multiarch/cmake/sqdecode/sqdecode-targets-release.cmake
-rw-r--r-- root/root ./usr/lib/$multiarch/cmake/sqdecode/sqdecode-targets.cmake
-rw-r--r-- root/root ./usr/lib/$multiarch/libsqdecode.a
drwxr-xr-x root/root ./usr/lib/$multiarch/pkgconfig/
-rw-r--r-- root/root ./usr/lib/$multiarch/pkgconfig/sqdecode.pc
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/libsqdecode-dev/
-rw-r--r-- root/root ./usr/share/doc/libsqdecode-dev/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/libsqdecode-dev/copyright
EOF
)"
[ "$(sort <<<"$contents")" = "$(sort <<<"$expected")" ] || fail "libsqdecode-dev contents:"$'\n'"$contents"
dpkg-deb -x "$dev_deb" "$scratch/dev-unpacked"
cmp "$scratch/dev-unpacked/usr/include/sqdecode.h" "$root/sqdecode/sqdecode.h" ||
  fail "the packaged header is not sqdecode/sqdecode.h"
check_documents "$scratch/dev-unpacked" libsqdecode-dev "$dev_deb"
check_metadata "$dev_deb" libsqdecode-dev libdevel "library restoring the squeezed format - development files"
[ -z "$(field "$dev_deb" Depends)" ] || fail "libsqdecode-dev: Depends: $(field "$dev_deb" Depends)"

echo "check_install: all checks passed (Depends: ${depends:-none})"
