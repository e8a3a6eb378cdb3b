#!/usr/bin/env bash
# Checks what Windows users get from a Windows build folder: the zip of
# `cpack -G ZIP` holds exactly the folder sqrestore-VERSION-win64 with both
# programs, the README and the licence; the programs are 64-bit Windows
# programs that need no library beyond those of Windows itself (KERNEL32,
# msvcrt, SHELL32), are stripped and carry in their resources the
# application manifest that declares them aware of long paths (paths of
# more than 260 characters); and, run under Wine from the unpacked
# zip, they restore the shipped example byte for byte: sqrestore into a
# file with its two console lines, sqextract into a directory under the
# stored name and to standard output.
#   tests/install/check_zip.sh [WINDOWS_BUILD_FOLDER] [WINE_PREFIX]
# (defaults: build-windows, and a prefix made for the check)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build-windows}" && pwd)"
scratch="$(mktemp -d)"
WINEPREFIX="$(realpath -m "${2:-$scratch/wine-prefix}")"
export WINEPREFIX WINEDEBUG=-all LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

fail() { echo "check_zip: $*" >&2; exit 1; }
step() { echo "-- $*"; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
folder="sqrestore-$version-win64"

step "cpack -G ZIP"
(cd "$build" && cpack -G ZIP -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || fail "cpack: $(cat "$scratch/cpack.log")"
zip="$scratch/package/$folder.zip"
[ -f "$zip" ] || fail "cpack made no $folder.zip: $(ls "$scratch/package")"

step "zip contents"
contents="$(cmake -E tar tf "$zip" | sort)"
expected="$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.md" "$folder/sqextract.exe" "$folder/sqrestore.exe")"
[ "$contents" = "$expected" ] || fail "zip contents:"$'\n'"$contents"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
unpacked="$scratch/unpacked/$folder"
cmp "$unpacked/README.md" "$root/README.md" || fail "the zip's README.md is not README.md"
cmp "$unpacked/LICENSE.txt" "$root/LICENSE" || fail "the zip's LICENSE.txt is not LICENSE"
for program in sqrestore sqextract; do
  headers="$(x86_64-w64-mingw32-objdump -p -h "$unpacked/$program.exe")"
  grep -q '^Magic[[:space:]]*020b' <<<"$headers" || fail "$program.exe is not a 64-bit Windows program"
  for library in $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers"); do
    case "$library" in
      KERNEL32.dll | msvcrt.dll | SHELL32.dll) ;;
      *) fail "$program.exe needs a library beyond Windows' own: $library" ;;
    esac
  done
  ! grep -q '\.debug' <<<"$headers" || fail "$program.exe is not stripped"
  x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$unpacked/$program.exe" "$scratch/$program.rsrc" ||
    fail "$program.exe has no resources"
  grep -aq '<ws2:longPathAware>true</ws2:longPathAware>' "$scratch/$program.rsrc" ||
    fail "$program.exe carries no manifest that declares it aware of long paths"
done

step "the programs of the zip under Wine"
sh "$root/tests/support/start_wine.sh" "$WINEPREFIX" || fail "Wine did not start: $(cat "$WINEPREFIX/start.log")"
place="$scratch/run"
mkdir -p "$place/out"
cp "$root/examples/GUIDE.SQ" "$place/"
status=0
(cd "$place" && wine "$unpacked/sqrestore.exe" GUIDE.SQ GUIDE.OUT </dev/null >console 2>errors) || status=$?
[ "$status" -eq 0 ] || fail "sqrestore.exe ended with status $status"
[ ! -s "$place/errors" ] || fail "sqrestore.exe wrote to standard error: $(cat "$place/errors")"
printf 'File: GUIDE.TXT      -> \r\nTree loaded sucessfully. Un-squeezing begins...\r\n' | cmp - "$place/console" ||
  fail "sqrestore.exe showed other console lines"
{ cat "$root/examples/GUIDE.TXT"; printf '\032'; } | cmp - "$place/GUIDE.OUT" || fail "sqrestore.exe restored other bytes"
(cd "$place" && wine "$unpacked/sqextract.exe" -d out GUIDE.SQ </dev/null >console 2>errors) ||
  fail "sqextract.exe ended with status $?"
[ ! -s "$place/console" ] && [ ! -s "$place/errors" ] || fail "sqextract.exe printed on a good run"
[ "$(ls -A "$place/out")" = GUIDE.TXT ] || fail "sqextract.exe made other files: $(ls -A "$place/out")"
cmp "$place/out/GUIDE.TXT" "$root/examples/GUIDE.TXT" || fail "sqextract.exe restored other bytes"
(cd "$place" && wine "$unpacked/sqextract.exe" -c GUIDE.SQ </dev/null) | cmp - "$root/examples/GUIDE.TXT" ||
  fail "sqextract.exe -c restored other bytes"
[ "$(wine "$unpacked/sqextract.exe" --version </dev/null)" = "sqextract $version" ] ||
  fail "sqextract.exe --version: $(wine "$unpacked/sqextract.exe" --version </dev/null)"
echo "check_zip: all checks passed ($folder.zip, $(wc -c <"$zip") bytes)"
